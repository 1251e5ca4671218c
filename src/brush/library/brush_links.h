#pragma once
// What the brush library calls in the parts of the program that are built on it: the brush
// engine (which takes the tip of the current brush) and the application (which tells the brush
// manager when the tool changes). Each is a hook whose default is the answer for "no engine" and
// "no application": nothing happens. The engine and the application install the real ones when
// they are created; tests install their own.

#include "platform/hook.h"

namespace paint {

class AppListener;
class BrushBitmap;

// BrushEngine::SetBrushBitmap: the engine paints with this tip from now on. A null tip means the
// brush's tip image could not be read, so the engine draws nothing with it.
extern hook<void(BrushBitmap* tip)> set_engine_brush_bitmap;

// The application's listener list; nothing for null or without an application.
extern hook<void(AppListener* listener)> add_app_listener;
extern hook<void(AppListener* listener)> remove_app_listener;

}  // namespace paint
