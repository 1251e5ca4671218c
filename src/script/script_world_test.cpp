// The script functions on a real picture and view: lines and their bracket, rectangles and
// ellipses, handles that outlive what they named, the guarded setters, and the script that waits
// for a click.

#include <angelscript.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/color_mgr.h"
#include "app/quorvalin_form.h"
#include "app/qv_pages.h"
#include "app/startup.h"
#include "app/ui_mgr.h"
#include "brush/engine/brush_engine.h"
#include "document/layer.h"
#include "document/pic.h"
#include "foundation/config_globals.h"
#include "platform/gui/dialogs/dialogs.h"
#include "platform/gui/dialogs/message_box.h"
#include "platform/gui/stdctrls.h"
#include "script/script_form.h"
#include "script/script_hold.h"
#include "script/script_host.h"
#include "script/script_world.h"
#include "test_support.h"
#include "view/canvas_view.h"
#include "view/doc_view.h"

using namespace paint;
using namespace paint::vsk;
using namespace AngelScript;

namespace {

std::vector<double> g_noted;
void note(double x) { g_noted.push_back(x); }
void note_point(qv_point p) {
  g_noted.push_back(p.x);
  g_noted.push_back(p.y);
}
void note_rgb(qv_rgb c) {
  g_noted.push_back(c.r);
  g_noted.push_back(c.g);
  g_noted.push_back(c.b);
}

// Texts of megabytes compared without printing them: their lengths and ends when they differ.
::testing::AssertionResult same_text(const std::string& got, const std::string& expected) {
  if (got == expected) return ::testing::AssertionSuccess();
  auto ends = [](const std::string& t) {
    return std::to_string(t.size()) + " bytes \"" + t.substr(0, 40) + "\" ... \"" + t.substr(t.size() - std::min<size_t>(t.size(), 40)) + "\"";
  };
  return ::testing::AssertionFailure() << "got " << ends(got) << ", expected " << ends(expected);
}

// The first block of code in the scripting reference: the script it shows first.
std::string reference_example() {
  std::ifstream in(QV_SCRIPTING_DOC);
  std::string line, code;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line.rfind("```", 0) == 0) {
      if (inside) break;
      inside = true;
    } else if (inside) {
      code += line + "\n";
    }
  }
  return code;
}

// A string of 16 MiB: "x" doubled 24 times, as the memory budget lets a script make it.
const std::string sixteen_mib = "string s = 'x'; for (int i = 0; i < 24; ++i) s += s;\n";

// Handles of objects that are gone, handed to scripts by the test.
qv_image g_old_image{-1};
qv_canvas g_old_canvas{-1};
qv_image old_image() { return g_old_image; }
qv_canvas old_canvas() { return g_old_canvas; }

struct segment {
  Pos2d p[4];
  double q[3];
  int command;
};

// A 200 x 200 white picture in a 200 x 200 view centred on it at zoom 1, so a client point is the
// same picture point; the script host with a few recording functions.
class ScriptWorld : public ::testing::Test {
 protected:
  ScriptWorld() {
    g_noted.clear();
    g_shape_pressure = 50;
    g_shape_opacity = 256;
    form = std::make_unique<TMainForm>(nullptr);
    app = get_app();
    // Black ink whatever an earlier test left in the settings.
    get_color_mgr()->SetColor(0);
    pic = app->new_picture(200, 200, 72, "");
    doc = get_active_view();
    view = doc->view;
    view->Resize(200, 200);
    view->SetView(100, 100, 1, 0);
    script_host->register_function("void note(double)", asFUNCTION(note));
    script_host->register_function("void note_point(qv_point)", asFUNCTION(note_point));
    script_host->register_function("void note_rgb(qv_rgb)", asFUNCTION(note_rgb));
    script_host->register_function("qv_image old_image()", asFUNCTION(old_image));
    script_host->register_function("qv_canvas old_canvas()", asFUNCTION(old_canvas));
  }
  ~ScriptWorld() override {
    for (int i = 0; i < app->pictures.size(); ++i) app->pictures[i]->prompt_on_close = 0;
    form.reset();
    g_shape_pressure = saved_pressure;
    g_shape_opacity = saved_opacity;
  }

  // Runs the body as the console does; the console's output lines.
  std::vector<std::string> run(const std::string& body) {
    TScriptForm* form = script_host->console(true);
    form->flush_output();
    form->output_memo->Lines()->Clear();
    form->script_memo->SetText(body);
    form->RunClick();
    form->flush_output();
    std::vector<std::string> lines;
    for (int i = 0; i < form->output_memo->Lines()->Count(); ++i) {
      const std::string line = form->output_memo->Lines()->Strings(i);
      if (line.rfind("[INFO]", 0) != 0) lines.push_back(line);
    }
    return lines;
  }
  // The composite's red, green and blue at a pixel.
  std::vector<int> rgb(int x, int y) {
    unsigned char c[3];
    pic->GetCompositeColor(x, y, c);
    return {c[0], c[1], c[2]};
  }
  std::string composite_bytes() {
    std::string bytes;
    for (int y = 0; y < pic->height; ++y)
      for (int x = 0; x < pic->width; ++x) {
        unsigned char c[3];
        pic->GetCompositeColor(x, y, c);
        bytes.append(reinterpret_cast<const char*>(c), 3);
      }
    return bytes;
  }
  // Idle passes until the views have composed what edits and undo left stale.
  void settle() {
    for (int i = 0; i < 50; ++i) {
      bool done = true;
      app->idle(done);
      if (done) break;
    }
  }
  int steps() const { return static_cast<int>(pic->undo_stack.size()); }
  // The picture has the steps and pixels it had, and saves as a PSD file.
  void expect_as_it_was_and_saved(int steps_then, const std::string& picture_then, const std::string& name) {
    EXPECT_EQ(steps(), steps_then);
    EXPECT_TRUE(composite_bytes() == picture_then);
    const std::string file = qvtest::data_root() + "/" + name;
    ASSERT_TRUE(app->save_file(pic, file));
    EXPECT_EQ(qvtest::read_file(file).substr(0, 4), "8BPS");
    std::filesystem::remove(file);
  }

