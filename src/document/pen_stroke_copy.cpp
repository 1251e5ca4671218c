/*
 * Duplicates pen strokes and the image objects holding their pixels. copy_pen_strokes builds all
 * copies in local holders, pairs strokes with objects by list index, and only then moves them onto
 * the layer. The functions for a single stroke or object return plain pointers that the caller has
 * to take over.
 */
#include "document/pen_stroke_copy.h"

#include <memory>
#include <vector>

#include "document/brush_ref.h"
#include "document/image_object.h"
#include "document/layer.h"
#include "document/layer_image.h"
#include "document/path.h"
#include "document/pen_points.h"
#include "document/tiles/tile_copy.h"
#include "document/vec_path.h"

namespace paint {

namespace {

void copy_points(ptrvector<c_pen_point>& to, const ptrvector<c_pen_point>& from) {
  for (const c_pen_point* p : from) {
    auto point = std::make_unique<c_pen_point>(*p);
    // The holder lets go only after the list has the point; if growing the list throws, the point
    // is still freed.
    to.push_back(point.get());
    point.release();
  }
}

}  // namespace

c_pen_points* copy_pen_stroke(const c_pen_points& stroke) {
  auto copy = std::make_unique<c_pen_points>();
  copy->left = stroke.left;
  copy->top = stroke.top;
  copy->right = stroke.right;
  copy->bottom = stroke.bottom;
  copy->color = stroke.color;
  copy_points(copy->raw_points, stroke.raw_points);
  copy_points(copy->working_points, stroke.working_points);
  if (stroke.path) copy->path = vec::Path::Clone(*stroke.path);
  if (stroke.brush) copy->brush = copy_brush(stroke.brush);
  return copy.release();
}

c_vec_object* copy_vec_object(const c_vec_object& object, Layer& copy) {
  auto o = std::make_unique<c_vec_object>(copy.pic);
  copy_grid(*o->grid, *object.grid);
  o->x = object.x;
  o->y = object.y;
  if (object.sub_path) o->sub_path = object.sub_path->Clone();
  return o.release();
}

void copy_pen_strokes(Layer& copy, const Layer& source) {
  const ptrvector<c_vec_object>& objects = source.image->objects;
  std::vector<std::unique_ptr<c_vec_object>> new_objects;
  std::vector<std::unique_ptr<c_pen_points>> new_strokes;
  for (const c_vec_object* o : objects) new_objects.emplace_back(copy_vec_object(*o, copy));
  for (const c_pen_points* s : source.pen_strokes) {
    new_strokes.emplace_back(copy_pen_stroke(*s));
    // new_objects follows the order of objects, so one index serves both: a stroke on the second
    // object gets new_objects[1]. A stroke whose object is not listed gives -1, and its copy is
    // left without one.
    const int i = objects.index_of(s->image_object);
    if (i >= 0) new_strokes.back()->image_object = new_objects[static_cast<size_t>(i)].get();
  }
  // Everything is made: hand it over. Only the lists can still grow; each element has its holder
  // until the list holds it.
  const int current = objects.index_of(source.image->current_object);
  // Fetched before the loop below, which empties the holders, after which get() would return null.
  c_vec_object* current_copy = current >= 0 ? new_objects[static_cast<size_t>(current)].get() : nullptr;
  for (auto& o : new_objects) {
    copy.AttachObject(o.get());
    o.release();
  }
  copy.image->current_object = current_copy;
  for (auto& s : new_strokes) {
    copy.pen_strokes.push_back(s.get());
    s.release();
  }
}

}  // namespace paint
