// One arrow step of a scroll box holding 500 rows (300 x 400 box, rows 260 x 20 that paint into
// the body's buffer): the offset moves by 20, every row is placed or parked, and the body
// redraws its buffer and shows it. The reference beside it is the body's own share: one fill of
// its buffer and one blit of it onto the body.
//
// One wheel notch of a scroll pane 300 x 700 whose content holds 50 windowed rows 280 x 20 (1000
// high, as the brush window's column on a 768-line screen): the content moves 60 pixels and the
// window paints what shows. The reference beside it is the same window painted with nothing
// moved: what a notch adds to painting is the difference.

#include <benchmark/benchmark.h>

#include "platform/gui/bench_app.h"
#include "platform/gui/draw/bitmap.h"
#include "platform/gui/forms.h"
#include "platform/gui/win_messages.h"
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

// A row of the pane's content: a windowed control that paints a block.
class pane_row : public sgui::TWinControl2 {
 public:
  using sgui::TWinControl2::TWinControl2;
  void Draw() override {
    TCanvas* c = Canvas();
    c->Brush->SetColor(static_cast<TColor>(0x4080C0));
    c->FillRect(TRect(0, 0, Width(), Height()));
  }
};

constexpr int pane_rows = 50;

struct pane_window {
  pane_window() {
    bench_app();
    form = new TForm(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, 300, 700);
    pane = new TQVScrollPane(form);
    pane->SetParent(form);
    pane->SetBounds(0, 0, 300, 700);
    auto* content = new sgui::TWinControl2(nullptr);
    for (int i = 0; i < pane_rows; ++i) {
      auto* row = new pane_row(content);
      row->SetParent(content);
      row->SetBounds(2, 20 * i, 280, 20);
    }
    pane->SetContent(content);
    pane->SetContentHeight(20 * pane_rows);
    form->Show();
    form->Repaint();
  }
  ~pane_window() { form->Free(); }
  TForm* form;
  TQVScrollPane* pane;
};

void BM_ScrollPane_WheelNotch_50Rows_300x700(benchmark::State& state) {
  pane_window w;
  bool down = true;
  for (auto _ : state) {
    // Down to the end, then up again: every notch really moves.
    if (w.pane->scroll.offset >= 300) down = false;
    if (w.pane->scroll.offset <= 0) down = true;
    w.pane->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(down ? -120 : 120)), 0);
    w.form->Repaint();
  }
}
BENCHMARK(BM_ScrollPane_WheelNotch_50Rows_300x700)->Unit(benchmark::kMicrosecond);

void BM_ScrollPane_Reference_PaintUnmoved_50Rows_300x700(benchmark::State& state) {
  pane_window w;
  for (auto _ : state) {
    w.form->Invalidate();
    w.pane->Invalidate();
    w.form->Repaint();
  }
}
BENCHMARK(BM_ScrollPane_Reference_PaintUnmoved_50Rows_300x700)->Unit(benchmark::kMicrosecond);

}  // namespace