  int saved_pressure = g_shape_pressure, saved_opacity = g_shape_opacity;
  std::vector<std::string> boxes;
  hook_scope<decltype(message_box_hook)> box{message_box_hook, [this](const AnsiString& text, const AnsiString&, UINT) {
                                                boxes.push_back(text);
                                                return 1;
                                              }};
  std::unique_ptr<TMainForm> form;
  c_paint_app* app = nullptr;
  Pic* pic = nullptr;
  c_view* doc = nullptr;
  CanvasView* view = nullptr;
  const std::vector<int> white{255, 255, 255};
};

TEST_F(ScriptWorld, ALineIsOneStepUnderTheScriptCommandAtFullPressure) {
  std::vector<segment> seen;
  hook_scope<decltype(script_line_segment)> spy(
      script_line_segment, [&](BrushEngine* e, Pos2d p0, Pos2d p1, Pos2d p2, Pos2d p3, double q0, double q1, double q2) {
        seen.push_back({{p0, p1, p2, p3}, {q0, q1, q2}, pic->current_command});
        e->DrawBezierSplit(p0, p1, p2, p3, q0, q1, q2);
      });
  const int before = steps();
  EXPECT_EQ(run("qv_canvas c = get_active_canvas(); draw_line(c, 10, 10, 190, 10);"), std::vector<std::string>{});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].p[0].x, 10);
  EXPECT_EQ(seen[0].p[1].x, 10);
  EXPECT_EQ(seen[0].p[2].x, 190);
  EXPECT_EQ(seen[0].p[3].y, 10);
  EXPECT_EQ(seen[0].q[0], 4096);
  EXPECT_EQ(seen[0].q[1], 4096);
  EXPECT_EQ(seen[0].q[2], 4096);
  EXPECT_EQ(seen[0].command, 37104);
  EXPECT_EQ(pic->current_command, 0);
  EXPECT_EQ(pic->paint_kind, 0);
  EXPECT_EQ(steps(), before + 1);
  EXPECT_LT(rgb(100, 10)[0], 128);
  EXPECT_EQ(rgb(100, 100), white);

  // Pressures 0 and 1 taper from nothing to full.
  seen.clear();
  run("qv_point a; a.x = 20; a.y = 50; qv_point b; b.x = 180; b.y = 50;"
      "draw_line_prs(get_active_canvas(), a, 0, b, 1);");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].q[0], 0);
  EXPECT_EQ(seen[0].q[1], 2048);
  EXPECT_EQ(seen[0].q[2], 4096);
}

TEST_F(ScriptWorld, TheBracketMakesOneStepAndNeverStaysOpen) {
  const int before = steps();
  run("qv_canvas c = get_active_canvas(); qv_point a; a.x = 10; a.y = 20; qv_point b; b.x = 100; b.y = 20;"
      "begin_draw_line_(c); draw_line_prs_(c, a, 1, b, 1); a.y = 40; draw_line_prs_(c, b, 1, a, 1);"
      "b.y = 60; draw_line_prs_(c, a, 1, b, 1); end_draw_line_(c);");
  EXPECT_EQ(steps(), before + 1);
  EXPECT_LT(rgb(50, 20)[0], 128);
  EXPECT_EQ(pic->paint_kind, 0);

  // Segments and ends without a begin change nothing.
  const std::string picture = composite_bytes();
  run("qv_canvas c = get_active_canvas(); qv_point a; a.x = 10; a.y = 150; qv_point b; b.x = 190; b.y = 150;"
      "draw_line_prs_(c, a, 1, b, 1); end_draw_line_(c); end_draw_line_(c);");
  EXPECT_EQ(steps(), before + 1);
  EXPECT_TRUE(composite_bytes() == picture);

  // A bracket the script forgets to close is closed, and kept, when the run ends.
  run("qv_canvas c = get_active_canvas(); qv_point a; a.x = 10; a.y = 150; qv_point b; b.x = 190; b.y = 150;"
      "begin_draw_line_(c); draw_line_prs_(c, a, 1, b, 1);");
  EXPECT_FALSE(script_paint_open());
  EXPECT_EQ(pic->paint_kind, 0);
  EXPECT_EQ(steps(), before + 2);
  EXPECT_LT(rgb(100, 150)[0], 128);

  // A second begin ends the first: two steps.
  run("qv_canvas c = get_active_canvas(); qv_point a; a.x = 10; a.y = 170; qv_point b; b.x = 190; b.y = 170;"
      "begin_draw_line_(c); draw_line_prs_(c, a, 1, b, 1); begin_draw_line_(c); a.y = 180; b.y = 180;"
      "draw_line_prs_(c, a, 1, b, 1); end_draw_line_(c);");
  EXPECT_EQ(steps(), before + 4);
}

