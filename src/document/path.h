#pragma once
// Named vector paths as the picture keeps them (its named paths, the ruler and the tool outline).
// A path owns its sub-paths; a sub-path owns its items. The geometry on them (subdivision,
// nearest item and segment, the ellipse) lives in the vector library.
//
// Every operation that builds items from numbers refuses a non-finite value or a coordinate
// beyond path_coordinate_limit with "error" and changes nothing: paths reach us from scripts and
// tools, and the geometry recurses and steps by these numbers.

#include "foundation/geometry.h"
#include "foundation/ptrvector.h"
#include "platform/ansi_string.h"

namespace paint {

// Picture pixels either way from the origin. A canvas is at most 30000 pixels a side; handles and
// guides reach beyond it, but nothing an illustrator draws reaches this far. It also keeps a
// coordinate inside the curve fitter's 24.8 fixed point.
constexpr double path_coordinate_limit = 1e6;

// Finite and within the limit.
bool is_path_coordinate(double v);
bool is_path_point(const Pos2d& p);
// Throws "error" unless the point is a path point.
void check_path_point(const Pos2d& p);

// One Bezier anchor with its two handles. Segment i of a sub-path runs anchor(i), out_handle(i),
// in_handle(i + 1), anchor(i + 1). A plain record: copied by value.
class c_path_item {
 public:
  Pos2d in_handle{};
  Pos2d out_handle{};
  Pos2d anchor{};
  double pressure = 1.0;  // a fraction of full pressure (the pen scale's 4096)
  unsigned char smooth = 0;
  unsigned char key = 1;
  double width = 2.0;
};

class SubPath {
 public:
  SubPath() = default;
  virtual ~SubPath();
  SubPath(const SubPath&) = delete;
  SubPath& operator=(const SubPath&) = delete;

  void DeleteItems();
  // Appends an item (smooth 0, key 1) and returns it; it stays the sub-path's.
  c_path_item* AddItem(const Pos2d& in_handle, const Pos2d& anchor, const Pos2d& out_handle, double pressure,
                       double width);
  // Inserts before index (index = count appends); width stays 2.0. An index past the end throws
  // out_of_range.
  c_path_item* InsertItem(int index, const Pos2d& in_handle, const Pos2d& anchor, const Pos2d& out_handle,
                          double pressure);
  // A new deep copy of the items; the copy's closed flag is 1 whatever this one's is.
  SubPath* Clone() const;

  ptrvector<c_path_item> items;  // owned
  unsigned char closed = 1;      // kept at 1; nothing reads it
};

class Path {
 public:
  Path() = default;
  virtual ~Path();
  Path(const Path&) = delete;
  Path& operator=(const Path&) = delete;

  void DeleteSubPaths();
  // Takes ownership.
  void AddSubPath(SubPath* sub);
  // Appends a clone of each of the other path's sub-paths, in order.
  void AppendCopies(const Path& other);

  ptrvector<SubPath> sub_paths;  // owned
  AnsiString name;
};

Path* new_path();
// Both accept null.
void delete_path(Path* path);
void delete_sub_path(SubPath* sub);
// Deletes every path of the list and empties it.
void delete_paths(ptrvector<Path>& list);

}  // namespace paint
