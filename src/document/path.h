#pragma once
// Named vector paths as the picture keeps them (its named paths, the ruler and the tool outline).
// A path owns its sub-paths; a sub-path owns its items.

#include "foundation/ptrvector.h"
#include "foundation/geometry.h"
#include "platform/ansi_string.h"

namespace paint {

// One Bezier anchor with its two handles. Segment i of a sub-path runs anchor(i), out_handle(i),
// in_handle(i + 1), anchor(i + 1).
class c_path_item {
 public:
  virtual ~c_path_item() = default;
  Pos2d in_handle{};
  Pos2d out_handle{};
  Pos2d anchor{};
};

class SubPath {
 public:
  SubPath() = default;
  virtual ~SubPath();
  SubPath(const SubPath&) = delete;
  SubPath& operator=(const SubPath&) = delete;

  // A new deep copy of the sub-path.
  static SubPath* Clone(const SubPath* sub);

  ptrvector<c_path_item> items;  // owned
  unsigned char closed = 1;
};

class Path {
 public:
  Path() = default;
  virtual ~Path();
  Path(const Path&) = delete;
  Path& operator=(const Path&) = delete;

  ptrvector<SubPath> sub_paths;  // owned
  AnsiString name;
};

// Deletes every path of the list and empties it.
void delete_all_paths(ptrvector<Path>& list);

}  // namespace paint