TEST_F(ScriptWorld, AFailureAfterALineKeepsItAndAFailureInABracketTakesItBack) {
  const int before = steps();
  const std::vector<std::string> lines =
      run("draw_line(get_active_canvas(), 10, 10, 190, 10);\nint[] a; a[5] = 1;");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("[エラー ] console.vsk(2, ", 0), 0u) << lines[0];
  EXPECT_EQ(steps(), before + 1);
  EXPECT_LT(rgb(100, 10)[0], 128);

  const std::string picture = composite_bytes();
  run("qv_canvas c = get_active_canvas(); qv_point a; a.x = 10; a.y = 100; qv_point b; b.x = 190; b.y = 100;"
      "begin_draw_line_(c); draw_line_prs_(c, a, 1, b, 1); a.y = 120; draw_line_prs_(c, b, 1, a, 1);\n"
      "int[] x; x[3] = 1; end_draw_line_(c);");
  settle();
  EXPECT_FALSE(script_paint_open());
  EXPECT_EQ(pic->paint_kind, 0);
  EXPECT_EQ(steps(), before + 1);
  EXPECT_EQ(pic->redo_stack.size(), 0);
  EXPECT_TRUE(composite_bytes() == picture);
}

TEST_F(ScriptWorld, RectanglesAreUprightOnScreenAndEllipsesIgnoreTheCornerOrder) {
  std::vector<segment> seen;
  hook_scope<decltype(script_shape_segment)> spy(
      script_shape_segment, [&](BrushEngine*, Pos2d p0, Pos2d p1, Pos2d p2, Pos2d p3, double q0, double q3) {
        seen.push_back({{p0, p1, p2, p3}, {q0, 0, q3}, 0});
      });
  const int before = steps();
  run("draw_rect(get_active_canvas(), 5, 5, 5, 50); draw_ellipse(get_active_canvas(), 5, 5, 50, 5);");
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(steps(), before);

  // Turned 45 degrees about the centre (100, 100): the picture corner (150, 110) shows at
  // (142.43, 71.72) in the window. The window rectangle's other two corners, (142.43, 100) and
  // (100, 71.72), map back to (130, 130) and (120, 80): a rectangle turned in the picture.
  view->SetView(100, 100, 1, 0.78539816339744828);
  run("draw_rect(get_active_canvas(), 100, 100, 150, 110);");
  ASSERT_EQ(seen.size(), 4u);
  const Pos2d corners[5] = {{150, 110}, {130, 130}, {100, 100}, {120, 80}, {150, 110}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(seen[i].p[0].x, corners[i].x, 1e-9);
    EXPECT_NEAR(seen[i].p[0].y, corners[i].y, 1e-9);
    EXPECT_NEAR(seen[i].p[3].x, corners[i + 1].x, 1e-9);
    EXPECT_NEAR(seen[i].p[3].y, corners[i + 1].y, 1e-9);
  }
  for (const segment& s : seen) {
    EXPECT_EQ(s.q[0], 2048);
    EXPECT_EQ(s.q[2], 2048);
  }
}

TEST_F(ScriptWorld, FillAndSelectTakeTheirOpacityAndAddToTheSelection) {
  run("fill_ellipse(get_active_canvas(), 40, 40, 160, 120);");
  const std::string first = composite_bytes();
  EXPECT_LT(rgb(100, 80)[0], 128);
  EXPECT_EQ(rgb(41, 41), white);
  EXPECT_EQ(rgb(100, 130), white);
  pic->Undo();
  settle();
  EXPECT_EQ(rgb(100, 80), white);
  run("fill_ellipse(get_active_canvas(), 160, 120, 40, 40);");
  EXPECT_TRUE(composite_bytes() == first);

  run("select_rect(get_active_canvas(), 10, 10, 50, 50); select_rect(get_active_canvas(), 100, 100, 150, 150);");
  EXPECT_TRUE(pic->has_selection);
  EXPECT_EQ(pic->SelectionLeft(), 10);
  EXPECT_EQ(pic->SelectionTop(), 10);
  // The box ends one past the last column and row the antialiased edge reaches.
  EXPECT_EQ(pic->SelectionRight(), 151);
  EXPECT_EQ(pic->SelectionBottom(), 151);
}

