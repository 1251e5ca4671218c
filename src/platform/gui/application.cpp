/*
 * Runs the program on Qt's event loop and brings end signals and stray exceptions to one place
 * each. A signal leaves its number in an atomic and a byte in a pipe; a notifier on the pipe calls
 * on_terminate_signal in the loop, which asks end_request_hook before it closes the main form.
 * Exceptions from events and idle passes go to handle_current_exception, which uses Application
 * while it exists and stderr otherwise. The pipe, the pending signal and Application are globals,
 * so the code expects one application object at a time.
 */
#include "platform/gui/application.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iterator>

#include "platform/gui/desktop_services.h"
#include "platform/gui/forms.h"
#include "platform/gui/guard.h"
#include "platform/gui/dialogs/message_box.h"
#include "platform/gui/qt_bridge.h"
#include "platform/gui/ui_font.h"

TApplication* Application = nullptr;

namespace {

// Both ends are -1 while no pipe is open, and answer_end_request_later then does nothing.
int g_signal_pipe[2] = {-1, -1};
// Set by the handler on whichever thread the signal meets: a lock-free atomic, safe there.
std::atomic<int> g_end_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);
// The index in this array is also the index into old_actions and handler_installed.
constexpr int end_signals[] = {SIGTERM, SIGHUP};

void wake_loop() {
  const char b = 1;
  // The pipe does not block. When it is full the write fails, and nothing is lost, because the
  // bytes already waiting will wake the loop.
  ssize_t n = ::write(g_signal_pipe[1], &b, 1);
  (void)n;
}

void on_end_signal(int signo) {
  // Nothing else is safe in a signal handler; the loop reads the byte.
  g_end_signal.store(signo);
  wake_loop();
}

bool x11_display_lost() {
  // Null when Qt does not run on X11; the display then counts as present.
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  // Qt's reader thread meets the closed connection first; the error stays set on it.
  return c && xcb_connection_has_error(c) != 0;
}

// Qt's application with the last guard: an exception that got past every other one.
class c_qt_application : public QApplication {
 public:
  c_qt_application(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* e) override {
    try {
      return QApplication::notify(receiver, e);
    } catch (...) {
      // Qt does not support exceptions passing through its event loop, so they end here and the
      // event counts as handled.
      handle_current_exception();
      return true;
    }
  }
};

AnsiString message_of_current_exception() {
  try {
    // Rethrows the exception being handled to sort it by type. With none being handled this would
    // end the program.
    throw;
  } catch (const Exception& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return AnsiString(e.what());
  } catch (const char* s) {
    return AnsiString(s);
  } catch (const AnsiString& s) {
    return s;
  } catch (...) {
    return AnsiString();
  }
}

}  // namespace

// Relaxed order is enough: the number stands alone and guards no other data.
int pending_end_signal() { return g_end_signal.load(std::memory_order_relaxed); }

hook<bool(int)> end_request_hook([](int) { return false; });

void answer_end_request_later() {
  // on_terminate_signal emptied the pipe before it put the request off, so a new byte is needed to
  // bring it back.
  if (g_signal_pipe[1] >= 0) wake_loop();
}

const char* end_signal_name(int signo) {
  switch (signo) {
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
  }
}

hook<bool()> display_lost_hook(x11_display_lost);

bool display_lost() { return display_lost_hook(); }

