// Scripts calling the API on a real picture and view with whatever arguments: handles that name
// nothing or what is gone, NaN, +-1e308, sizes and indexes at their limits, and texts of any
// length up to the scripts' memory budget. Every call answers or does nothing: no crash, no leak,
// and no paint or line bracket left open when the run is over.
//
// The bytes choose calls from a table and their arguments from tables of hostile values; a text
// is a short piece (ASCII, a character of two, three or four bytes, a stray byte, a line break)
// doubled inside the script as often as a byte says, up to past the budget, then lengthened by a
// few bytes, so that lengths fall on both sides of every power of two and of the lengths at which
// the program cuts what it shows. The program runs once per process with one picture and its
// view, started as the real program is (offscreen).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <angelscript.h>

#include "app/app.h"
#include "app/startup.h"
#include "document/pic.h"
#include "own_data_root.h"
#include "platform/gui/application.h"
#include "platform/gui/dialogs/dialogs.h"
#include "platform/gui/dialogs/message_box.h"
#include "platform/gui/forms.h"
#include "platform/gui/menus.h"
#include "script/angel_script.h"
#include "platform/debug_output.h"
#include "platform/gui/stdctrls.h"
#include "script/script_form.h"
#include "script/script_host.h"
#include "script/script_world.h"
#include "view/canvas_view.h"
#include "view/doc_view.h"

