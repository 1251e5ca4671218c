#pragma once
// The application object: owns Qt's application, runs the message loop and the idle pass, and
// catches what escapes handlers.
//
// Idle: whenever the event loop is about to wait for events (the dispatcher's aboutToBlock,
// which also fires inside modal loops and popup menus), the application runs one idle pass:
// OnIdle with Done = true. A handler that leaves work sets Done to false and the dispatcher is
// woken, so the pass runs again at once; with Done true the loop sleeps until the next event.
// A pass never runs inside another (a box opened by an idle step runs its loop without idle
// passes). No timer runs for idle work.
//
// Exceptions: Qt's notify, the controls' event routing, timers and the idle pass hand escaping
// exceptions to HandleException, which shows the exception box (OnException replaces it).
//
// Requests to end from outside: SIGTERM, and SIGHUP (the session's end sends it right after
// SIGTERM; a terminal that closes sends it alone), each closing the main form the way its close
// command does (close query included). The handler notes the signal and wakes the loop; until the
// loop answers, the request is pending (pending_end_signal), and work that holds the main thread
// without returning to the loop (a running script) looks at it between its steps and stops. A
// signal the program was started to ignore (nohup) stays ignored.

#include <chrono>
#include <memory>

#include "platform/gui/component.h"
#include "platform/gui/controls.h"
#include "platform/hook.h"

class TCustomForm;

struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

using TIdleEvent = std::function<void(TObject* sender, bool& done)>;
using TMessageEvent = std::function<void(MSG& msg, bool& handled)>;
using TExceptionEvent = std::function<void(TObject* sender, const AnsiString& message)>;

class TApplication : public TComponent {
 public:
  // Creates Qt's application. argc and argv must outlive the object.
  TApplication(int& argc, char** argv);
  ~TApplication() override;

  void Initialize() {}
  // Creates a form owned by the application; the first becomes the main form.
  template <typename T>
  void CreateForm(T*& ref) {
    ref = create_object<T>(this);
    if (!MainForm()) set_main_form(ref);
  }
  TCustomForm* MainForm() const { return main_form_; }
  void set_main_form(TCustomForm* f) { main_form_ = f; }

  // Runs the message loop until Terminate.
  void Run();
  void Terminate();
  bool Terminated() const { return terminated_; }
  // Whether Run is running its loop.
  bool Running() const { return running_; }
  // Handles the events that are waiting, without an idle pass.
  void ProcessMessages();
  // Waits until the window system has taken in everything the windows drew so far (one round
  // trip): what they show is on the screen.
  void SyncWindowSystem();

  // Call inside a catch block.
  void HandleException(TObject* sender);
  void ShowException(const AnsiString& message);
  int MessageBox(const AnsiString& text, const AnsiString& caption, UINT flags);

  void Minimize();
  void Restore();
  // One of the program's windows has the focus.
  bool Active() const;

  // --- idle ---
  bool InIdle() const { return in_idle_; }
  long long IdlePasses() const { return passes_; }
  // The passes begun, the one running counted.
  long long IdlePassesBegun() const { return passes_begun_; }

  AnsiString Title;
  bool ShowMainForm = true;
  TIdleEvent OnIdle;
  TMessageEvent OnMessage;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TExceptionEvent OnException;

  // The form the main form's owner forgot: forms delete themselves from here.
  void form_destroyed(TCustomForm* f);

 private:
  struct impl;
  void idle_pass();
  void on_terminate_signal();

  std::unique_ptr<impl> d_;
  TCustomForm* main_form_ = nullptr;
  bool terminated_ = false;
  bool running_ = false;
  bool in_idle_ = false;
  long long passes_ = 0;
  long long passes_begun_ = 0;
};

extern TApplication* Application;

// The signal of a request to end that the loop has not answered yet; 0 when none.
int pending_end_signal();
// Asked by the loop before it answers a request: ends what waits for input (a script waiting for a
// click) and answers true while work that the loop runs inside (a script that opened a box) must
// stop first. The request then stays pending, and that work calls answer_end_request_later once
// it has stopped. Default: nothing to stop.
extern hook<bool(int signo)> end_request_hook;
// The loop answers the pending request at its next turn.
void answer_end_request_later();
// "SIGTERM", "SIGHUP": the name a console line gives the signal.
const char* end_signal_name(int signo);

// Whether the connection to the display is gone (the X server ended or closed it): nothing can be
// shown any more, and the loop ends the program as soon as it runs (Qt's way). Work that holds the
// main thread asks now and then, to give the loop back. The default asks Qt's X11 connection.
bool display_lost();
extern hook<bool()> display_lost_hook;

// Waits, at most that long, until the descriptor is ready for `events` (POLLIN or POLLOUT): for
// work that holds the main thread while another thread or process does it. Inside a running event
// loop the windows are served meanwhile (drawing, timers, the idle pass, a request to end), but
// not the user's input (keys, clicks, closing a window), which waits for the loop's next turn;
// outside one it only waits.
void serve_windows_until_ready(int fd, short events, std::chrono::milliseconds at_most);