// The caller is not told whether the descriptor became ready or the time ran out.
void serve_windows_until_ready(int fd, short events, std::chrono::milliseconds at_most) {
  pollfd ready{fd, events, 0};
  QCoreApplication* qt = QCoreApplication::instance();
  QThread* thread = QThread::currentThread();
  if (!qt || thread != qt->thread() || thread->loopLevel() == 0) {
    ::poll(&ready, 1, static_cast<int>(at_most.count()));
    return;
  }
  // Already ready: no nested loop is needed.
  if (::poll(&ready, 1, 0) > 0) return;
  QEventLoop loop;
  // A notifier watches one direction, so POLLOUT wins when both are asked for.
  QSocketNotifier notifier(fd, events & POLLOUT ? QSocketNotifier::Write : QSocketNotifier::Read);
  QObject::connect(&notifier, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
  QTimer::singleShot(at_most, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

int& dispatch_depth() {
  static int depth = 0;
  return depth;
}

// Showing the exception box can itself throw. That is caught too, since an exception leaving a
// noexcept function ends the program.
void handle_current_exception(TObject* sender) noexcept {
  try {
    if (Application) {
      Application->HandleException(sender);
      return;
    }
    std::fprintf(stderr, "error: %s\n", message_of_current_exception().c_str());
  } catch (...) {
    std::fprintf(stderr, "error: an exception escaped the exception box\n");
  }
}

// An entry of old_actions means something only where handler_installed is true at the same index.
struct TApplication::impl {
  std::unique_ptr<c_qt_application> qt;
  std::unique_ptr<c_desktop_services> services;
  std::unique_ptr<QSocketNotifier> term_notifier;
  struct sigaction old_actions[std::size(end_signals)] = {};
  bool handler_installed[std::size(end_signals)] = {};
};

TApplication::TApplication(int& argc, char** argv) : TComponent(nullptr), d_(new impl) {
  // Every pointer sample counts for painting: Qt must not merge moves or tablet events.
  QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
  QCoreApplication::setAttribute(Qt::AA_CompressTabletEvents, false);
  d_->qt = std::make_unique<c_qt_application>(argc, argv);
  // Otherwise Qt would leave the loop when the last window closed; here Terminate is meant to end
  // Run.
  QApplication::setQuitOnLastWindowClosed(false);
  Application = this;
  Title = astr(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
  install_default_ui_font();
  d_->services = std::make_unique<c_desktop_services>();

  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, d_->qt.get(),
                   [this] { idle_pass(); });
  QObject::connect(d_->qt.get(), &QGuiApplication::applicationStateChanged, d_->qt.get(),
                   [this](Qt::ApplicationState s) {
                     guarded([&] {
                       if (s == Qt::ApplicationActive) {
                         if (OnActivate) OnActivate(this);
                       } else if (OnDeactivate) {
                         OnDeactivate(this);
                       }
                     });
                   });

  // The write end must not block inside a signal handler, and the read end must not block when it
  // is drained. Without a pipe no handler is installed, and the signals keep the effect they had.
  if (::pipe2(g_signal_pipe, O_CLOEXEC | O_NONBLOCK) == 0) {
    d_->term_notifier = std::make_unique<QSocketNotifier>(g_signal_pipe[0], QSocketNotifier::Read);
    QObject::connect(d_->term_notifier.get(), &QSocketNotifier::activated, d_->qt.get(),
                     [this] { on_terminate_signal(); });
    struct sigaction sa {};
    sa.sa_handler = on_end_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(end_signals); ++i) {
      struct sigaction old {};
      if (::sigaction(end_signals[i], nullptr, &old) != 0) continue;
      // Only SIGHUP keeps an inherited ignore; SIGTERM is taken over either way.
      if (end_signals[i] != SIGTERM && old.sa_handler == SIG_IGN) continue;
      d_->handler_installed[i] = ::sigaction(end_signals[i], &sa, &d_->old_actions[i]) == 0;
    }
  }
}

TApplication::~TApplication() {
  destroying_ = true;
  // Also keeps idle_pass from calling OnIdle during the teardown.
  terminated_ = true;
  // Forms and other owned components go while Qt is still there.
  while (ComponentCount() > 0) {
    TComponent* c = Components(ComponentCount() - 1);
    // Taken off the list before it is freed, so the count falls each round. The newest component
    // goes first.
    RemoveComponent(c);
    c->Free();
  }
  main_form_ = nullptr;
  // Widgets whose controls were freed inside an event go now, while Qt is still there.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  d_->services.reset();
  // The old actions come back before the pipe closes, so a late signal cannot write to a closed or
  // reused descriptor.
  for (size_t i = 0; i < std::size(end_signals); ++i)
    if (d_->handler_installed[i]) ::sigaction(end_signals[i], &d_->old_actions[i], nullptr);
  d_->term_notifier.reset();
  for (int& fd : g_signal_pipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  // From here on a stray exception is printed to stderr instead of reaching for this object.
  Application = nullptr;
  d_->qt.reset();
}

void TApplication::on_terminate_signal() {
  char buf[16];
  // Several signals may have left several bytes; one answer serves them all. The read fails once
  // the pipe is empty, which ends the loop.
  while (::read(g_signal_pipe[0], buf, sizeof buf) > 0) {
  }
  const int signo = g_end_signal.load();
  // A wake-up can arrive when the request has been answered already.
  if (signo == 0) return;
  bool wait = false;
  guarded([&] { wait = end_request_hook(signo); });
  // The number stays stored, so pending_end_signal goes on reporting the request.
  if (wait) return;
  // Cleared before closing: a close query may run a loop of its own, and a signal that arrives
  // meanwhile must stand as a new request.
  g_end_signal.store(0);
  guarded([&] {
    if (main_form_) main_form_->Close();
    else Terminate();
  });
}

void TApplication::idle_pass() {
  if (in_idle_ || terminated_ || !OnIdle) return;
  in_idle_ = true;
  // During a pass this is one ahead of passes_, which counts finished passes.
  ++passes_begun_;
  bool done = true;
  try {
    OnIdle(this, done);
  } catch (...) {
    // The box is shown inside the pass, so it never starts another one; the next event does.
    done = true;
    handle_current_exception(this);
  }
  in_idle_ = false;
  ++passes_;
  if (!done) {
    // Makes the wait that is about to begin return at once, so aboutToBlock fires again and starts
    // the next pass.
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) dispatcher->wakeUp();
  }
}

void TApplication::Run() {
  if (terminated_) return;
  if (main_form_ && ShowMainForm) main_form_->Show();
  running_ = true;
  // Resets running_ even when an exception leaves the loop.
  struct reset {
    bool& b;
    ~reset() { b = false; }
  } r{running_};
  while (!terminated_) QApplication::exec();
}

void TApplication::Terminate() {
  // exit has no effect while no loop runs; the flag covers that case, and Run then returns at
  // once.
  terminated_ = true;
  QCoreApplication::exit(0);
}

void TApplication::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void TApplication::SyncWindowSystem() { QGuiApplication::sync(); }

void TApplication::HandleException(TObject* sender) {
  const AnsiString message = message_of_current_exception();
  if (OnException) OnException(sender, message);
  else ShowException(message);
}

void TApplication::ShowException(const AnsiString& message) {
  ::MessageBox(nullptr, message, Title, MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const AnsiString& text, const AnsiString& caption, UINT flags) {
  return ::MessageBox(nullptr, text, caption, flags);
}

void TApplication::Minimize() {
  for (int i = 0; i < form_count(); ++i) {
    TCustomForm* f = form_at(i);
    // Forms placed inside a parent are skipped, and hidden ones keep their state.
    if (!f->Parent() && f->Visible()) f->SetWindowState(wsMinimized);
  }
}

void TApplication::Restore() {
  for (int i = 0; i < form_count(); ++i) {
    TCustomForm* f = form_at(i);
    // Takes in each minimized top-level form, whether or not Minimize put it there.
    if (!f->Parent() && f->WindowState() == wsMinimized) f->SetWindowState(wsNormal);
  }
}

bool TApplication::Active() const { return QGuiApplication::applicationState() == Qt::ApplicationActive; }

void TApplication::form_destroyed(TCustomForm* f) {
  // Without this a later end request would call Close on a form that is gone; with null it calls
  // Terminate.
  if (main_form_ == f) main_form_ = nullptr;
}
