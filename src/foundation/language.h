#pragma once
// The language flag and tr(); kept here for the libraries that include it from the foundation.

#include "platform/language.h"
