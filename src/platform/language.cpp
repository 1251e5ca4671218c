#include "platform/language.h"

unsigned char g_language_english = 1;
