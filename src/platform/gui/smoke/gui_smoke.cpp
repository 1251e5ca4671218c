// Opens a window on the display, paints a control red, reads the screen back and checks the
// pixels, then the pointer position: the window part and its desktop services work on a real
// window system, not only on the offscreen one.
// Exits 0 when the screen shows what was painted.

#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>

#include "platform/gui/application.h"
#include "platform/gui/forms.h"
#include "platform/gui/front_surface.h"
#include "platform/input_state.h"

namespace {

class red_square : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  bool painted = false;

 protected:
  void Paint() override {
    Canvas()->Brush->SetColor(clRed);
    Canvas()->FillRect(ClientRect());
    painted = true;
  }
};

bool same(const QColor& c, COLORREF want) {
  return c.red() == GetRValue(want) && c.green() == GetGValue(want) && c.blue() == GetBValue(want);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  TApplication app(argc, argv);
  std::printf("platform: %s\n", qPrintable(QGuiApplication::platformName()));
  long long passes = 0;
  app.OnIdle = [&](TObject*, bool&) { ++passes; };
  TForm* form = create_object<TForm>(&app);
  form->SetCaption("Quorvalin smoke test");
  form->SetBounds(40, 40, 220, 160);
  auto* square = new red_square(form);
  square->SetParent(form);
  square->SetBounds(10, 10, 80, 60);
  form->Show();

  QWindow* window = form->window_widget()->windowHandle();
  QElapsedTimer waited;
  waited.start();
  // The display needs a moment to map the window; give up after ten seconds. The loop waits
  // for events, so the idle pass runs as in the program.
  QEventLoop loop;
  QTimer poll;
  poll.setInterval(20);
  int settled = 0;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!window) window = form->window_widget()->windowHandle();
    const bool ready = window && window->isExposed() && square->painted && passes > 0;
    if (ready) ++settled;
    if (settled >= 10 || waited.elapsed() > 10000) loop.quit();
  });
  poll.start();
  loop.exec();
  QScreen* screen = QGuiApplication::primaryScreen();
  const QImage shot = screen->grabWindow(0).toImage();
  const TPoint inside = square->ClientToScreen(TPoint(40, 30));
  const TPoint beside = form->ClientToScreen(TPoint(150, 100));
  const QColor a = shot.pixelColor(inside.x, inside.y), b = shot.pixelColor(beside.x, beside.y);
  std::printf("exposed %d, painted %d, idle passes %lld\n", window && window->isExposed(), square->painted, passes);
  std::printf("control pixel at (%d, %d): %d %d %d\n", inside.x, inside.y, a.red(), a.green(), a.blue());
  std::printf("form pixel at (%d, %d): %d %d %d\n", beside.x, beside.y, b.red(), b.green(), b.blue());
  // The desktop services read the same screen, and the pointer the window system moves.
  const COLORREF read_back = screen_pixel_color(inside.x, inside.y);
  QCursor::setPos(beside.x, beside.y);
  QCoreApplication::processEvents();
  POINT pointer;
  GetCursorPos(&pointer);
  std::printf("screen pixel read back: %06x, pointer at (%d, %d)\n", static_cast<unsigned>(read_back), pointer.x,
              pointer.y);
  const bool ok = same(a, RGB(255, 0, 0)) && same(b, ColorToRGB(clBtnFace)) && passes > 0 &&
                  read_back == RGB(255, 0, 0) && pointer.x == beside.x && pointer.y == beside.y;
  std::printf("%s\n", ok ? "smoke test passed" : "smoke test FAILED");
  return ok ? 0 : 1;
}
