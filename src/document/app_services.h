#pragma once
// What the document needs of the application above it. Each service is a hook whose default is
// what happens with no application object: no registry records, no tile pools, no view. The
// application installs the real services at start-up; tests install their own with hook_scope.

#include "platform/hook.h"

namespace paint {

class CPicture;
class CLayer;
class PicView;

// Appends a record (picture, not deleted) to the picture registry and returns its index, the
// picture's number; -1 without an application.
extern hook<int(CPicture* pic)> register_picture;
// Sets the deleted flag of the registry record of that number; records are never removed.
extern hook<void(int number)> mark_picture_deleted;
// Sets the layer's id to the registry's record count and appends a record (layer, not
// destroyed); without an application the id stays -1.
extern hook<void(CLayer* layer)> register_layer;
// Marks the layer's registry record destroyed; the record stays.
extern hook<void(CLayer* layer)> mark_layer_destroyed;

// The active document window's canvas view; null without one.
extern hook<PicView*()> get_current_pic_view;

}  // namespace paint