TEST_F(ScriptWorld, HandlesAndTheGuardedSetters) {
  qvtest::scratch_dir dir;
  qvtest::write_file(dir.file("bad.psd"), "8BPS this is not a picture");
  pending_form_key = -1;
  const std::vector<std::string> out = run(
      "qv_image i = get_active_image(); qv_layer l = get_layer(i, get_layer_count(i)); note(get_level(l));"
      "note_rgb(get_color(i, 200, 0)); note(get_brush_dparam(999)); note(get_width(i)); note(get_layer_count(i));"
      "qv_image bad = open_image('" + std::string(dir.file("bad.psd")) + "', 3); note(get_width(bad));"
      "set_name(i, '../x.psd'); set_name(i, '/tmp/x.psd'); set_name(i, 'a/b.psd'); note(get_name(i) == 'b.psd' ? 1 : 0);"
      "set_name(i, 'b.psd'); note(get_name(i) == 'b.psd' ? 1 : 0);"
      "qv_layer top = get_active_layer(i); set_opacity(top, 256); note(get_opacity(top));"
      "set_opacity(top, -4); note(get_opacity(top)); set_opacity(top, 77); note(get_opacity(top));"
      "qv_rgb c; c.r = 300; c.g = -1; c.b = 128; set_select_color(c); note_rgb(get_select_color());");
  EXPECT_EQ(g_noted, (std::vector<double>{-1, 255, 255, 255, 5.0, 200, 1, 0, 0, 1, 255, 0, 77, 255, 0, 128}));
  ASSERT_EQ(out.size(), 1u);  // the damaged file's line
  EXPECT_NE(out[0].find("open_image"), std::string::npos) << out[0];
  EXPECT_EQ(pending_form_key, -1);
  EXPECT_EQ(pic->file_name, "b.psd");
  // A key outside 0..9999 is not taken at all.
  run("open_image('" + std::string(dir.file("missing.psd")) + "', 10000);");
  EXPECT_EQ(pending_form_key, -1);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ScriptWorld, ALayerOutOfItsPictureAndAClosedPictureNameNothing) {
  g_noted.clear();
  run("qv_image i = get_active_image(); qv_cmd(QV_NEW_LAYER); note(get_layer_count(i));"
      "qv_layer l = get_active_layer(i); set_opacity(l, 100); note(get_opacity(l)); qv_cmd(QV_UNDO);"
      "note(get_opacity(l)); qv_cmd(QV_UNDO); note(get_layer_count(i)); set_opacity(l, 10); note(get_opacity(l));"
      "set_visible(l, false); note(get_visible(l) ? 1 : 0); note(get_id(l));");
  EXPECT_EQ(g_noted, (std::vector<double>{2, 100, 255, 1, 0, 0, -1}));
  const int steps_now = steps();
  EXPECT_EQ(pic->redo_stack.size(), 2);  // nothing new was pushed, so the redo steps stay
  EXPECT_EQ(steps(), steps_now);

  // The script-menu commands and ids outside the command range are refused: run, the first would
  // start a script-menu entry while this script runs (a console line, or an error box without one).
  EXPECT_EQ(run("qv_cmd(0x9100 - 0x8000); qv_cmd(0x91FF - 0x8000); qv_cmd(-1); qv_cmd(0x8000);"),
            std::vector<std::string>{});
  EXPECT_TRUE(boxes.empty());

  g_old_image = qv_image{image_handle_of(pic)};
  g_old_canvas = qv_canvas{canvas_handle_of(view)};
  g_noted.clear();
  run("note(get_width(old_image())); note(get_width(old_canvas()));");
  EXPECT_EQ(g_noted, (std::vector<double>{200, 200}));
  app->close_view(doc);
  bool done = false;
  app->idle(done);
  g_noted.clear();
  run("note(get_width(old_image())); note(get_width(old_canvas()));");
  EXPECT_EQ(g_noted, (std::vector<double>{0, 0}));
}

TEST_F(ScriptWorld, AScriptWaitsForTheClickOrEscAndEndsWithItsView) {
  const int handle = canvas_handle_of(view);
  ASSERT_GE(handle, 0);
  // At zoom 2 about (100, 100) the press at client (30, 40) is the picture point
  // (100 + (30 - 100) / 2, 100 + (40 - 100) / 2) = (65, 70); the release elsewhere does not count.
  view->SetView(100, 100, 2, 0);
  run("qv_canvas c = get_active_canvas(); read_mouse_input(c, 'click'); note(get_mouse_input_status(c));"
      "note_point(get_mouse_point(c));");
  EXPECT_TRUE(script_host->busy());
  EXPECT_EQ(view->pick_pending, 1);
  EXPECT_EQ(view->pick_text, "click");
  EXPECT_EQ(script_waiting_canvas, handle);
  view->MouseDown(0, 0, 30, 40);
  view->MouseUp(0, 0, 60, 70);
  EXPECT_FALSE(script_host->busy());
  EXPECT_EQ(g_noted, (std::vector<double>{1, 65, 70}));
  EXPECT_EQ(script_waiting_canvas, -1);

  g_noted.clear();
  run("qv_canvas c = get_active_canvas(); read_mouse_input(c); note(get_mouse_input_status(c));");
  view->KeyDown(27);
  EXPECT_EQ(g_noted, (std::vector<double>{0}));
  EXPECT_FALSE(script_host->busy());

  // The view closes while the script waits: the script ends with a line and the next one runs.
  g_noted.clear();
  run("qv_canvas c = get_active_canvas(); read_mouse_input(c); note(5);");
  EXPECT_TRUE(script_host->busy());
  app->close_view(doc);
  bool done = false;
  app->idle(done);
  EXPECT_FALSE(script_host->busy());
  EXPECT_TRUE(g_noted.empty());
  TScriptForm* form = script_host->console(false);
  ASSERT_NE(form, nullptr);
  form->flush_output();
  const int n = form->output_memo->Lines()->Count();
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(form->output_memo->Lines()->Strings(n - 1)),
            "[error] The view the script waited on was closed; the script was ended.");
  run("note(6);");
  EXPECT_EQ(g_noted, (std::vector<double>{6}));
}

