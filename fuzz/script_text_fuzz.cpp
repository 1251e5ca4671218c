// Any text typed into the script console builds or reports its errors, and a run ends within its
// line budget: no crash, leak or hang, whatever the text calls, and whatever the engine makes of
// it while compiling (the build goes through the program's compile checker).
//
// As in the program, one engine with the API registered serves every text, each in a console
// module of its own; the module is discarded after its run, so that nothing grows from input to
// input.

#include <angelscript.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "script/angel_script.h"
#include "script/script_api.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static paint::vsk::c_angel_script* const host = [] {
    auto* made = new paint::vsk::c_angel_script;
    paint::vsk::register_script_api(*made);
    made->create_context();
    made->line_budget = 20000;
    return made;
  }();
  static unsigned run_number = 0;
  const std::string name = "cosole" + std::to_string(++run_number);
  paint::vsk::c_angel_script::c_module* module = host->get_module(name);
  const std::string body(reinterpret_cast<const char*>(data), size);
  host->add_section(module, "console.vsk", "void main() { " + body + " }");
  host->run(name, "void main()");
  if (host->busy()) host->resume();
  // A script still waiting would make the next run be refused.
  if (host->busy()) host->context()->Abort();
  host->discard_module(name);
  return 0;
}
