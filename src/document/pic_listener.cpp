/*
 * Stores the listener's name and keeps enabled at 1 until destruction.
 */
#include "document/pic_listener.h"

namespace paint {

PicListener::PicListener(const AnsiString& listener_name) : enabled(1), name(listener_name) {}

PicListener::~PicListener() { enabled = 0; }

}  // namespace paint