TEST_F(ScriptWorld, TheShippedShapeScriptFillsACircleAtTheClick) {
  const AnsiString text =
      script_host->read_menu_script(qvtest::test_data("../../resources/script/menu/shapes.vsk"), "shapes.vsk");
  auto* module = script_host->get_module("shapes");
  script_host->add_section(module, "shapes.vsk", text);
  script_host->run("shapes", "void circle_at_click()");
  ASSERT_TRUE(script_host->busy());
  EXPECT_EQ(view->pick_text, "円の中心をクリック");
  view->MouseDown(0, 0, 60, 70);
  view->MouseUp(0, 0, 60, 70);
  EXPECT_FALSE(script_host->busy());
  settle();
  EXPECT_LT(rgb(60, 70)[0], 128);
  EXPECT_LT(rgb(60, 88)[0], 128);
  EXPECT_EQ(rgb(60, 95), white);
  EXPECT_EQ(rgb(85, 70), white);
}

TEST_F(ScriptWorld, TheOpenDialogAnswersANameAndOpensNothingAndTheTitleGoesToTheWindow) {
  std::vector<std::string> asked;
  std::string answer = "/tmp/chosen.psd";
  hook_scope<decltype(file_dialog_hook)> dialog(file_dialog_hook, [&](file_dialog_request& r) {
    asked.push_back(r.save ? "save" : "open");
    if (answer.empty()) return false;
    r.chosen = answer;
    return true;
  });
  const int pictures = app->pictures.size();
  run("note(get_open_file_name() == '/tmp/chosen.psd' ? 1 : 0); set_window_title('scripted');");
  answer.clear();
  run("note(get_open_file_name() == '' ? 1 : 0);");
  EXPECT_EQ(g_noted, (std::vector<double>{1, 1}));
  EXPECT_EQ(asked, (std::vector<std::string>{"open", "open"}));
  EXPECT_EQ(app->pictures.size(), pictures);
  ASSERT_NE(current_main_form(), nullptr);
  EXPECT_EQ(current_main_form()->Caption(), "scripted");
}

// The question before closing a changed picture, switched by a script: on, closing asks (the
// box's answer here, neither Yes nor No, cancels the close); off, the picture closes unasked.
TEST_F(ScriptWorld, ClosingAChangedPictureAsksUnlessAScriptSwitchedTheQuestionOff) {
  qvtest::language_scope english(1);
  const auto open = [this] {
    for (int i = 0; i < app->pictures.size(); ++i)
      if (app->pictures[i] == pic) return true;
    return false;
  };
  run("draw_line(get_active_canvas(), 10, 10, 190, 10);");
  ASSERT_FALSE(pic_is_saved(pic));
  EXPECT_EQ(run("set_confirm_save_changes(get_active_image(), true); qv_cmd(QV_CLOSE);"), std::vector<std::string>{});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].rfind("Save changes to \"", 0), 0u) << boxes[0];
  EXPECT_TRUE(open());
  EXPECT_EQ(run("set_confirm_save_changes(get_active_image(), false); qv_cmd(QV_CLOSE);"), std::vector<std::string>{});
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_FALSE(open());
}

// A script cannot wait for a click inside a call the engine makes: the engine would run the call on
// regardless, and the array add-on's next comparison then failed an assertion that ended the
// program. The script stops with a line; the view takes clicks as before.
TEST_F(ScriptWorld, AWaitForAClickInsideACallTheEngineMakesStopsTheScriptWithALine) {
  qvtest::language_scope english(1);
  const std::string menu = qvtest::data_root() + "/script/menu/";
  std::filesystem::create_directories(menu);
  qvtest::write_file(menu + "wait.vsk",
                     "class K { int v;\n"
                     "  int opCmp(const K &in o) const { read_mouse_input(get_active_canvas()); return 0; }\n"
                     "  bool opEquals(const K &in o) const { read_mouse_input(get_active_canvas()); return false; } }\n"
                     "class W { W() { read_mouse_input(get_active_canvas()); } }\n"
                     "void sorting() { array<K> a(3); a.sortAsc(); note(1); }\n"
                     "void finding() { array<K> a(3); K k; a.find(k); note(1); }\n"
                     "void making() { array<W> a(2); note(1); }\n");
  const char* const functions[] = {"sorting", "finding", "making"};
  const char* const places[] = {"wait.vsk(2, ", "wait.vsk(3, ", "wait.vsk(4, "};
  for (const char* f : functions) script_host->add_menu_entry("wait.vsk", f, f);
  const int first = static_cast<int>(script_host->menu_entries().size()) - 3;
  TScriptForm* form = script_host->console(true);
  for (int i = 0; i < 3; ++i) {
    form->output_memo->Lines()->Clear();
    script_host->run_menu_script(first + i);
    form->flush_output();
    ASSERT_EQ(form->output_memo->Lines()->Count(), 1) << functions[i];
    const std::string line = form->output_memo->Lines()->Strings(0);
    EXPECT_EQ(line.rfind(std::string("[エラー ] ") + places[i], 0), 0u) << line;
    EXPECT_NE(line.find("): read_mouse_input cannot wait for a click inside a call the engine makes (a sort's "
                        "comparison, a search, a constructor); the script was stopped"),
              std::string::npos)
        << line;
    EXPECT_FALSE(script_host->busy()) << functions[i];
    EXPECT_EQ(view->pick_pending, 0) << functions[i];
  }
  EXPECT_TRUE(g_noted.empty());
  std::filesystem::remove(menu + "wait.vsk");
}

