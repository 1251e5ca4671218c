#include "files/pen_stroke_file.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "brush/engine/engine_services.h"
#include "brush/library/brush_mgr.h"
#include "brush/settings/brush.h"
#include "document/brush_engine_ref.h"
#include "document/layer.h"
#include "document/pen_points.h"
#include "document/pic.h"
#include "document/undo/undo_pen_stroke.h"
#include "document/vec_path.h"
#include "files/file_ui_hooks.h"
#include "files/pen_stroke_file_brush.h"
#include "files/pen_stroke_file_io.h"
#include "foundation/safe_save.h"
#include "foundation/stream.h"
#include "platform/file_stream.h"

namespace paint {

namespace {

// Bytes a point takes: x, y, pressure as floats and the flag byte.
constexpr long long point_bytes = 13;
// Ten floats and the draw flag of a path item.
constexpr long long path_item_bytes = 41;
// The least a stroke can take: two counts, the colour, an empty brush (end, tip and texture
// bytes) and the path flag.
constexpr long long min_stroke_bytes = 4 + 4 + 6 + 3 + 1;

// Floats that the reader takes back: a value past the float range, or a coordinate past the
// reader's reach, is stored at its edge.
void write_value(c_stream& out, double v, double limit = FLT_MAX) {
  write_float(out, static_cast<float>(std::clamp(v, -limit, limit)));
}

void write_coordinate(c_stream& out, double v) { write_value(out, v, max_stroke_coordinate); }

// A pen pressure runs from 0 to 4096 (full); a file may hold any number.
double read_pressure(c_stream& in) { return std::clamp(read_finite_float(in), 0.0, 4096.0); }

void write_points(c_stream& out, const ptrvector<c_pen_point>& points) {
  write_int(out, static_cast<int>(points.size()));
  for (const c_pen_point* p : points) {
    write_coordinate(out, p->x);
    write_coordinate(out, p->y);
    write_value(out, p->pressure);
    write_bool(out, p->value != 0);
  }
}

void write_path(c_stream& out, const vec::Path* path) {
  write_byte(out, path ? 1 : 0);
  if (!path) return;
  write_int(out, static_cast<int>(path->items.size()));
  for (const vec::c_path_item* item : path->items) {
    for (double v : {item->anchor.x, item->anchor.y, item->in_handle.x, item->in_handle.y, item->out_handle.x,
                     item->out_handle.y})
      write_coordinate(out, v);
    for (double v : {item->pressure, item->pressure_q1, item->pressure_q2, item->pressure_q3}) write_value(out, v);
    write_bool(out, item->draw_segment != 0);
  }
}

void read_points(c_stream& in, ptrvector<c_pen_point>& points, double sx, double sy) {
  const int count = read_int(in);
  check_remaining(in, count * point_bytes);
  for (int i = 0; i < count; ++i) {
    auto p = std::make_unique<c_pen_point>();
    p->x = checked_coordinate(read_finite_float(in) * sx);
    p->y = checked_coordinate(read_finite_float(in) * sy);
    p->pressure = read_pressure(in);
    p->value = read_bool(in) ? 1 : 0;
    points.push_back(p.get());
    p.release();
  }
}

vec::Path* read_path(c_stream& in, double sx, double sy) {
  const int flag = read_byte(in);
  if (flag == 0) return nullptr;
  if (flag != 1) throw "error";
  auto path = std::make_unique<vec::Path>();
  const int count = read_int(in);
  check_remaining(in, count * path_item_bytes);
  for (int i = 0; i < count; ++i) {
    auto item = std::make_unique<vec::c_path_item>();
    double v[10];
    for (int k = 0; k < 6; ++k) v[k] = read_finite_float(in);
    for (int k = 6; k < 10; ++k) v[k] = read_pressure(in);
    for (int k = 0; k < 6; ++k) v[k] = checked_coordinate(v[k] * (k % 2 ? sy : sx));
    item->anchor = Pos2d(v[0], v[1]);
    item->in_handle = Pos2d(v[2], v[3]);
    item->out_handle = Pos2d(v[4], v[5]);
    item->pressure = v[6];
    item->pressure_q1 = v[7];
    item->pressure_q2 = v[8];
    item->pressure_q3 = v[9];
    item->draw_segment = read_bool(in) ? 1 : 0;
    path->items.push_back(item.get());
    item.release();
  }
  return path.release();
}

// One stroke, its brush starting from the reference's settings.
std::unique_ptr<c_pen_points> read_stroke(c_stream& in, const c_brush* reference, double sx, double sy) {
  auto stroke = std::make_unique<c_pen_points>();
  read_points(in, stroke->raw_points, sx, sy);
  read_points(in, stroke->working_points, sx, sy);
  const uint16_t blue = static_cast<uint16_t>(read_short(in));
  const uint16_t green = static_cast<uint16_t>(read_short(in));
  const uint16_t red = static_cast<uint16_t>(read_short(in));
  stroke->color = short3(blue, green, red);
  stroke->brush = reference ? copy_brush_settings(*reference) : new c_brush;
  read_brush_delta(in, *stroke->brush);
  stroke->path = read_path(in, sx, sy);
  stroke->update_bounds();
  return stroke;
}

// Packed RGB (red in the low byte) from a stroke's colour words.
uint32_t stroke_rgb(const short3& color) {
  return static_cast<uint32_t>(color.third >> 8) | static_cast<uint32_t>(color.second >> 8) << 8 |
         static_cast<uint32_t>(color.first >> 8) << 16;
}

}  // namespace

bool write_pen_strokes(Pic* pic, Layer* layer, c_stream& out) {
  out.write(pen_stroke_file_magic, 4);
  write_int(out, pen_stroke_file_version);
  write_int(out, pic->width);
  write_int(out, pic->height);
  write_int(out, static_cast<int>(layer->pen_strokes.size()));
  // A stroke without a brush (one read from the older format) is coded as if it had the default
  // brush, which then is the reference for the stroke after it.
  std::unique_ptr<c_brush> default_brush;
  const c_brush* reference = nullptr;
  for (const c_pen_points* stroke : layer->pen_strokes) {
    write_points(out, stroke->raw_points);
    write_points(out, stroke->working_points);
    write_short(out, static_cast<short>(stroke->color.first));
    write_short(out, static_cast<short>(stroke->color.second));
    write_short(out, static_cast<short>(stroke->color.third));
    const c_brush* brush = stroke->brush;
    if (!brush) {
      if (!default_brush) default_brush = std::make_unique<c_brush>();
      brush = default_brush.get();
    }
    write_brush_delta(out, *brush, reference);
    write_path(out, stroke->path);
    reference = brush;
  }
  return true;
}

void read_pen_strokes(Pic* pic, Layer* layer, c_stream& in) {
  char magic[4];
  if (in.remaining() < 4) return;
  in.read(magic, 4);
  if (std::memcmp(magic, pen_stroke_file_magic, 4) != 0) return;
  if (read_int(in) > pen_stroke_file_version) {
    // This message exists only in Japanese.
    file_message("ファイルを読み込めません。新しいバージョンにバージョンアップしてください。", "Quorvalin");
    return;
  }
  const int w = read_int(in), h = read_int(in);
  if (w < 1 || h < 1) throw "error";
  const double width = pic->width, height = pic->height;
  const double sx = width / w, sy = height / h;
  const double s = std::sqrt((width * height) / (static_cast<double>(w) * h));

  const int count = read_int(in);
  check_remaining(in, count * min_stroke_bytes);
  std::vector<std::unique_ptr<c_pen_points>> strokes;
  strokes.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    strokes.push_back(read_stroke(in, strokes.empty() ? nullptr : strokes.back()->brush, sx, sy));

  // Sizes scale once every brush is read: a later stroke's brush started from the unscaled one.
  for (auto& stroke : strokes) stroke->brush->set_size(stroke->brush->size * s, false);
  for (auto& stroke : strokes) {
    layer->pen_strokes.push_back(stroke.get());
    stroke.release();
  }
  draw_layer_pen_strokes(layer);
}

bool save_pen_stroke_file(const AnsiString& path, Pic* pic, Layer* layer) {
  try {
    c_write_stream_temp file(path);
    write_pen_strokes(pic, layer, *file.stream());
    return file.commit();
  } catch (const EStreamError&) {
    // The temporary file could not be made or written; the writer has removed it.
    return false;
  }
}

void load_pen_stroke_file(const AnsiString& path, Pic* pic, Layer* layer) {
  c_read_stream in(new TFileStream(path, fmOpenRead));
  read_pen_strokes(pic, layer, in);
}

void draw_layer_pen_strokes(Layer* layer) {
  Pic* pic = layer->GetPic();
  i_paint_colors* colors = get_paint_colors();
  const uint32_t color = colors->drawing_color();
  c_brush_mgr* mgr = get_brush_mgr();
  c_brush* brush = mgr ? mgr->current : nullptr;
  // Drawing a stroke makes its layer current; the picture keeps the current layer it had.
  Layer* current_layer = pic->GetCurrentLayer();

  // The list keeps its room when cleared, so putting the strokes back never allocates.
  std::vector<c_pen_points*> strokes(layer->pen_strokes.begin(), layer->pen_strokes.end());
  layer->pen_strokes.clear();
  size_t next = 0;  // the first stroke not yet back on the layer
  auto restore = [&] {
    for (; next < strokes.size(); ++next) layer->pen_strokes.push_back(strokes[next]);
    if (mgr) {
      // A stroke's brush goes with its stroke: the manager must not keep pointing at it.
      if (brush)
        mgr->select_brush(brush, false);
      else
        mgr->current = nullptr;
    }
    colors->set_drawing_color(color);
    if (current_layer && pic->GetCurrentLayer() != current_layer) pic->SetCurrentLayer(current_layer);
  };
  try {
    for (; next < strokes.size(); ++next) {
      c_pen_points* stroke = strokes[next];
      // Pixels it has already would be drawn twice, the old ones left behind on the layer.
      if (stroke->image_object) {
        layer->pen_strokes.push_back(stroke);
        continue;
      }
      colors->set_drawing_color(stroke_rgb(stroke->color));
      if (stroke->brush && mgr) mgr->select_brush(stroke->brush, false);
      // Loading is not an edit the user can take back.
      delete pic->DrawPenStroke(get_brush_engine(), layer, stroke);
    }
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

}  // namespace paint