namespace {

struct world {
  world() {
    fuzzing::own_data_root("script_api_fuzz");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    app = std::make_unique<TApplication>(argc, argv);
    message_box_hook.install([](const AnsiString&, const AnsiString&, UINT) { return 1; });
    file_dialog_hook.install([](file_dialog_request&) { return false; });
    modal_dialog_hook.install([](TCustomForm&) { return 2; });
    popup_menu_hook.install([](TPopupMenu&, int, int) -> TMenuItem* { return nullptr; });
    // qv_dputs writes to standard error, which is the fuzzer's log.
    debug_output_hook.install([](const char*) {});
    form = std::make_unique<TMainForm>(nullptr);
    pic = paint::get_app()->new_picture(64, 48, 72, "");
    doc = paint::get_active_view();
    view = doc->view;
  }
  int argc = 1;
  char name[16] = "script_api_fuzz";
  char* argv[2] = {name, nullptr};
  std::unique_ptr<TApplication> app;
  std::unique_ptr<TMainForm> form;
  paint::Pic* pic = nullptr;
  paint::c_view* doc = nullptr;
  paint::CanvasView* view = nullptr;
};

// Arguments: numbers first, then handle expressions.
const char* const numbers[] = {"0", "1", "-1", "0.5", "2", "63", "64", "200", "-200", "30000", "2147483647",
                               "-2147483648", "1e308", "-1e308", "(0.0/0.0)", "(1e308*10)", "1.5e-300", "256",
                               "255", "29999", "30001", "65535", "4096", "1024"};
const char* const handles[] = {"i", "c", "l", "old_i", "old_c", "old_l", "bad_i", "bad_c", "bad_l"};
// Picture sides and margins at and around the limit of 1..30000.
const char* const sides[] = {"0", "1", "2", "-1", "64", "29999", "30000", "30001", "(30000 - get_width(i))",
                             "(30000 - get_height(i))", "(30001 - get_width(i))"};
// Layer indexes at and around the picture's count.
const char* const indexes[] = {"0", "-1", "get_layer_count(i)", "get_layer_count(i) - 1", "get_layer_count(i) + 1",
                               "2147483647"};
// The pieces texts are made of, as escapes of a script's string: one ASCII byte, a space, a
// character of 2, 3 and 4 bytes, a byte that starts no character, a line break, an empty text.
const char* const pieces[] = {"x", " ", "\\xC3\\xA9", "\\xE4\\xBF\\x9D", "\\xF0\\x9F\\x98\\x80", "\\xFF", "\\n", ""};

// Calls: each %n is a number, each %i image, %c canvas, %l layer, %p a point, %s a text, %w a
// picture side, %k a layer index.
const char* const calls[] = {
    "draw_line(%c, %n, %n, %n, %n);",
    "draw_line_prs(%c, %p, %n, %p, %n);",
    "begin_draw_line_(%c);",
    "draw_line_prs_(%c, %p, %n, %p, %n);",
    "end_draw_line_(%c);",
    "draw_rect(%c, %n, %n, %n, %n);",
    "fill_rect(%c, %n, %n, %n, %n);",
    "select_rect(%c, %n, %n, %n, %n);",
    "draw_ellipse(%c, %n, %n, %n, %n);",
    "fill_ellipse(%c, %n, %n, %n, %n);",
    "select_ellipse(%c, %n, %n, %n, %n);",
    "set_scale(%c, %n);",
    "set_rotate(%c, %n);",
    "set_origin(%c, %p);",
    "add_koma_guide_line(%c, %n, %n, %n, %n);",
    "x += get_width(%c) + get_height(%c) + get_scale(%c) + get_rotate(%c);",
    "x += get_width(%i) + get_height(%i) + get_layer_count(%i);",
    "l = get_layer(%i, int(%n));",
    "l = get_active_layer(%i);",
    "set_active_layer(%i, %l);",
    "set_opacity(%l, int(%n));",
    "set_visible(%l, %n > 0);",
    "set_name(%l, 'n');",
    "x += get_opacity(%l) + get_level(%l) + get_id(%l);",
    "set_name(%i, '../x');",
    "x += get_color(%i, int(%n), int(%n)).r;",
    "add_size(%i, int(%n) % 40, int(%n) % 40, int(%n) % 40, int(%n) % 40);",
    "set_select_color(int(%n), int(%n), int(%n));",
    "set_brush_dparam(int(%n), %n);",
    "x += get_brush_dparam(int(%n));",
    "set_brush_size(%n);",
    "qv_cmd(QV_UNDO);",
    "qv_cmd(QV_REDO);",
    "qv_cmd(QV_NEW_LAYER);",
    "qv_cmd(QV_DELETE_LAYER);",
    "qv_cmd(QV_SELECT_ALL);",
    "qv_cmd(QV_DESELECT);",
    "qv_cmd(int(%n));",
    "i = open_image('/nonexistent/x.psd', int(%n));",
    "i = new_image(int(%n) % 100, int(%n) % 100, 72);",
    "read_mouse_input(%c);",
    "x += get_mouse_point(%c).x + get_mouse_input_status(%c);",
    "int[] a; a[int(%n)] = 1;",
    "set_name(%l, %s);",
    "set_name(%i, %s);",
    "x += get_name(%l).length() + get_name(%i).length();",
    "puts(%s);",
    "puts(%s, %n);",
    "qv_dputs(%s);",
    "message_box_ok(%s);",
    "set_window_title(%s);",
    "read_mouse_input(%c, %s);",
    "i = open_image(%s);",
    "i = open_image(%s, int(%n));",
    "i = new_image(%w, int(%n) % 100, 72);",
    "i = new_image(int(%n) % 100, %w, 72);",
    // One side at a time at its limit, and back: a picture of 30000 x 30000 takes gigabytes.
    "{ qv_image h = %i; int m = %w; if (add_size(h, m, 0, 0, 0)) add_size(h, -m, 0, 0, 0); }",
    "{ qv_image h = %i; int m = %w; if (add_size(h, 0, m, 0, 0)) add_size(h, 0, -m, 0, 0); }",
    "l = get_layer(%i, %k); set_opacity(l, 255); set_visible(l, false);",
};

std::string script_from(const uint8_t* data, size_t size) {
  std::string text =
      "qv_image i = get_active_image(); qv_canvas c = get_active_canvas(); qv_layer l = get_active_layer(i);"
      "qv_image old_i = old_image(); qv_canvas old_c = old_canvas(); qv_layer old_l = old_layer();"
      "qv_image bad_i = bad_image(); qv_canvas bad_c = bad_canvas(); qv_layer bad_l = bad_layer();"
      "double x = 0;\n";
  size_t at = 0;
  auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
  bool made_a_large_text = false;
  while (at < size) {
    const char* call = calls[next() % std::size(calls)];
    for (const char* p = call; *p; ++p) {
      if (*p != '%') {
        text += *p;
        continue;
      }
      switch (*++p) {
        case 'n':
          text += numbers[next() % std::size(numbers)];
          break;
        case 'i':
          text += handles[(next() % 3) * 3];
          break;
        case 'c':
          text += handles[(next() % 3) * 3 + 1];
          break;
        case 'l':
          text += handles[(next() % 3) * 3 + 2];
          break;
        case 'p': {
          text += "pt(";
          text += numbers[next() % std::size(numbers)];
          text += ", ";
          text += numbers[next() % std::size(numbers)];
          text += ")";
          break;
        }
        case 's': {
          // The piece, then the doublings, then up to 255 more bytes of "y". Three bytes in four
          // double 0 to 15 times (up to 128 KiB, past the lengths at which texts are cut); the
          // rest 16 to 31 times, to megabytes and past what the budget lets a script hand on.
          // One text of a run may pass 1 MiB: each costs a second or more of the run under the
          // sanitizers, and a run of many would pass the fuzzer's time limit.
          text += "made(\"";
          text += pieces[next() % std::size(pieces)];
          text += "\", ";
          const uint8_t byte = next();
          int doublings = byte < 192 ? byte % 16 : 16 + byte % 16;
          if (doublings > 18 && made_a_large_text) doublings = 18;
          made_a_large_text = made_a_large_text || doublings > 18;
          text += std::to_string(doublings);
          text += ", ";
          text += std::to_string(next());
          text += ")";
          break;
        }
        case 'w':
          text += sides[next() % std::size(sides)];
          break;
        case 'k':
          text += indexes[next() % std::size(indexes)];
          break;
      }
    }
    text += '\n';
  }
  return "qv_point pt(double x, double y) { qv_point p; p.x = x; p.y = y; return p; }\n"
         "string made(const string &in piece, int doublings, int more) {\n"
         "  string s = piece; for (int k = 0; k < doublings; ++k) s += s;\n"
         "  for (int k = 0; k < more; ++k) s += 'y'; return s; }\n"
         "void main() {\n" +
         text + "}\n";
}

paint::vsk::qv_image g_old_image{-1}, g_bad_image{1 << 30};
paint::vsk::qv_canvas g_old_canvas{-1}, g_bad_canvas{-7};
paint::vsk::qv_layer g_old_layer{-1}, g_bad_layer{1 << 30};
paint::vsk::qv_image old_image() { return g_old_image; }
paint::vsk::qv_canvas old_canvas() { return g_old_canvas; }
paint::vsk::qv_layer old_layer() { return g_old_layer; }
paint::vsk::qv_image bad_image() { return g_bad_image; }
paint::vsk::qv_canvas bad_canvas() { return g_bad_canvas; }
paint::vsk::qv_layer bad_layer() { return g_bad_layer; }

world* g_world = nullptr;

world& the_world() {
  static world* w = [] {
    auto* made = new world;
    g_world = made;
    // The program shuts down before the window system's own globals go.
    std::atexit([] { delete g_world; });
    using namespace AngelScript;
    paint::vsk::q_angel_script* host = paint::vsk::script_host;
    host->register_function("qv_image old_image()", asFUNCTION(old_image));
    host->register_function("qv_canvas old_canvas()", asFUNCTION(old_canvas));
    host->register_function("qv_layer old_layer()", asFUNCTION(old_layer));
    host->register_function("qv_image bad_image()", asFUNCTION(bad_image));
    host->register_function("qv_canvas bad_canvas()", asFUNCTION(bad_canvas));
    host->register_function("qv_layer bad_layer()", asFUNCTION(bad_layer));
    host->line_budget = 5000;
    // Handles of a picture, view and layer that are gone: a second picture closed at once.
    paint::c_paint_app* app = paint::get_app();
    paint::Pic* gone = app->new_picture(16, 16, 72, "");
    paint::c_view* gone_view = paint::get_active_view();
    g_old_image = {paint::vsk::image_handle_of(gone)};
    g_old_canvas = {paint::vsk::canvas_handle_of(gone_view->view)};
    g_old_layer = {paint::vsk::layer_handle_of(gone->GetCurrentCLayer())};
    app->close_view(gone_view);
    bool done = true;
    app->idle(done);
    app->set_active_view(app->views.back());
    // What the window system loads once (the console and its fonts) is loaded before any input.
    paint::vsk::c_angel_script::c_module* warm = host->get_module("warm");
    host->add_section(warm, "warm.vsk", "void main() { draw_line(get_active_canvas(), 1, 1, 5, 5); int[] a; a[3] = 1; }");
    host->run("warm", "void main()");
    while (!made->pic->undo_stack.empty() && made->pic->Undo() != 0) {
    }
    return made;
  }();
  return *w;
}

}  // namespace

