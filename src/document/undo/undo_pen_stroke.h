#pragma once
// Records of pen-stroke edits. Each refers to the stroke's layer and to the stroke itself while the
// stroke is on that layer; whatever a record holds that is on no layer (a stroke taken off it, the
// former geometry of a re-shaped stroke, the path and brush a re-style replaced) it owns and deletes
// with itself. Applying a record hands those things on: into the picture, or into the inverse
// record. The field is then cleared, so that every stroke, path and brush has exactly one holder as
// it moves between records.

#include <cstdint>

#include "document/pen_points.h"
#include "document/undo/undo_data.h"

namespace vec {
class Path;
}

namespace paint {

class Layer;
class c_brush;

enum pen_stroke_undo_kind : uint8_t {
  undo_kind_undo_vec_brush = 32,
  undo_kind_redo_vec_brush = 33,
  undo_kind_vec_brush_transform = 34,
  undo_kind_vec_transform3 = 35,
  undo_kind_vec_object_swap = 41,
};

// A stroke drawn (again) on its layer; applying it takes the stroke off.
class c_undo_vec_brush : public UndoData {
 public:
  c_undo_vec_brush(Layer* stroke_layer, c_pen_points* drawn);

  Layer* layer;          // not owned
  c_pen_points* stroke;  // on the layer, not owned
};

// A stroke taken off its layer (deleted, or its drawing undone); applying it draws the stroke again
// at the place it had in the layer's stroke list, its pixels at the place they had among the layer's
// image objects.
class c_redo_vec_brush : public UndoData {
 public:
  c_redo_vec_brush(Layer* stroke_layer, c_pen_points* removed);
  ~c_redo_vec_brush() override;

  Layer* layer;          // not owned
  c_pen_points* stroke;  // owned while set
  int stroke_index = -1;  // -1: at the end
  int object_index = -1;
};

// A re-shaped stroke; applying it gives the stroke its former geometry back and draws it again.
class c_undo_vec_brush_transform : public UndoData {
 public:
  c_undo_vec_brush_transform(Layer* stroke_layer, c_pen_points* former, c_pen_points* reshaped);
  ~c_undo_vec_brush_transform() override;

  Layer* layer;                // not owned
  c_pen_points* saved_stroke;  // the former points, bounds and path; owned while set
  c_pen_points* stroke;        // on the layer, not owned
};

// A re-styled stroke; applying it gives the stroke its former path, brush and colour back.
class c_undo_vec_transform3 : public UndoData {
 public:
  c_undo_vec_transform3();
  ~c_undo_vec_transform3() override;

  Layer* layer = nullptr;          // not owned
  c_pen_points* stroke = nullptr;  // on the layer, not owned
  vec::Path* old_path = nullptr;   // owned while set
  c_brush* old_brush = nullptr;    // owned while set
  short3 old_color;                // blue, green, red
};

class c_vec_object;

// A vector object whose place, pixels and outline were exchanged with those of a detached object
// (a point inserted into its outline); applying it exchanges them back. The inverse is a record of
// the same kind that holds what the object had until then.
class c_undo_vec_object_swap : public UndoData {
 public:
  c_undo_vec_object_swap(Layer* object_layer, c_vec_object* on_layer, c_vec_object* former);
  ~c_undo_vec_object_swap() override;

  Layer* layer;           // not owned
  c_vec_object* object;   // on the layer, not owned
  c_vec_object* held;     // detached; owned while set
};

}  // namespace paint
