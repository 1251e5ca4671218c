/*
 * Keeps link positions through a stroke: setup re-arms the layout, the first render lays the links
 * out from the pen, and later renders ignore their own position and radius.
 */
#include "brush/types/bt_chain.h"

namespace paint {

namespace {

constexpr int links_per_chain = 11;
constexpr double link_spacing = 10;

}  // namespace

std::vector<c_ki> new_ki_chain() { return std::vector<c_ki>(links_per_chain); }

c_bt_p4::c_bt_p4() {
  type_id = 13;
  for (auto& chain : chains) chain = new_ki_chain();
}

void c_bt_p4::setup() {
  first = 1;
  c_brush_type::setup();
}

void c_bt_p4::render(c_paper* paper, double x, double y, double r, dab_colour colour) {
  if (first) {
    first = 0;
    for (size_t i = 0; i < chains.size(); ++i)
      for (size_t k = 0; k < chains[i].size(); ++k) {
        c_ki& link = chains[i][k];
        // The product i * k opens the fan: chain 0 runs straight down, while link 10 of chain 4
        // lies 400 right of the pen and 100 below it.
        link.x = x + link_spacing * static_cast<double>(i * k);
        link.y = y + link_spacing * static_cast<double>(k);
        link.radius = r;
      }
  }
  for (const auto& chain : chains)
    for (const c_ki& link : chain) dab_symmetric(paper, link.x, link.y, link.radius, colour);
}

}  // namespace paint
