// Any text typed into the script console builds or reports its errors, and a run ends within its
// line budget: no crash, leak or hang, whatever the text calls.

#include <cstddef>
#include <cstdint>
#include <string>

#include "script/angel_script.h"
#include "script/script_api.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  paint::vsk::c_angel_script host;
  paint::vsk::register_script_api(host);
  host.create_context();
  host.line_budget = 20000;
  paint::vsk::c_angel_script::c_module* module = host.get_module("cosole1");
  const std::string body(reinterpret_cast<const char*>(data), size);
  host.add_section(module, "console.vsk", "void main() { " + body + " }");
  host.run("cosole1", "void main()");
  if (host.busy()) host.resume();
  return 0;
}
