#include "brush/types/bt_letter.h"

#include <algorithm>

#include "brush/engine/brush_engine.h"
#include "brush/settings/brush_params.h"
#include "brush/types/letter_text.h"
#include "foundation/config_globals.h"
#include "foundation/language.h"
#include "platform/text_encoding.h"

namespace paint {

namespace {

constexpr int letter_type_id = 4;
// Italic glyphs lean past their box: the font is made smaller to keep them inside.
constexpr double italic_height = 0.85;

}  // namespace

c_bt_letter::c_bt_letter()
    : text(g_language_english ? "quor valin" : "QuorvalinQuorvalinQuorvalinQuorvalinQuorvalin") {
  type_id = letter_type_id;
}

c_bt_letter::~c_bt_letter() {
  if (engine && engine->tip_factory) engine->SetGeneratedTip(nullptr, 1);
}

void c_bt_letter::setup() {
  c_brush_type::setup();
  position = 0;
  if (!g_letter_options.lines) return;
  const std::vector<AnsiString>& lines = *g_letter_options.lines;
  const int count = static_cast<int>(lines.size());
  if (line_index >= count) line_index = 0;
  if (count > 0)
    text = lines[static_cast<size_t>(line_index++)];
  else
    text = "QuorvalinQuorvalinQuorvalinQuorvalinQuorvalinQuorvalin";
}

void c_bt_letter::render(c_paper* paper, double x, double y, double r, dab_colour colour) {
  if (!engine || !brush || position >= text.Length()) return;
  const double box = std::min(max_brush_size(), 4 * r + 1);
  if (!(box >= 1)) return;
  const int l = static_cast<int>(box);

  // The glyph image is kept while the box size stays: only its pixels change from dab to dab.
  if (!glyph_image || glyph_image->width != l) {
    auto image = std::make_unique<c_dib24>();
    if (!image->create(l, l)) return;
    glyph_image = std::move(image);
  }
  glyph_image->fill(255, 255, 255);

  const size_t at = static_cast<size_t>(position);
  const size_t length = std::max<size_t>(1, utf8_sequence_length(text, at));
  glyph_request request;
  request.character = text.substr(at, length);
  request.face = g_letter_options.face;
  request.height = g_letter_options.italic ? static_cast<int>(italic_height * l) : l;
  request.bold = g_letter_options.bold;
  request.italic = g_letter_options.italic;
  draw_glyph(request, *glyph_image);
  position += static_cast<int>(length);
  if (position >= text.Length() && g_brush_repeat) position = 0;

  // The factory must never hold the tip that is freed here.
  engine->SetGeneratedTip(nullptr, 1);
  glyph_tip = std::make_unique<BrushBitmap>(*glyph_image);
  engine->SetGeneratedTip(glyph_tip.get(), 1);
  c_brush_type::render(paper, x, y, r, colour);
  // A dab that asked for no tip (dropped, or held back as a pending pixel) leaves no glyph behind
  // for a later dab of another character or another brush.
  engine->SetGeneratedTip(nullptr, 1);
}

}  // namespace paint