// A million live objects of a script's class, from a Script menu entry and from the console, with
// the limit the program runs with: the script stops with a line, everything it made is freed, and
// the changed picture, untouched, saves.
TEST_F(ScriptWorld, AMillionLiveObjectsStopTheScriptWithALineAndTheChangedPictureSaves) {
  qvtest::language_scope english(1);
  const std::string menu = qvtest::data_root() + "/script/menu/";
  std::filesystem::create_directories(menu);
  qvtest::write_file(menu + "million.vsk",
                     "class N { N@ next; }\n"
                     "void go() { N@ h; for (int i = 0; i < 1000001; i++) { N x; @x.next = h; @h = x; } }\n");
  script_host->add_menu_entry("million.vsk", "go", "million");
  const int entry = static_cast<int>(script_host->menu_entries().size()) - 1;
  run("draw_line(get_active_canvas(), 10, 10, 190, 10);");
  const int changed = steps();
  const std::string picture = composite_bytes();
  const size_t held = script_held();
  const auto collected = [] {
    asUINT objects = 0;
    script_host->engine()->GetGCStatistics(&objects);
    return objects;
  };

  TScriptForm* form = script_host->console(true);
  form->output_memo->Lines()->Clear();
  script_host->run_menu_script(entry);
  form->flush_output();
  ASSERT_EQ(form->output_memo->Lines()->Count(), 1);
  EXPECT_EQ(form->output_memo->Lines()->Strings(0),
            "[エラー ] million.vsk(1, 14): the script's objects and handles would pass 250000; it was stopped");
  EXPECT_FALSE(script_host->busy());
  EXPECT_EQ(script_held(), held);
  EXPECT_EQ(collected(), 0u);

  // The console's text wraps in a function: the class follows it.
  EXPECT_EQ(run("N@ h; for (int i = 0; i < 1000001; i++) { N x; @x.next = h; @h = x; } }\n"
                "class N { N@ next; } void unused() {"),
            std::vector<std::string>{"[エラー ] console.vsk(2, 14): the script's objects and handles would pass 250000; "
                                     "it was stopped"});
  EXPECT_EQ(script_held(), held);
  EXPECT_EQ(collected(), 0u);

  expect_as_it_was_and_saved(changed, picture, "million.psd");
  std::filesystem::remove(menu + "million.vsk");
}

// A sort whose comparison appends to the array it sorts, from a Script menu entry and from the
// console, with a changed picture open: the script stops with a line at the append, in either
// language, the program goes on, and the picture, untouched, saves.
TEST_F(ScriptWorld, ASortWhoseComparisonLengthensItsArrayStopsWithALineAndTheChangedPictureSaves) {
  qvtest::language_scope english(1);
  const std::string menu = qvtest::data_root() + "/script/menu/";
  std::filesystem::create_directories(menu);
  const std::string declarations =
      "class N { int v; N(int x) { v = x; } }\n"
      "array<N@> a; array<array<int>@> spray; int calls = 0;\n"
      "bool less(const N@ &in x, const N@ &in y) {\n"
      "  if (++calls == 3) {\n"
      "    for (int i = 0; i < 200; i++) a.insertLast(N(1000 + i));\n"
      "    for (int k = 60; k < 140; k++) for (int r = 0; r < 4; r++) spray.insertLast(array<int>(k, 0x41414141));\n"
      "  }\n"
      "  return x.v < y.v;\n"
      "}\n";
  const std::string go = "void go() { calls = 0; a.resize(0); spray.resize(0); for (int i = 40; i > 0; i--) "
                         "a.insertLast(N(i)); a.sort(less); puts(\"length \" + a.length()); }\n";
  qvtest::write_file(menu + "sort.vsk", declarations + go);
  script_host->add_menu_entry("sort.vsk", "go", "sort");
  const int entry = static_cast<int>(script_host->menu_entries().size()) - 1;
  run("draw_line(get_active_canvas(), 10, 10, 190, 10);");
  const int changed = steps();
  const std::string picture = composite_bytes();
  const std::string stop = "an array cannot change its length or order while it is being sorted, searched or compared, "
                           "or while its elements are made, copied or destroyed; the script was stopped";

  TScriptForm* form = script_host->console(true);
  form->output_memo->Lines()->Clear();
  script_host->run_menu_script(entry);
  form->flush_output();
  ASSERT_EQ(form->output_memo->Lines()->Count(), 1);
  EXPECT_EQ(form->output_memo->Lines()->Strings(0), "[エラー ] sort.vsk(5, 35): " + stop);
  EXPECT_FALSE(script_host->busy());
  // The console's text wraps in a function: the declarations follow it. In Japanese this time.
  qvtest::language_scope japanese(0);
  EXPECT_EQ(run("go(); }\n" + declarations + go + "void unused() {"),
            std::vector<std::string>{"[エラー ] console.vsk(6, 35): 並べ替え・検索・比較の途中の配列と、"
                                     "要素の作成・コピー・破棄の途中の配列は、長さも順序も変えられないため、"
                                     "スクリプトを止めました"});
  EXPECT_FALSE(script_host->busy());

  expect_as_it_was_and_saved(changed, picture, "sorted.psd");
  std::filesystem::remove(menu + "sort.vsk");
}

