#pragma once
// The script engine wrapper: one AngelScript engine with the string, array and math add-ons, its
// single execution context, named modules made of named source sections, and the engine's
// messages routed to the script console.
//
// Every file of the script menu and every console run gets a module of its own, built once: a
// module is never rebuilt while it holds the function that runs or waits, and a file that fails to
// build breaks only its own entries. A console run's module is discarded once its run is over
// (no later run can reach it), and with it all its globals held. Every build goes through the compile checker
// (guarded_build.h): a text on which the engine itself fails costs its script the run, with a
// console line, and nothing else; the module's next run checks it again. The engine builds on a
// thread of its own, with a stack of a fixed size that the checker's is smaller than; while the
// check and the build take their time the windows keep drawing, no other script starts, and Esc
// stops the check.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ansi_string.h"

namespace AngelScript {
struct asSFuncPtr;
class asIScriptEngine;
class asIScriptContext;
class asIScriptModule;
struct asSMessageInfo;
}  // namespace AngelScript

namespace paint::vsk {

class c_menu_script;
class compile_checker;

// Script files (the start-up script, the menu's files) are read up to their first this many
// bytes; one that goes on past them is read to the end of its last whole line before them, and a
// console line says so. The engine's build time grows faster than a text's length (thousands of
// functions of one name take seconds), and a script a person writes is far shorter.
constexpr size_t script_byte_limit = 64 << 10;

class c_angel_script {
 public:
  struct c_source {
    AnsiString name;
    AnsiString text;
  };
  class c_module {
   public:
    virtual ~c_module() = default;
    // The section of that exact name, or null.
    c_source* find_section(const AnsiString& name);

    std::vector<std::unique_ptr<c_source>> sections;
    AnsiString name;
    AngelScript::asIScriptModule* engine_module = nullptr;
    unsigned char built = 0;
    // Made for one run (a console run's): discarded once that run is over.
    bool one_run = false;
    // The texts handed to the engine module since it was last built, in order: what its next
    // build compiles, and so what the checker compiles first. A text handed again under a name
    // the module holds is kept in `resent` until then.
    std::vector<const c_source*> unbuilt;
    std::vector<std::unique_ptr<c_source>> resent;
  };

  // The ways a run ends, as the caller sees them.
  enum class run_result { finished, suspended, not_found, refused, failed };
  // The ways a build ends: built (with or without compile errors), refused (the engine failed on
  // the text in the checker), or not checked now (Esc, the deadline, no checker process). Either
  // of the last two leaves the texts to the module's next build, which checks them again.
  enum class build_result { built, refused, not_checked };

  c_angel_script();
  virtual ~c_angel_script();
  c_angel_script(const c_angel_script&) = delete;
  c_angel_script& operator=(const c_angel_script&) = delete;

  // Creates the single context, and forks the compile checker if none runs yet: the API is
  // registered by now, and the program is smaller than it will be once pictures are open.
  void create_context();
  // The module of that exact name; with create, made (and appended) when missing.
  c_module* lookup_module(const AnsiString& name, bool create);
  c_module* find_module(const AnsiString& name) { return lookup_module(name, false); }
  c_module* get_module(const AnsiString& name) { return lookup_module(name, true); }
  // Hands the text to the engine module as a section; the first text of a name is kept. Its
  // string literals' \u and \U escapes are given as UTF-8 first (unicode_escapes.h).
  void add_section(c_module* module, const AnsiString& name, const AnsiString& typed);
  // Builds the module when it has not been built, then runs the function of that declaration.
  // A run while a script executes or waits for input, or while a module builds, is refused with a
  // console line.
  run_result run(const AnsiString& module_name, const AnsiString& declaration);
  // Builds the texts handed to the module since its last build, once the compile checker has
  // compiled them without the engine failing; otherwise prints the console line that says why,
  // naming the module's script, and builds nothing.
  build_result build_module(c_module* module);
  // Discards the module of that name: the engine's, what its globals held (give_back_globals of
  // script_hold.h) and the garbage it leaves, its record and the checker's copy.
  void discard_module(const AnsiString& name);
  // Discards the modules made for one run whose runs are over (all but the one a waiting script
  // runs in), with what their globals held: the counts of script_hold.h and script_string.h go
  // back to what they were before. Nothing while a script runs or a module builds: the run or
  // build around it gives them back when it ends. Every run, resume and end of a waiting script
  // does it. What stops the destructors it runs (Esc, a request to end, a limit, an array
  // changed while it is emptied, destructors leaving more to give back) is a console line after
  // the run's own.
  void give_back_finished_runs();
  compile_checker& checker() { return *checker_; }
  // Continues the script that waits (for a click); nothing when none waits.
  run_result resume();
  // A script is running or waiting in the context.
  bool busy() const;
  // A module is being checked or built.
  bool building() const { return building_; }

  // Registers one global script function with the C calling convention; a declaration the
  // engine refuses throws "error".
  void register_function(const char* declaration, const AngelScript::asSFuncPtr& function);
  // The same for what was the Windows standard convention: the C convention here.
  void register_function_stdcall(const char* declaration, const AngelScript::asSFuncPtr& function);

