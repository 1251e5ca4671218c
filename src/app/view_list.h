#pragma once
// Checks over the application's list of document views, used when a view closes
// (c_app1::close_view is defined beside them).

#include "foundation/ptrvector.h"
#include "platform/hook.h"

namespace paint {

class c_view;
class CPicture;
class PicView;

// Whether a view of the application's list has this canvas view.
bool is_app_view(PicView* view);
// Whether a view of the list shows the picture.
bool pic_shown_in_views(const ptrvector<c_view>& views, CPicture* pic);

// A view that was closed drops its companion link on the views that mirror it (forget_mirror_view).
extern hook<void(c_view* view, PicView* closed)> view_forget_mirror;

}  // namespace paint