// A script on which the engine itself fails while compiling (the system's engine asserts on this
// initialisation list) is one console line naming it, from the console and from a Script menu
// file alike; none of it runs, the picture and its undo stay as they were, and the next script
// compiles and runs.
TEST_F(ScriptWorld, AScriptTheEngineFailsOnIsALineAndThePictureAndItsUndoStayAsTheyWere) {
  qvtest::language_scope english(1);
  const std::string menu = qvtest::data_root() + "/script/menu/";
  std::filesystem::create_directories(menu);
  qvtest::write_file(menu + "bad.vsk", "void bad() { note(1); array<int> a = {0=0}; }");
  qvtest::write_file(menu + "good.vsk", "void good() { note(2); }");
  script_host->add_menu_entry("bad.vsk", "bad", "bad");
  script_host->add_menu_entry("good.vsk", "good", "good");
  const int bad = static_cast<int>(script_host->menu_entries().size()) - 2;

  // A changed picture: a line along row 10, one step more to undo.
  const int fresh = steps();
  run("draw_line(get_active_canvas(), 10, 10, 190, 10);");
  ASSERT_EQ(steps(), fresh + 1);
  EXPECT_NE(rgb(100, 10), white);
  const std::string picture = composite_bytes();

  // The console's text draws before the initialisation list: none of it runs.
  EXPECT_EQ(run("draw_line(get_active_canvas(), 10, 100, 190, 100);\narray<int> a = {0=0};"),
            std::vector<std::string>{"[error] console.vsk: the script engine failed while compiling this script "
                                     "(SIGABRT); it was not run."});
  EXPECT_EQ(rgb(100, 100), white);
  EXPECT_TRUE(composite_bytes() == picture);
  EXPECT_EQ(steps(), fresh + 1);
  EXPECT_EQ(pic->redo_stack.size(), 0u);

  // The Script menu's file: its line; the next entry runs.
  TScriptForm* form = script_host->console(true);
  TStrings* output = form->output_memo->Lines();
  output->Clear();
  script_host->run_menu_script(bad);
  form->flush_output();
  ASSERT_EQ(output->Count(), 1);
  EXPECT_EQ(output->Strings(0), "[error] bad.vsk: the script engine failed while compiling this script (SIGABRT); it "
                                "was not run.");
  script_host->run_menu_script(bad + 1);
  EXPECT_EQ(g_noted, std::vector<double>{2});
  {
    qvtest::language_scope japanese(0);
    EXPECT_EQ(run("array<int> a = {0=0};"),
              std::vector<std::string>{"[エラー ] console.vsk: スクリプト エンジンがこのスクリプトのコンパイル中に異常終了"
                                       "しました (SIGABRT)。スクリプトは実行していません。"});
  }

  // The next console script compiles and runs: it takes the line back.
  // (The console says the error lines before it are from earlier runs.)
  EXPECT_EQ(run("note(3); qv_cmd(QV_UNDO);"),
            std::vector<std::string>{"[ok] This run ended without an error; the error lines above are from earlier runs."});
  EXPECT_EQ(g_noted, (std::vector<double>{2, 3}));
  EXPECT_EQ(steps(), fresh);
  settle();
  EXPECT_EQ(rgb(100, 10), white);
  std::filesystem::remove(menu + "bad.vsk");
  std::filesystem::remove(menu + "good.vsk");
}

TEST_F(ScriptWorld, TheReferencesFirstScriptDrawsACircleAsOneStep) {
  const std::string example = reference_example();
  ASSERT_EQ(example, "qv_canvas c = get_active_canvas();\ndraw_ellipse(c, 40, 40, 160, 160);\n");
  const int before = steps();
  EXPECT_EQ(run(example), std::vector<std::string>{});
  settle();
  EXPECT_EQ(steps(), before + 1);
  // The outline through (100, 40), (40, 100), (100, 160) and (160, 100); the centre stays white.
  for (auto [x, y] : {std::pair{100, 40}, {40, 100}, {100, 160}, {160, 100}}) EXPECT_LT(rgb(x, y)[0], 128) << x << "," << y;
  EXPECT_EQ(rgb(100, 100), white);
  EXPECT_EQ(rgb(45, 45), white);
}

