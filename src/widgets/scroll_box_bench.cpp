// One arrow step of a scroll box holding 500 rows (300 x 400 box, rows 260 x 20 that paint into
// the body's buffer): the offset moves by 20, every row is placed or parked, and the body
// redraws its buffer and shows it. The reference beside it is the body's own share: one fill of
// its buffer and one blit of it onto the body.

#include <benchmark/benchmark.h>

#include "platform/gui/bench_app.h"
#include "platform/gui/draw/bitmap.h"
#include "platform/gui/forms.h"
#include "widgets/scroll_box.h"

namespace {

constexpr int row_count = 500;

class bench_row : public sgui::TWinControl2 {
 public:
  using sgui::TWinControl2::TWinControl2;
  void DrawTo(TCanvas* canvas, int x, int y) override {
    canvas->Brush->SetColor(static_cast<TColor>(0xC08040));
    canvas->FillRect(TRect(x, y, x + Width(), y + Height()));
  }
};

struct box_window {
  box_window() {
    bench_app();
    form = new TForm(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, 320, 420);
    box = new TQVScrollBox(form);
    box->SetParent(form);
    box->SetBounds(0, 0, 300, 400);
    box->vertical_only = true;
    for (int i = 0; i < row_count; ++i) {
      auto* row = new bench_row(box->body);
      box->SetChildBounds(row, 0, 20 * i, 260, 20);
      row->SetParent(box->body);
      row->Show();
      box->children.push_back(row);
    }
    form->Show();
    box->Relayout();
    box->body->Repaint();
  }
  ~box_window() { form->Free(); }
  TForm* form;
  TQVScrollBox* box;
};

void BM_ArrowStep_500Rows(benchmark::State& state) {
  box_window w;
  TQVScrollBar* bar = w.box->vertical_bar;
  bool down = true;
  for (auto _ : state) {
    // Down while there is room, then up again: every step really moves.
    if (w.box->scroll_y >= 2000) down = false;
    if (w.box->scroll_y <= 0) down = true;
    (down ? bar->end_button : bar->start_button)->Step();
    w.box->body->Repaint();
  }
  state.counters["rows"] = row_count;
}
BENCHMARK(BM_ArrowStep_500Rows)->Unit(benchmark::kMicrosecond);

void BM_ArrowStep_Reference_BodyBufferFillAndBlit_283x398(benchmark::State& state) {
  box_window w;
  TQVScrollBody* body = w.box->body;
  TBitmap* buffer = body->back_buffer.get();
  for (auto _ : state) {
    buffer->Canvas()->Brush->SetColor(clBtnFace);
    buffer->Canvas()->FillRect(TRect(0, 0, body->Width(), body->Height()));
    body->Canvas()->Draw(0, 0, buffer);
  }
}
BENCHMARK(BM_ArrowStep_Reference_BodyBufferFillAndBlit_283x398)->Unit(benchmark::kMicrosecond);

}  // namespace
