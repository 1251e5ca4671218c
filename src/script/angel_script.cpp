#include "script/angel_script.h"

#include <angelscript.h>
#include <scriptmath.h>

#include <poll.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/start_file_report.h"
#include "foundation/string_list.h"
#include "platform/clock.h"
#include "platform/data_root.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "platform/gui/application.h"
#include "platform/input_state.h"
#include "platform/text_encoding.h"
#include "platform/language.h"
#include "platform/virtual_keys.h"
#include "script/build_on_stack.h"
#include "script/guarded_build.h"
#include "script/script_array.h"
#include "script/script_hold.h"
#include "script/script_menu.h"
#include "script/script_string.h"
#include "script/script_world.h"
#include "script/unicode_escapes.h"

using namespace AngelScript;

namespace paint::vsk {

namespace {

// A console run's text is "void main() { " + what was typed + " }" (see TScriptForm::RunClick).
constexpr const char* console_section = "console.vsk";
constexpr int console_wrapper_length = 14;
// While the program's own build runs, the windows are served in turns of at most this long.
constexpr auto build_serve_turn = std::chrono::milliseconds(50);
// Escape is asked of the window system once per this many script lines, and at least this often
// while the lines are slow.
constexpr uint64_t escape_poll_lines = 4096;
constexpr uint32_t escape_poll_ms = 50;
// The engine grows a context's stack in blocks, each twice the last, until they pass this size: a
// stack can reach twice it, 2 MiB. Each handle on it is a reference, and the engine aborts the
// program at a million references to one thing: 262,144 handles on each of the two stacks a run
// may have (see request_context), beside what the scripts hold (script_hold.h), stay well below.
constexpr int max_script_stack_bytes = 1 << 20;
constexpr int max_script_call_depth = 4000;
// A nested call that finds the call stack full runs in a fresh context, with a call stack and a
// stack of its own, and the array add-on's find and == make theirs without the line callback. A
// script stops this many calls before the limit, where every nested call still fits, with the
// line the engine gives a call past it.
constexpr asUINT call_depth_margin = 10;
// At the program's end the destructors of what the scripts held run this long at most, so that the
// program ends whatever they do.
constexpr uint32_t end_of_program_ms = 1000;

AnsiString stopped_by_signal_line(int signo) {
  const AnsiString name = end_signal_name(signo);
  if (g_language_english) return "[error] The script was stopped by " + name + ".";
  return "[エラー ] " + name + " でスクリプトを止めました。";
}

AnsiString cut_script_line(const AnsiString& name) {
  const AnsiString kib = std::to_string(script_byte_limit >> 10);
  if (g_language_english) return "[warning] " + name + " goes on past " + kib + " KiB: only its lines before that are read.";
  return "[警告 ] " + name + " は " + kib + " KiB を超えるため、その手前までの行だけを読みました。";
}

}  // namespace

AnsiString script_folder() { return get_exe_dir() + "/script/"; }

AnsiString script_text_of(std::string_view bytes) {
  c_string_list lines;
  lines.list().SetText(bytes);
  return utf8_or_cp932(lines.text());
}

c_angel_script::c_source* c_angel_script::c_module::find_section(const AnsiString& name) {
  for (auto& s : sections)
    if (s->name == name) return s.get();
  return nullptr;
}

c_angel_script::c_angel_script() : compile_stack(program_compile_stack) {
  count_engine_allocations();
  engine_ = asCreateScriptEngine(ANGELSCRIPT_VERSION);
  if (!engine_) throw std::runtime_error("error");
  // Script text is read byte by byte: string literals reach the host unchanged.
  engine_->SetEngineProperty(asEP_SCRIPT_SCANNER, 0);
  // A script that recurses without end fails with a stack overflow instead of eating the memory.
  engine_->SetEngineProperty(asEP_MAX_STACK_SIZE, max_script_stack_bytes);
  // Each nested call grows the context's call-state list by copying it, so an endless recursion
  // costs time with the square of its depth: it stops at a depth no painting script needs.
  engine_->SetEngineProperty(asEP_MAX_CALL_STACK_SIZE, max_script_call_depth);
  // A module's global variables are initialised in the program's context after its build (see
  // initialise_globals), not in one of the engine's own, which nothing could stop.
  engine_->SetEngineProperty(asEP_INIT_GLOBAL_VARS_AFTER_BUILD, false);
  engine_->SetMessageCallback(asFUNCTION(message_callback), this, asCALL_CDECL);
  // Every context the engine runs a nested call in has the line callback: Esc, the signals and
  // the limits stop the script there too.
  engine_->SetContextCallbacks(request_context, return_context, this);
  register_script_string(engine_);
  register_script_array(engine_, [this](const AnsiString& why) { stop_running(why); });
  RegisterScriptMath(engine_);
  checker_ = std::make_unique<compile_checker>(engine_);
  checker_->wait_for_socket = serve_windows_until_ready;
}

c_angel_script::~c_angel_script() {
  checker_.reset();
  reset_stops();
  ending_ = true;
  end_began_ = timeGetTime();
  if (context_) context_->Release();
  context_ = nullptr;
  if (engine_) {
    // The modules' objects are freed here, where long chains of them cost their length: the
    // engine's own shutdown would take time with its square (script_hold.h).
    const auto stop = [this] { stop_destructors(); };
    while (engine_->GetModuleCount() > 0) {
      asIScriptModule* module = engine_->GetModuleByIndex(0);
      give_back_globals(module, stop);
      module->Discard();
    }
    collect_script_garbage(engine_, stop);
    engine_->ShutDownAndRelease();
  }
  engine_ = nullptr;
  for (asIScriptContext* spare : spare_contexts_) spare->Release();
  spare_contexts_.clear();
  modules_.clear();
  menu_.clear();
}

void c_angel_script::create_context() {
  int error = 0;
  checker_->start(error);  // a refusal is told by the first build that needs the checker
  if (context_) return;
  context_ = engine_->CreateContext();
  if (context_) context_->SetLineCallback(asFUNCTION(line_callback), this, asCALL_CDECL);
}

c_angel_script::c_module* c_angel_script::lookup_module(const AnsiString& name, bool create) {
  for (auto& m : modules_)
    if (m->name == name) return m.get();
  if (!create) return nullptr;
  auto m = std::make_unique<c_module>();
  m->name = name;
  m->engine_module = engine_->GetModule(name.c_str(), asGM_ALWAYS_CREATE);
  modules_.push_back(std::move(m));
  return modules_.back().get();
}

void c_angel_script::add_section(c_module* module, const AnsiString& name, const AnsiString& typed) {
  if (!module || !module->engine_module) return;
  // As the engine says it when it reads text as UTF-8.
  std::vector<literal_place> invalid;
  const AnsiString text = unicode_escapes_as_utf8(typed, invalid);
  for (const literal_place& at : invalid)
    print(message_line("警告 ", name, at.row, at.column, "Invalid unicode code point"));
  const c_source* source = module->find_section(name);
  if (!source) {
    module->sections.push_back(std::make_unique<c_source>(c_source{name, text}));
    source = module->sections.back().get();
  } else if (source->text != text) {
    module->resent.push_back(std::make_unique<c_source>(c_source{name, text}));
    source = module->resent.back().get();
  }
  module->unbuilt.push_back(source);
  module->engine_module->AddScriptSection(name.c_str(), text.data(), text.size(), 0);
}

c_angel_script::build_result c_angel_script::build_module(c_module* module) {
  if (!module || !module->engine_module) return build_result::refused;
  if (building_) return build_result::not_checked;
  bool compiled = false;
  build_result result;
  {
    struct marked {
      bool& building;
      ~marked() { building = false; }
    } while_building{building_};
    building_ = true;
    result = check_and_build(module, compiled);
  }
  // A request to end that came meanwhile waited for the build: the loop answers it now.
  if (pending_end_signal() != 0) answer_end_request_later();
  if (compiled) initialise_globals(module);
  return result;
}

c_angel_script::build_result c_angel_script::check_and_build(c_module* module, bool& compiled) {
  std::vector<section_text> sections;
  std::vector<std::string_view> names;
  for (const c_source* s : module->unbuilt) {
    sections.push_back({s->name, s->text});
    if (std::find(names.begin(), names.end(), s->name) == names.end()) names.push_back(s->name);
  }
  // The console line names the script as the engine's messages do: by its sections.
  AnsiString script = names.empty() ? module->name : AnsiString();
  for (std::string_view name : names) script += AnsiString(script.empty() ? "" : ", ") + AnsiString(name);
  // Esc and a request to end the program stop the wait, as they stop a running script.
  const compile_verdict verdict = checker_->check(module->name, sections, compile_stack,
                                                  [this] { return escape_held() || pending_end_signal() != 0; });
  if (verdict.what != compile_verdict::kind::passed) {
    const int signo = pending_end_signal();
    print(verdict.what == compile_verdict::kind::stopped && signo != 0 ? stopped_by_signal_line(signo)
                                                                        : verdict_line(verdict, script, checker_->deadline));
    return verdict.what == compile_verdict::kind::engine_failed ? build_result::refused : build_result::not_checked;
  }
  // The engine's messages come on the build's thread: they are kept and printed here.
  std::vector<AnsiString> messages;
  build_messages_ = &messages;
  int error = 0;
  const int built = build_on_stack(
      module->engine_module, program_stack_for(compile_stack), error, [name = module->name] { program_compiles(name); },
      [](int ready_fd) { serve_windows_until_ready(ready_fd, POLLIN, build_serve_turn); });
  build_messages_ = nullptr;
  for (const AnsiString& line : messages) print(line);
  if (error != 0) {
    print(tr("[error] ", "[エラー ] ") + script +
          tr(": no thread could be started to compile this script (",
             ": このスクリプトをコンパイルするスレッドを起動できませんでした (") +
          std::strerror(error) + tr("); it was not compiled.", ")。スクリプトはコンパイルしていません。"));
    return build_result::not_checked;
  }
  module->unbuilt.clear();
  module->resent.clear();
  compiled = built >= 0;
  return build_result::built;
}

void c_angel_script::discard_module(const AnsiString& name) {
  for (auto it = modules_.begin(); it != modules_.end(); ++it) {
    if ((*it)->name != name) continue;
    const auto stop = [this] { stop_destructors(); };
    if (asIScriptModule* module = (*it)->engine_module) {
      give_back_globals(module, stop);
      module->Discard();
    }
    modules_.erase(it);
    checker_->discard(name);
    // What the engine's discard left to the collector goes now.
    collect_script_garbage(engine_, stop);
    say_stop();
    return;
  }
}

bool c_angel_script::busy() const {
  if (!context_) return false;
  const asEContextState state = context_->GetState();
  return state == asEXECUTION_ACTIVE || state == asEXECUTION_SUSPENDED;
}

void c_angel_script::give_back_finished_runs() {
  if (building_ || asGetActiveContext() || (context_ && context_->GetState() == asEXECUTION_ACTIVE)) return;
  const bool waiting = busy();
  std::vector<AnsiString> over;
  for (const auto& m : modules_)
    if (m->one_run && !(waiting && m->name == current_module_)) over.push_back(m->name);
  for (const AnsiString& name : over) discard_module(name);
  // The end of a waiting script may have run destructors too.
  say_stop();
}

c_angel_script::run_result c_angel_script::run(const AnsiString& module_name, const AnsiString& declaration) {
  const run_result result = start_run(module_name, declaration);
  give_back_finished_runs();
  return result;
}

c_angel_script::run_result c_angel_script::start_run(const AnsiString& module_name, const AnsiString& declaration) {
  if (building_) {
    print(tr("[error] A script is still being compiled; this one was not started.",
             "[エラー ] コンパイル中のスクリプトがあるため、実行しませんでした。"));
    return run_result::refused;
  }
  if (busy()) {
    print(tr("[error] A script is still running or waiting for a click; this one was not started.",
             "[エラー ] 実行中またはクリック待ちのスクリプトがあるため、実行しませんでした。"));
    return run_result::refused;
  }
  c_module* module = get_module(module_name);
  if (!module || !module->engine_module) return run_result::not_found;
  if (!module->built) {
    module->built = 1;
    // A module that was not built (its check could not be made now, or the engine failed on its
    // text in the checker) is checked again at its next run, which says so again if it fails:
    // no run of it is ever refused without a line.
    if (build_module(module) != build_result::built) module->built = 0;
  }
  asIScriptFunction* function = module->engine_module->GetFunctionByDecl(declaration.c_str());
  if (!function || !context_) return run_result::not_found;
  if (context_->Prepare(function) < 0) return run_result::failed;
  current_module_ = module_name;
  begin_run();
  return finish_execution(context_->Execute());
}

void c_angel_script::begin_run() {
  lines_run_ = 0;
  reset_stops();
  // The objects of every class a running script can make are counted (script_hold.h).
  for (asUINT i = 0; i < engine_->GetModuleCount(); ++i) note_script_classes(engine_->GetModuleByIndex(i));
}

// What stopped the last stretch of a script is forgotten when the next one begins or resumes.
void c_angel_script::reset_stops() {
  escape_asked_ = timeGetTime();
  stop_by_escape_ = stop_by_budget_ = stop_by_display_ = stop_by_limit_ = stop_by_depth_ = false;
  stop_by_signal_ = 0;
  stop_by_host_.clear();
  stop_said_ = false;
  clear_script_memory_refused();
  clear_script_hold_passed();
}

bool c_angel_script::stopping() const {
  return stop_by_escape_ || stop_by_budget_ || stop_by_display_ || stop_by_limit_ || stop_by_depth_ ||
         stop_by_signal_ != 0 || !stop_by_host_.empty();
}

AnsiString c_angel_script::stop_line() const {
  if (stop_by_escape_) return tr("[error] The script was stopped by Esc.", "[エラー ] Esc でスクリプトを止めました。");
  if (stop_by_signal_ != 0) return stopped_by_signal_line(stop_by_signal_);
  if (stop_by_display_)
    return tr("[error] The script was stopped: the display is gone.",
              "[エラー ] 画面との接続が切れたため、スクリプトを止めました。");
  if (stop_by_budget_)
    return tr("[error] The script was stopped: it ran too long.", "[エラー ] スクリプトが長すぎるため止めました。");
  if (!stop_by_limit_ && !stop_by_depth_ && stop_by_host_.empty()) return AnsiString();
  const AnsiString why = stop_by_limit_   ? (script_hold_passed() ? script_hold_message() : script_memory_message())
                         : stop_by_depth_ ? AnsiString("Stack overflow")
                                          : stop_by_host_;
  // A stop outside any script (a give-back's) has no place.
  if (stop_row_ <= 0 && stop_section_.empty()) return tr("[error] ", "[エラー ] ") + why;
  return message_line("エラー ", stop_section_, stop_row_, stop_column_, why);
}

void c_angel_script::stop_destructors() {
  if (stopping()) return;
  stop_section_.clear();
  stop_row_ = stop_column_ = 0;
  stop_by_host_ = give_back_message();
}

void c_angel_script::say_stop() {
  if (stop_said_ || !stopping()) return;
  stop_said_ = true;
  const AnsiString line = stop_line();
  if (!line.empty()) print(line);
}

void c_angel_script::note_stop_place(asIScriptContext* ctx) {
  // The innermost of the script's own functions: the engine's stubs (an array's factory) have no
  // lines.
  const char* section = nullptr;
  stop_row_ = stop_column_ = 0;
  for (asUINT level = 0; level < ctx->GetCallstackSize() && stop_row_ <= 0; ++level)
    stop_row_ = ctx->GetLineNumber(level, &stop_column_, &section);
  stop_section_ = section ? section : "";
}

void c_angel_script::initialise_globals(c_module* module) {
  create_context();
  if (!context_) return;
  begin_run();
  module->engine_module->ResetGlobalVars(context_);
  // The engine has said which variable failed and why; what stopped it is said as for a run. An
  // initialiser that waits for a click cannot be continued: it is given up.
  const int status = context_->GetState();
  if (status == asEXECUTION_UNINITIALIZED) return;  // no variable to initialise
  if (status == asEXECUTION_SUSPENDED) context_->Abort();
  finish_execution(context_->GetState());
}

c_angel_script::run_result c_angel_script::resume() {
  if (!context_ || context_->GetState() != asEXECUTION_SUSPENDED) return run_result::not_found;
  script_waiting_canvas = -1;
  reset_stops();
  const run_result result = finish_execution(context_->Execute());
  give_back_finished_runs();
  return result;
}

// Reports how a run ended and leaves the context ready for the next one, unless it waits.
c_angel_script::run_result c_angel_script::finish_execution(int status) {
  // A line bracket never outlives the run's stretch: kept when the script finished or waits,
  // taken back when it failed or was stopped.
  end_script_paint(status != asEXECUTION_FINISHED && status != asEXECUTION_SUSPENDED);
  // A request to end that came while the script held the loop is the loop's to answer now,
  // however the script ended.
  if (pending_end_signal() != 0) answer_end_request_later();
  if (status == asEXECUTION_SUSPENDED) return run_result::suspended;
  script_waiting_canvas = -1;
  run_result result = run_result::finished;
  if (status == asEXECUTION_EXCEPTION) {
    int column = 0;
    const char* section = nullptr;
    int row = context_->GetExceptionLineNumber(&column, &section);
    // An exception in one of the engine's stubs (an array's factory failing) has no line: the
    // line is the script's that called it.
    if (row <= 0) {
      note_stop_place(context_);
      row = stop_row_;
      column = stop_column_;
      section = stop_section_.c_str();
    }
    // An array a limit refused says only "Out of memory", and one refused in a nested call that
    // the call's failure: the line names the limit.
    const AnsiString what = script_hold_passed()      ? script_hold_message()
                            : script_memory_refused() ? script_memory_message()
                                                      : AnsiString(context_->GetExceptionString());
    print(message_line("エラー ", section ? section : "", row, column, what));
    result = run_result::failed;
  } else if (status == asEXECUTION_ABORTED) {
    const AnsiString line = stop_line();
    if (!line.empty()) print(line);
    result = run_result::failed;
  } else if (status != asEXECUTION_FINISHED) {
    result = run_result::failed;
  }
  // What stopped the run is said above, in its line.
  stop_said_ = stopping();
  context_->Unprepare();
  // What the script made and dropped goes now, not when a later script happens to allocate.
  collect_script_garbage(engine_, [this] { stop_destructors(); });
  say_stop();
  return result;
}

void c_angel_script::register_function(const char* declaration, const asSFuncPtr& function) {
  if (engine()->RegisterGlobalFunction(declaration, function, asCALL_CDECL) < 0) throw Exception("error");
}

void c_angel_script::register_function_stdcall(const char* declaration, const asSFuncPtr& function) {
  register_function(declaration, function);
}

void c_angel_script::load_script_menu() {
  const AnsiString menu = script_folder() + "menu/";
  // An unreadable list, or a folder in its place, is said once and skipped like a missing one.
  constexpr const char* skipped = "the Script menu goes on without its entries and the file is left as it is";
  for (const char* list : {"user_list.txt", "list.txt"}) {
    const std::optional<std::string> text = read_start_file(menu + list, skipped);
    if (!text) continue;
    c_string_list lines;
    lines.list().SetText(*text);
    for (int i = 0; i < lines.count(); ++i) parse_menu_line(utf8_or_cp932(lines.get(i)));
  }
  for (int n = 1; n <= 9; ++n) {
    const AnsiString name = "test0" + std::to_string(n) + ".vsk";
    if (!file_exists(menu + name)) break;
    add_menu_entry(name, "test", "test" + std::to_string(n));
  }
}

void c_angel_script::parse_menu_line(const AnsiString& line) {
  const c_menu_script entry = vsk::parse_menu_line(line);
  add_menu_entry(entry.file, entry.function, entry.caption);
}

void c_angel_script::add_menu_entry(const AnsiString& file, const AnsiString& function, const AnsiString& caption) {
  if (static_cast<int>(menu_.size()) >= max_script_menu_entries) return;
  auto entry = std::make_unique<c_menu_script>();
  entry->file = file;
  entry->function = function;
  entry->caption = caption;
  menu_.push_back(std::move(entry));
}

void c_angel_script::run_menu_script(int index) {
  if (index < 0 || index >= static_cast<int>(menu_.size())) throw Exception("error");
  const c_menu_script& entry = *menu_[index];
  if (!is_runnable(entry)) return;
  // Each file builds in a module of its own, once: its entries keep working whatever other
  // files run, and a file that fails breaks only its own entries.
  const AnsiString module_name = entry.module.empty() ? AnsiString("menu/" + entry.file) : entry.module;
  c_module* module = find_module(module_name);
  if (!module || !module->find_section(entry.file)) {
    // Read before the module is made: a file that cannot be read adds nothing.
    const AnsiString text = read_menu_script(script_folder() + "menu/" + entry.file, entry.file);
    module = get_module(module_name);
    add_section(module, entry.file, text);
    module->built = 0;
  }
  run(module_name, "void " + entry.function + "()");
}

std::optional<std::string> c_angel_script::read_start_script(const AnsiString& path, const AnsiString& name) {
  bool cut = false;
  std::optional<std::string> bytes = read_start_file(
      path, "the start-up script is skipped and the file is left as it is", script_byte_limit, &cut);
  if (cut) print(cut_script_line(name));
  return bytes;
}

AnsiString c_angel_script::read_menu_script(const AnsiString& path, const AnsiString& name) {
  bool cut = false;
  const std::string bytes = read_file_head(path, script_byte_limit, &cut);
  if (cut) print(cut_script_line(name));
  return script_text_of(bytes);
}

bool c_angel_script::escape_held() { return is_key_down_now(VK_ESCAPE); }

void c_angel_script::stop_running(const AnsiString& why) {
  asIScriptContext* ctx = asGetActiveContext();
  if (!ctx || stopping()) return;
  note_stop_place(ctx);
  stop_by_host_ = why;
  ctx->Abort();
}

bool c_angel_script::stop_for_end_request(int signo) {
  // A check stops at its next look at the request; a build cannot stop, but ends.
  if (building_) return true;
  if (!context_) return false;
  switch (context_->GetState()) {
    case asEXECUTION_ACTIVE: return true;
    case asEXECUTION_SUSPENDED: end_waiting_script(stopped_by_signal_line(signo)); return false;
    default: return false;
  }
}

void c_angel_script::line_callback(asIScriptContext* ctx, void* param) {
  auto* self = static_cast<c_angel_script*>(param);
  // A stopped script stops again in every stretch it reaches: a nested call (a sort's comparator,
  // find's opEquals, a constructor the array add-on calls) ends only its own stretch, and the
  // loop around it would go on.
  if (self->stopping()) {
    ctx->Abort();
    return;
  }
  ++self->lines_run_;
  if (self->line_budget != 0 && self->lines_run_ > self->line_budget) {
    self->stop_by_budget_ = true;
    ctx->Abort();
    return;
  }
  // The handler only noted the signal: this is the main thread's first chance to see it.
  if (const int signo = pending_end_signal()) {
    self->stop_by_signal_ = signo;
    ctx->Abort();
    return;
  }
  if (ctx->GetCallstackSize() + call_depth_margin >= max_script_call_depth) {
    self->note_stop_place(ctx);
    self->stop_by_depth_ = true;
    ctx->Abort();
    return;
  }
  // An object allocated past a limit cannot be refused where the engine allocates it, and a
  // refusal in a nested call ends only that call.
  if (script_hold_passed() || script_memory_refused()) {
    self->note_stop_place(ctx);
    self->stop_by_limit_ = true;
    ctx->Abort();
    return;
  }
  const uint32_t now = timeGetTime();
  if (self->ending_ && now - self->end_began_ >= end_of_program_ms) {
    self->stop_by_budget_ = true;
    ctx->Abort();
    return;
  }
  if (self->lines_run_ % escape_poll_lines != 0 && now - self->escape_asked_ < escape_poll_ms) return;
  self->escape_asked_ = now;
  if (self->escape_held()) {
    self->stop_by_escape_ = true;
    ctx->Abort();
  } else if (display_lost()) {
    self->stop_by_display_ = true;
    ctx->Abort();
  }
}

asIScriptContext* c_angel_script::request_context(asIScriptEngine* engine, void* param) {
  auto* self = static_cast<c_angel_script*>(param);
  // The engine asks when the running context cannot take a nested call: it unwinds after an
  // exception and a destructor must run, which gets one context, not a chain of them (each would
  // hold a stack of handles); or its call stack is full, which the line callback keeps from
  // happening. Either way the context given stops at its first statement once the run is stopped.
  asIScriptContext* running = asGetActiveContext();
  if (running && !self->stopping() && (running->GetState() == asEXECUTION_ACTIVE || self->lent_contexts_ > 0)) {
    self->note_stop_place(running);
    self->stop_by_depth_ = true;
  }
  asIScriptContext* ctx = nullptr;
  if (!self->spare_contexts_.empty()) {
    ctx = self->spare_contexts_.back();
    self->spare_contexts_.pop_back();
  } else if ((ctx = engine->CreateContext())) {
    ctx->SetLineCallback(asFUNCTION(line_callback), self, asCALL_CDECL);
  }
  if (ctx) ++self->lent_contexts_;
  return ctx;
}

void c_angel_script::return_context(asIScriptEngine*, asIScriptContext* ctx, void* param) {
  auto* self = static_cast<c_angel_script*>(param);
  --self->lent_contexts_;
  ctx->Unprepare();
  self->spare_contexts_.push_back(ctx);
}

AnsiString c_angel_script::message_line(const char* kind, const AnsiString& section, int row, int column,
                                        const AnsiString& text) {
  if (section == console_section && row == 1 && column > console_wrapper_length) column -= console_wrapper_length;
  AnsiString line = "[";
  line += kind;
  line += "] ";
  line += section;
  line += '(';
  line += std::to_string(row);
  line += ", ";
  line += std::to_string(column);
  line += "): ";
  line += text;
  return line;
}

void c_angel_script::message_callback(const asSMessageInfo* msg, void* param) {
  auto* self = static_cast<c_angel_script*>(param);
  const char* kind = msg->type == asMSGTYPE_WARNING ? "警告 " : msg->type == asMSGTYPE_INFORMATION ? "INFO" : "エラー ";
  AnsiString line =
      message_line(kind, msg->section ? msg->section : "", msg->row, msg->col, msg->message ? msg->message : "");
  if (self->build_messages_) self->build_messages_->push_back(std::move(line));
  else self->print(line);
}

}  // namespace paint::vsk
