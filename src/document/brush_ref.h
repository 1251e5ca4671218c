#pragma once
// The document holds brushes (a pen stroke keeps the brush it was drawn with) but the brush model
// lives in the brush library above it. The document only holds and deletes them, through this
// hook, which the brush library installs when it starts.

#include "platform/hook.h"

namespace paint {

class c_brush;

// Deletes a brush the document owns. Without a brush library no brush can exist, so the default
// does nothing.
extern hook<void(c_brush*)> delete_brush;
// A new brush with every setting of the given one (null for null), for a copied pen stroke. The
// default, without a brush library, has no brush to copy and answers null.
extern hook<c_brush*(const c_brush*)> copy_brush;

}  // namespace paint
