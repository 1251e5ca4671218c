#pragma once
// The area operation a closed-figure tool (shape, lasso) runs on the area of its path: fill or
// erase the current layer, add to, replace or take from the selection. Each is one undo step of
// the picture (the path filler opens and closes its own record).
//
// The tools go through run_area_operation, whose default runs the path filler's operation; the
// tool tests watch which operation a figure asks for, with which settings.

#include "platform/ansi_string.h"
#include "platform/hook.h"

namespace paint {

class c_fill_path_data;
class SubPath;

enum class area_op { fill, erase, select, deselect };

struct area_request {
  area_op op = area_op::fill;
  int opacity = 256;  // out of 256
  unsigned char antialias = 1;
  AnsiString texture;         // the texture option handed to the filler
  unsigned char replace = 0;  // select only: the area replaces the selection
  const SubPath* path = nullptr;  // the closed outline the filler was given
};

extern hook<void(c_fill_path_data& fill, const area_request& request)> run_area_operation;

}  // namespace paint
