// Layer names and a page template from outside (a PSD file's names, the template file): the text
// before the first zero byte gives one layer name per line, the rest the template. Grouping, the
// combination count and the pages of the first combinations must come out whole, with every label
// escaped and every link made only of characters a link may hold.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "document/layer.h"
#include "document/layer_list.h"
#include "document/pic.h"
#include "document/tiles/pool_scope.h"
#include "files/dressup/kisekae.h"
#include "files/dressup/web_text.h"
#include "platform/text_list.h"
#include "one_worker.h"

namespace {

// Walks the combinations in the export's order, checking each page, until `budget` pages are done.
void visit(const paint::c_kisekae_data& data, paint::kisekae_selection& selection, int& budget) {
  if (budget <= 0) return;
  if (selection.size() == static_cast<size_t>(data.groups.size())) {
    --budget;
    const AnsiString page = data.page_text(selection);
    if (page.size() < 2 || page.substr(page.size() - 2) != "\r\n") std::abort();
    return;
  }
  for (paint::c_kisekae_layer* alternative : data.groups[selection.size()]->layers) {
    selection.push_back(alternative);
    visit(data, selection, budget);
    selection.pop_back();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  fuzzing::one_worker();
  static paint::tile_pools_scope p;
  const std::string input(reinterpret_cast<const char*>(bytes), size);
  const size_t split = input.find('\0');
  TStringList names, lines;
  names.SetText(input.substr(0, split));
  if (split != std::string::npos) lines.SetText(input.substr(split + 1));
  if (names.Count() > 200) return 0;

  paint::Pic pic(&p.mgr, 1, 1);
  for (int i = 0; i < names.Count(); ++i) pic.layers->new_layer(i)->name = names[i];
  paint::c_kisekae_data data;
  data.base_name = names.Count() ? names[0] : AnsiString("doll");
  data.collect_groups(&pic);
  data.split_template(lines);
  int markers = 0;
  for (int i = 0; i < lines.Count(); ++i) markers += lines[i] == "@";
  if (data.header.count() + data.footer.count() + markers != lines.Count()) std::abort();
  for (const paint::c_kisekae_group* g : data.groups) {
    if (g->name.empty() || g->layers.size() == 0) std::abort();
    for (int i = 0; i < g->layers.size(); ++i) {
      const paint::c_kisekae_layer* a = g->layers[i];
      if (a->group != g || a->index != i) std::abort();
      if (html_escape(a->label).find_first_of("<>\"'") != AnsiString::npos) std::abort();
    }
  }
  const long long count = data.combination_count(paint::kisekae_refuse_above);
  if (count < 1 || count > paint::kisekae_refuse_above + 1) std::abort();
  const AnsiString link = percent_encode(data.base_name);
  if (link.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~%") != AnsiString::npos)
    std::abort();
  paint::kisekae_selection selection;
  int budget = 20;
  visit(data, selection, budget);
  return 0;
}
