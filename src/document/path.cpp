#include "document/path.h"

#include <cmath>
#include <memory>

namespace paint {

bool is_path_coordinate(double v) { return std::isfinite(v) && std::fabs(v) <= path_coordinate_limit; }

bool is_path_point(const Pos2d& p) { return is_path_coordinate(p.x) && is_path_coordinate(p.y); }

void check_path_point(const Pos2d& p) {
  if (!is_path_point(p)) throw "error";
}

namespace {

std::unique_ptr<c_path_item> checked_item(const Pos2d& in_handle, const Pos2d& anchor, const Pos2d& out_handle,
                                          double pressure) {
  check_path_point(in_handle);
  check_path_point(anchor);
  check_path_point(out_handle);
  if (!std::isfinite(pressure)) throw "error";
  auto item = std::make_unique<c_path_item>();
  item->in_handle = in_handle;
  item->anchor = anchor;
  item->out_handle = out_handle;
  item->pressure = pressure;
  return item;
}

}  // namespace

SubPath::~SubPath() { DeleteItems(); }

void SubPath::DeleteItems() { delete_all(items); }

c_path_item* SubPath::AddItem(const Pos2d& in_handle, const Pos2d& anchor, const Pos2d& out_handle, double pressure,
                              double width) {
  if (!std::isfinite(width)) throw "error";
  auto item = checked_item(in_handle, anchor, out_handle, pressure);
  item->width = width;
  items.push_back(item.get());
  return item.release();
}

c_path_item* SubPath::InsertItem(int index, const Pos2d& in_handle, const Pos2d& anchor, const Pos2d& out_handle,
                                 double pressure) {
  auto item = checked_item(in_handle, anchor, out_handle, pressure);
  items.insert(static_cast<unsigned>(index), item.get());
  return item.release();
}

SubPath* SubPath::Clone() const {
  auto copy = std::make_unique<SubPath>();
  for (const c_path_item* item : items) {
    auto c = std::make_unique<c_path_item>(*item);
    copy->items.push_back(c.get());
    c.release();
  }
  return copy.release();
}

Path::~Path() { DeleteSubPaths(); }

void Path::DeleteSubPaths() { delete_all(sub_paths); }

void Path::AddSubPath(SubPath* sub) {
  if (sub) sub_paths.push_back(sub);
}

void Path::AppendCopies(const Path& other) {
  // Copy everything first, so that running out of memory leaves this path as it was.
  Path copies;
  for (const SubPath* sub : other.sub_paths) {
    std::unique_ptr<SubPath> c(sub->Clone());
    copies.sub_paths.push_back(c.get());
    c.release();
  }
  ptrvector<SubPath> all = sub_paths;
  for (SubPath* sub : copies.sub_paths) all.push_back(sub);
  sub_paths.swap(all);
  copies.sub_paths.clear();
}

Path* new_path() { return new Path; }

void delete_path(Path* path) { delete path; }

void delete_sub_path(SubPath* sub) { delete sub; }

void delete_paths(ptrvector<Path>& list) { delete_all(list); }

}  // namespace paint