// Fontconfig keeps the caches it fills when the console first lays out text for the life of the
// process; the window tests list the window system's own libraries the same way.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  world& w = the_world();
  if (size > 400) return 0;
  paint::vsk::q_angel_script* host = paint::vsk::script_host;
  static int run_number = 0;
  const std::string name = "fuzz" + std::to_string(run_number++);
  paint::vsk::c_angel_script::c_module* module = host->get_module(name);
  host->add_section(module, "fuzz.vsk", script_from(data, size));
  host->run(name, "void main()");
  // A script that waits for a click gets it, then Escape, until it is over.
  for (int i = 0; i < 64 && host->busy(); ++i) {
    if (i % 2 == 0) {
      w.view->MouseDown(0, 0, 5, 5);
      w.view->MouseUp(0, 0, 5, 5);
    } else {
      w.view->KeyDown(27);
    }
    if (host->busy() && !w.view->pick_pending) host->resume();
  }
  if (host->busy() || paint::vsk::script_paint_open() || w.pic->paint_kind != 0) __builtin_trap();
  host->discard_module(name);
  // Back to the one picture and view, everything undone, so nothing grows from input to input.
  paint::c_paint_app* app = paint::get_app();
  for (int i = app->views.size() - 1; i >= 0; --i)
    if (app->views[i] != w.doc) app->close_view(app->views[i]);
  bool done = true;
  app->idle(done);
  app->set_active_view(w.doc);
  while (!w.pic->undo_stack.empty() && w.pic->Undo() != 0) {
  }
  w.pic->ClearRedo();
  // Names and the title a script gave are the picture's and the window's own: put back too.
  w.pic->file_name.clear();
  w.form->SetCaption("");
  if (paint::vsk::TScriptForm* console = host->console(false)) console->output_memo->Lines()->Clear();
  return 0;
}
