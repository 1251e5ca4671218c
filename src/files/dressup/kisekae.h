#pragma once
// The dress-up export: one picture becomes a set of JPEG pictures and web pages, one for every
// combination of alternatives, each page linking to the pages that differ from it in one group.
// A layer named "<label>@<group>" is the alternative <label> of <group>; the group name ends at
// the first blank or tab. Names are UTF-8, whose multi-byte characters never contain the bytes
// "@", blank or tab, so a plain byte scan is exact.
//
// The job record owns its groups and they own their alternatives; all of it lives for one export.
// The export leaves the layers' visibility as the last combination set it, each change an undo
// step.

#include <vector>

#include "foundation/ptrvector.h"
#include "foundation/string_list.h"
#include "platform/ansi_string.h"

namespace paint {

class Layer;
class Pic;
class c_kisekae_group;

class c_kisekae_layer {
 public:
  virtual ~c_kisekae_layer() = default;
  AnsiString label;
  c_kisekae_group* group = nullptr;
  Layer* layer = nullptr;
  int index = 0;  // within the group, 0 for the first alternative
};

class c_kisekae_group {
 public:
  c_kisekae_group() = default;
  virtual ~c_kisekae_group() { delete_all(layers); }
  c_kisekae_group(const c_kisekae_group&) = delete;
  c_kisekae_group& operator=(const c_kisekae_group&) = delete;
  AnsiString name;
  ptrvector<c_kisekae_layer> layers;  // owned, in order of appearance
};

// One alternative of each group, in group order (shorter while the enumeration builds it).
using kisekae_selection = std::vector<c_kisekae_layer*>;

class c_kisekae_data {
 public:
  c_kisekae_data() = default;
  virtual ~c_kisekae_data() { delete_all(groups); }
  c_kisekae_data(const c_kisekae_data&) = delete;
  c_kisekae_data& operator=(const c_kisekae_data&) = delete;

  // The groups of the picture's layers, scanned from the top layer down.
  void collect_groups(Pic* picture);
  // Lines before the first line that is exactly "@" become the header, the lines after it (further
  // "@" lines dropped) the footer; a template without an "@" line is all header.
  void split_template(const TStringList& lines);
  // The number of combinations, at most limit + 1 (so any count past the limit reads as such).
  long long combination_count(long long limit) const;
  // The base name, then "_" and the index of each selected alternative.
  AnsiString page_name(const kisekae_selection& selection) const;
  // The whole page of a full selection, every line ended by CR LF.
  AnsiString page_text(const kisekae_selection& selection) const;

  c_string_list header, footer;
  ptrvector<c_kisekae_group> groups;  // owned, in order of first appearance
  Pic* pic = nullptr;
  AnsiString folder;     // ends with "/" unless empty (the working folder)
  AnsiString base_name;  // the chosen file name without its extension
};

// Label and group of a layer name; false when the name holds no "@" or no group name after it.
bool parse_kisekae_name(const AnsiString& name, AnsiString& label, AnsiString& group);
// The name up to its last ".", the whole name when it has none.
AnsiString strip_extension(const AnsiString& name);

// Above this many combinations the user is asked before anything is written; above the second
// limit the export is refused, since it would only fill the disk.
constexpr long long kisekae_confirm_above = 100;
constexpr long long kisekae_refuse_above = 10000;

// The whole export from the document save dialog on. Nothing happens when the dialog is cancelled
// or the user declines a large set; a file that cannot be written stops the export with a message.
void export_kisekae(Pic* pic);

}  // namespace paint