// A script's texts of 16 MiB go to the window system cut at 4,096 bytes, with the mark of the bytes
// left out: the window's title and the console's lines.
TEST_F(ScriptWorld, ASixteenMebibyteTitleAndConsoleLineAreShownCut) {
  qvtest::language_scope english(1);
  script_host->console(true)->Show();
  EXPECT_EQ(run(sixteen_mib + "set_window_title(s);"), std::vector<std::string>{});
  ASSERT_NE(current_main_form(), nullptr);
  EXPECT_TRUE(same_text(current_main_form()->window_widget()->windowTitle().toStdString(),
                        std::string(4096, 'x') + "… (cut: 16773120 bytes)"));

  // puts(s, 1.5) prints 16 MiB and "1.5": three bytes more left out.
  const std::vector<std::string> lines = run(sixteen_mib + "puts(s); puts(s, 1.5); puts('after');");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(same_text(lines[0], std::string(4096, 'x') + "… (cut: 16773120 bytes)"));
  EXPECT_TRUE(same_text(lines[1], std::string(4096, 'x') + "… (cut: 16773123 bytes)"));
  EXPECT_EQ(lines[2], "after");
  qvtest::language_scope japanese(0);
  EXPECT_EQ(run("string s = '保'; for (int i = 0; i < 12; ++i) s += s; puts(s);"),
            std::vector<std::string>{[] {
              // 4,096 copies of the three bytes of 保: the cut at 4,096 bytes falls inside the
              // 1,366th, which goes whole: 1,365 are shown, 8,193 bytes left out.
              std::string t;
              for (int i = 0; i < 1365; ++i) t += "保";
              return t + "…（以下 8193 バイト省略）";
            }()});
}

// The box a script opens is the real one, its text cut at 4,096 bytes.
TEST_F(ScriptWorld, ASixteenMebibyteBoxTextIsShownCut) {
  qvtest::language_scope english(1);
  hook_scope<decltype(message_box_hook)> real_box(message_box_hook, nullptr);
  std::string shown;
  QTimer::singleShot(0, qApp, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    // Without the places the box may break its lines at, which it puts into a word wider than itself.
    shown = box->text().remove(QChar(0x200B)).toStdString();
    box->buttons().front()->click();
  });
  EXPECT_EQ(run(sixteen_mib + "message_box_ok(s); puts('after');"), std::vector<std::string>{"after"});
  EXPECT_TRUE(same_text(shown, std::string(4096, 'x') + "… (cut: 16773120 bytes)"));
}

// A layer's name, a picture's name and a prompt of 16 MiB are kept whole and shown cut at 1,024
// bytes, each with its own mark: in the window's title and in the tab.
TEST_F(ScriptWorld, NamesAndPromptsOfSixteenMebibytesAreKeptWholeAndShownCut) {
  qvtest::language_scope english(1);
  run(sixteen_mib + "qv_image i = get_active_image(); set_name(i, 'p.psd'); set_name(get_active_layer(i), s);"
                    "read_mouse_input(get_active_canvas(), s);");
  ASSERT_TRUE(script_host->busy());
  EXPECT_EQ(pic->GetCurrentLayer()->name.size(), 16777216u);
  EXPECT_EQ(view->pick_text.size(), 16777216u);
  TQuorvalinForm* main = current_main_form();
  ASSERT_NE(main, nullptr);
  main->IdleRefresh();
  const std::string cut_name = std::string(1024, 'x') + "… (cut: 16776192 bytes)";
  EXPECT_TRUE(same_text(main->window_widget()->windowTitle().toStdString(),
                        "p.psd w=200 h=200 72dpi  (" + cut_name + ") - Quorvalin " + cut_name));
  view->KeyDown(27);
  EXPECT_FALSE(script_host->busy());

  run(sixteen_mib + "set_name(get_active_image(), s + '.psd');");
  EXPECT_EQ(pic->file_name.size(), 16777220u);
  ASSERT_NE(main->pages, nullptr);
  EXPECT_TRUE(same_text(tab_title(main->pages->active_tab),
                        std::string(1024, 'x') + "… (cut: 16776196 bytes) w=200 h=200 72dpi"));
}

// A layer named from a script with \u escapes shows the characters: in the picture and in the
// window's title (the engine's byte-by-byte reading made "\u540D" the byte 0x0D, shown as a box).
TEST_F(ScriptWorld, ALayerNamedWithUnicodeEscapesShowsTheCharacters) {
  EXPECT_EQ(run("qv_image i = get_active_image(); set_name(i, 'p.psd');"
                "set_name(get_active_layer(i), \"\\u540D\\u00E9\");"),
            std::vector<std::string>{});
  EXPECT_EQ(pic->GetCurrentLayer()->name, "\xE5\x90\x8D\xC3\xA9");  // 名é
  TQuorvalinForm* main = current_main_form();
  ASSERT_NE(main, nullptr);
  main->IdleRefresh();
  EXPECT_EQ(main->window_widget()->windowTitle().toStdString(), "p.psd w=200 h=200 72dpi  (名é) - Quorvalin");
}

}  // namespace