  // The menu lists of the data root's "script/menu/" folder, read once (the host's constructor
  // reads them): user entries, the shipped list, then the test files; at most 255 entries.
  void load_script_menu();
  void parse_menu_line(const AnsiString& line);
  void add_menu_entry(const AnsiString& file, const AnsiString& function, const AnsiString& caption);
  // Runs menu entry index; an index outside the list throws "error", a file that cannot be read
  // throws the reading failure. A file is read the first time one of its entries runs.
  void run_menu_script(int index);
  // The start of a script file, as script_byte_limit says, named in the console line by `name`.
  // read_start_script: nothing when there is no file, or when it cannot be read (said once on
  // stderr); read_menu_script throws the reading failure.
  std::optional<std::string> read_start_script(const AnsiString& path, const AnsiString& name);
  AnsiString read_menu_script(const AnsiString& path, const AnsiString& name);

  AngelScript::asIScriptEngine* engine() const { return engine_; }
  AngelScript::asIScriptContext* context() const { return context_; }
  const AnsiString& current_module_name() const { return current_module_; }
  const std::vector<std::unique_ptr<c_module>>& modules() const { return modules_; }
  const std::vector<std::unique_ptr<c_menu_script>>& menu_entries() const { return menu_; }

  // The console line of a build message or a run-time failure:
  // "[<kind>] <section>(<row>, <column>): <text>". On the first row of a console run the column
  // is counted from the start of the typed text, without the wrapper around it.
  static AnsiString message_line(const char* kind, const AnsiString& section, int row, int column,
                                 const AnsiString& text);
  static void message_callback(const AngelScript::asSMessageInfo* msg, void* param);

  // Script lines a run may execute before it is stopped (0: no limit). The fuzz targets set one.
  uint64_t line_budget = 0;
  // The stack a module is built on (see program_compile_stack); tests set a smaller one.
  size_t compile_stack;

  // One line for the user: the host prints it in the console, creating and showing it.
  virtual void print(const AnsiString& /*text*/) {}
  // Whether Escape is held at this moment; asked between a running script's statements, every
  // 4096 statements and at least every 50 ms, as is whether the display is gone. A request to end
  // the program (SIGTERM, SIGHUP) is looked at before every statement. Each stops the script with
  // its console line, also inside the nested calls of the engine and its add-ons; a request to end
  // is then answered by the loop (see stop_for_end_request).
  virtual bool escape_held();
  // The loop is about to answer a request to end (end_request_hook): a script waiting for a click
  // is ended now, with its line; true while a script runs (the loop runs inside one of its calls):
  // it stops at its next statement, and the loop answers once it has.
  bool stop_for_end_request(int signo);
  // A host function that cannot do what the running script asks stops it at its next statement,
  // in whatever nested call it is, with a console line naming the place and saying why.
  void stop_running(const AnsiString& why);

 protected:
  std::vector<std::unique_ptr<c_menu_script>> menu_;

 private:
  run_result start_run(const AnsiString& module_name, const AnsiString& declaration);
  // Readies the line count, the Escape clock and the stop flags for a run's first stretch.
  void begin_run();
  void reset_stops();
  // Something has stopped the run: every statement it reaches stops it again.
  bool stopping() const;
  // The console line of what stopped the scripts; empty when nothing did.
  AnsiString stop_line() const;
  // A give-back outside a run (script_hold.h) stops the destructors it runs from now on.
  void stop_destructors();
  // Says in the console what stopped the destructors of a give-back, once: a give-back outside a
  // run has no run to say it.
  void say_stop();
  // Where the run stopped, for the console line of a limit.
  void note_stop_place(AngelScript::asIScriptContext* ctx);
  // build_module while it is marked as building; `compiled` when the engine built the module.
  build_result check_and_build(c_module* module, bool& compiled);
  // Runs the global variables' initialisers of a module just built, in the context, as a run.
  void initialise_globals(c_module* module);
  run_result finish_execution(int status);
  static void line_callback(AngelScript::asIScriptContext* ctx, void* param);
  // The contexts the engine runs nested calls in when the running one cannot take them.
  static AngelScript::asIScriptContext* request_context(AngelScript::asIScriptEngine* engine, void* param);
  static void return_context(AngelScript::asIScriptEngine* engine, AngelScript::asIScriptContext* ctx, void* param);

  AnsiString current_module_;
  bool building_ = false;
  // While the engine builds on its own thread: its messages, printed once it is done.
  std::vector<AnsiString>* build_messages_ = nullptr;
  AngelScript::asIScriptContext* context_ = nullptr;
  AngelScript::asIScriptEngine* engine_ = nullptr;
  std::unique_ptr<compile_checker> checker_;
  std::vector<std::unique_ptr<c_module>> modules_;
  uint64_t lines_run_ = 0;
  uint32_t escape_asked_ = 0;  // the clock when Escape was last looked at
  bool stop_by_escape_ = false;
  bool stop_by_budget_ = false;
  bool stop_by_display_ = false;
  bool stop_by_limit_ = false;  // the scripts hold too much (script_hold.h, script_string.h)
  bool stop_by_depth_ = false;  // calls nested too deep
  AnsiString stop_by_host_;     // why a host function stopped it
  bool stop_said_ = false;      // the console has the line of what stops the scripts now
  // The program is ending, since this time: the destructors the engine's end runs are stopped
  // once their time is up (see the destructor).
  bool ending_ = false;
  uint32_t end_began_ = 0;
  int stop_by_signal_ = 0;
  AnsiString stop_section_;
  int stop_row_ = 0;
  int stop_column_ = 0;
  std::vector<AngelScript::asIScriptContext*> spare_contexts_;
  int lent_contexts_ = 0;
};

// The data root's "script/" folder, with the separator.
AnsiString script_folder();
// A script file's bytes as text with CR LF line ends, in UTF-8 (files of the Windows version are
// CP932).
AnsiString script_text_of(std::string_view bytes);

}  // namespace paint::vsk
