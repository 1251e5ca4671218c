// The program's entry: the platform application with the hidden host form as its main form,
// which starts the application object and ends it when the message loop ends.

#include <cstdio>
#include <exception>
#include <vector>

#include "app/startup.h"
#include "foundation/config.h"
#include "foundation/dprint.h"
#include "foundation/shipped_files.h"
#include "platform/data_root.h"
#include "platform/gui/application.h"
#include "platform/gui/dialogs/message_box.h"
#include "platform/gui/screen.h"
#include "platform/hook.h"
#include "platform/process_setup.h"

int main(int argc, char** argv) {
  dprint_start_step("entry");
  // Before anything can write a file: past the file size limit a write must fail, not kill us.
  process_setup();
  TApplication app(argc, argv);
  dprint_start_step("platform application");
  // A data root of the user's own gets the shipped resources it lacks from the executable's
  // folder, where the build put them, before anything reads it.
  const AnsiString shipped_from = executable_dir(), data_root = get_exe_dir();
  const c_shipped_fill shipped = fill_data_root(shipped_from, data_root, {
#include "shipped_files.inc"
  });
  if (!shipped.gaps.empty())
    std::fprintf(stderr, "quorvalin: %s\n", shipped_gaps_text(shipped, shipped_from, data_root).c_str());
  dprint_start_step("shipped resources");
  // The settings choose their first layout and some defaults by the size of the screen.
  hook_scope<decltype(screen_size_hook)> screen_size(screen_size_hook, [] {
    return c_screen_size{Screen ? Screen->Width() : 0, Screen ? Screen->Height() : 0};
  });
  try {
    app.Initialize();
    app.ShowMainForm = false;
    TMainForm* form = nullptr;
    app.CreateForm(form);
    dprint_start_step("host form");
    // Said again in a box, in the language the settings chose.
    if (!shipped.gaps.empty())
      MessageBox(nullptr, shipped_gaps_text(shipped, shipped_from, data_root), "Quorvalin", MB_OK | MB_ICONWARNING);
    std::vector<AnsiString> pictures;
    for (int i = 1; i < argc; ++i) pictures.emplace_back(argv[i]);
    paint::open_start_pictures(pictures);
    dprint_start_step("start pictures");
    // The first idle pass comes once start-up is over and the loop waits for events; scripts
    // that drive the program wait for this line.
    TIdleEvent idle = app.OnIdle;
    bool announced = false;
    app.OnIdle = [&](TObject* sender, bool& done) {
      if (!announced) {
        announced = true;
        dprint_start_step("first idle pass");
        std::printf("quorvalin: started\n");
        std::fflush(stdout);
      }
      if (idle) idle(sender, done);
    };
    app.Run();
  } catch (...) {
    app.HandleException(&app);
  }
  return 0;
}
