// A driven run of the widget set's scroll box and slider on a real display: the program starts as
// quorvalin does (so keys go through the application's key routing), then shows one window of its
// own at the screen's corner with a scroll box of 40 rows and a 0 .. 255 slider shown as 0 .. 100.
// It reports on stdout, one line each, for a script that drives it with the X test extension
// (scripts/scroll_slider_e2e.sh):
//   "arrow X Y"        the screen point of the box's down arrow, once the window is shown;
//   "knob_min X Y"     the knob's point at the slider's minimum, "knob_max X Y" at its maximum;
//   "slider X Y"       a point on the slider for the right click that starts typing;
//   "scroll N"         the box's offset, whenever it changed;
//   "last_row_visible" once the last row lies wholly inside the body;
//   "value V"          the slider's value, at every change notice.
// It ends by itself two seconds after the value 127.5 arrived, or after three minutes.

#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>

#include "app/quorvalin_form.h"
#include "app/startup.h"
#include "platform/gui/application.h"
#include "platform/gui/forms.h"
#include "platform/gui/vcl_numbers.h"
#include "platform/language.h"
#include "platform/process_setup.h"
#include "widgets/scroll_box.h"
#include "widgets/slider.h"

namespace {

constexpr int kRows = 40;
constexpr int kRowHeight = 20;
constexpr int kPollMs = 50;
constexpr int kMaxPolls = 180 * 1000 / kPollMs;
constexpr int kPollsAfterValue = 2000 / kPollMs;

void say(const char* what, TPoint p) {
  std::printf("%s %d %d\n", what, p.x, p.y);
  std::fflush(stdout);
}

void say_line(const AnsiString& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// A row that shows its number, on its own window and in the body's buffer alike.
class number_row : public sgui::TWinControl2 {
 public:
  number_row(TComponent* owner, int n) : sgui::TWinControl2(owner), number(n) {
    erase_background = false;
    focus_on_click = false;
  }
  void Draw() override { DrawTo(Canvas(), 0, 0); }
  void DrawTo(TCanvas* c, int x, int y) override {
    c->Brush->SetStyle(bsSolid);
    c->Brush->SetColor(number % 2 ? static_cast<TColor>(0xF0E0D0) : clWhite);
    c->FillRect(TRect(x, y, x + Width(), y + Height()));
    c->Brush->SetStyle(bsClear);
    c->Font->SetColor(clBlack);
    c->TextOut(x + 4, y + 3, AnsiString("row ") + IntToStr(number + 1));
  }
  int number;
};

struct c_run {
  TForm* form = nullptr;
  TQVScrollBox* box = nullptr;
  TQVSlider* slider = nullptr;
  number_row* last_row = nullptr;
  bool points_said = false;
  TPoint first_point{-1, -1};
  int steady_polls = 0;
  int said_scroll = 0;
  bool last_said = false;
  int polls = 0;
  int value_poll = -1;
  bool reached_max = false;

  void build() {
    form = new TForm(nullptr);
    form->SetBorderStyle(bsNone);
    form->SetCaption("scroll and slider");
    form->SetBounds(0, 0, 300, 800);
    form->KeyPreview = true;
    form->OnKeyDown = [](TObject*, WORD& key, TShiftState shift) {
      paint::main_window_key_down(key, shift);
      key = 0;
    };
    box = new TQVScrollBox(form);
    box->SetParent(form);
    box->vertical_only = true;
    box->SetBounds(10, 10, 240, 702);  // a body of 223 x 700 over 800 pixels of rows
    for (int i = 0; i < kRows; ++i) {
      auto* row = new number_row(box->body, i);
      box->SetChildBounds(row, 0, kRowHeight * i, 200, kRowHeight);
      row->SetParent(box->body);
      row->Show();
      box->children.push_back(row);
      last_row = row;
    }
    box->Relayout();
    slider = new TQVSlider(form);
    slider->SetParent(form);
    slider->SetBounds(10, 730, 220, 26);
    slider->caption = "value";
    slider->SetRange(0, 255);
    slider->on_change = [this](TObject*) {
      say_line(AnsiString("value ") + FloatToStr(slider->value));
      // The drag passes 127.5 too: the typed value comes after the maximum.
      if (slider->value == 255) reached_max = true;
      if (reached_max && slider->value == 127.5 && value_poll < 0) value_poll = polls;
    };
    form->Show();
  }

  void poll() {
    ++polls;
    if (!points_said) {
      QWidget* frame = form->window_widget();
      QWindow* window = frame ? frame->windowHandle() : nullptr;
      if (!frame || !frame->isVisible() || !window || !window->isExposed()) return;
      TQVScrollButton* arrow = box->vertical_bar->end_button;
      const TPoint p = arrow->ClientToScreen(TPoint(arrow->Width() / 2, arrow->Height() / 2));
      // Said once the point has held for a quarter second.
      if (p.x != first_point.x || p.y != first_point.y) {
        first_point = p;
        steady_polls = 0;
        return;
      }
      if (++steady_polls < 5) return;
      points_said = true;
      say("arrow", p);
      const int knob_y = slider->Height() - 5;
      say("knob_min", slider->ClientToScreen(TPoint(static_cast<int>(slider->XOfValue(0)), knob_y)));
      say("knob_max", slider->ClientToScreen(TPoint(static_cast<int>(slider->XOfValue(255)), knob_y)));
      say("slider", slider->ClientToScreen(TPoint(slider->Width() / 2, 8)));
    }
    if (box->scroll_y != said_scroll) {
      said_scroll = box->scroll_y;
      say_line(AnsiString("scroll ") + IntToStr(said_scroll));
    }
    if (!last_said && last_row->Top() >= 0 && last_row->Height() > 0 &&
        last_row->Top() + last_row->Height() <= box->body->Height()) {
      last_said = true;
      say_line("last_row_visible");
    }
    if (value_poll >= 0 && polls - value_poll >= kPollsAfterValue) return finish(nullptr);
    if (polls >= kMaxPolls) finish("the run did not end within three minutes");
  }

  void finish(const char* fault) {
    if (fault) std::printf("fault %s\n", fault);
    std::printf("done\n");
    std::fflush(stdout);
    Application->Terminate();
  }
};

}  // namespace

int main(int argc, char** argv) {
  process_setup();
  g_language_english = 1;
  TApplication app(argc, argv);
  try {
    app.Initialize();
    app.ShowMainForm = false;
    TMainForm* host = nullptr;
    app.CreateForm(host);
    c_run run;
    run.build();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&run] { run.poll(); });
    timer.start(kPollMs);
    app.Run();
    run.form->Free();
  } catch (...) {
    app.HandleException(&app);
  }
  return 0;
}
