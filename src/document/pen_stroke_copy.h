#pragma once
// Copies of pen strokes and the image objects that hold their pixels, for duplicating a pen-stroke
// layer. A copy owns everything it holds (points, path, a copy of the brush) and shares nothing
// with its original.

namespace paint {

class Layer;
class c_pen_points;
class c_vec_object;

// A new stroke with copies of the stroke's points, bounds, colour, path and brush; no image object.
c_pen_points* copy_pen_stroke(const c_pen_points& stroke);
// A new object of the copy layer's picture with a copy of the object's pixels, place and outline.
c_vec_object* copy_vec_object(const c_vec_object& object, Layer& copy);
// Gives the copy layer copies of the source's image objects (in drawing order, the current one
// current) and of its strokes, each stroke with the copy of its object. Every copy is made before
// the first is added, so running out of pixel memory on the way adds nothing.
void copy_pen_strokes(Layer& copy, const Layer& source);

}  // namespace paint
