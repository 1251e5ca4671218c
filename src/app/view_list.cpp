/*
 * Moves a closing view from the application's open list to its waiting list, and its picture too
 * once no open view shows it. Followers and mirroring views then let go of its canvas. Nothing is
 * deleted here.
 */
#include "app/view_list.h"

#include "app/app.h"
#include "view/doc_view.h"
#include "view/pic_view.h"
#include "widgets/navi_ctrls.h"

namespace paint {

hook<void(c_view*, PicView*)> view_forget_mirror([](c_view* v, PicView* closed) {
  forget_mirror_view(dynamic_cast<c_pic_view*>(view_canvas(v)), closed);
});

bool is_app_view(PicView* view) {
  c_paint_app* app = get_app();
  if (!app || !view) return false;
  for (int i = 0; i < app->views.size(); ++i)
    if (view_canvas(app->views[i]) == view) return true;
  return false;
}

bool pic_shown_in_views(const ptrvector<c_view>& views, CPicture* pic) {
  for (int i = 0; i < views.size(); ++i)
    if (view_picture(views[i]) == pic) return true;
  return false;
}

void c_app1::close_view(c_view* view) {
  if (!view) return;
  // Removed first, so a repeated close stops here and the view does not count as showing its own
  // picture below.
  if (views.remove(view) == 0) return;
  dead_views.push_back(view);
  CPicture* pic = view_picture(view);
  if (pic && !pic_shown_in_views(views, pic) && pictures.remove(pic) > 0) dead_pictures.push_back(pic);
  PicView* canvas = view_canvas(view);
  // The navigators and sub views hold the closed view without owning it.
  detach_view_followers(canvas);
  for (int i = 0; i < views.size(); ++i) view_forget_mirror(views[i], canvas);
}

}  // namespace paint
