// Key handling with key-command records on a fake clock, the key-command file, and a shortcut
// that reads the layer under the pointer.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <string>
#include <vector>

#include "app/app.h"
#include "app/app_view_test_support.h"
#include "app/color_mgr.h"
#include "app/key_cmd.h"
#include "app/brush_settings_text.h"
#include "app/key_cmd_lookup.h"
#include "app/key_file_test_support.h"
#include "commands/command_blocks.h"
#include "commands/command_dispatch.h"
#include "document/app_services.h"
#include "document/edits/pic_layer_ops.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/pic_test_fixture.h"
#include "document/pic.h"
#include "document/pic_view.h"
#include "document/tiles/pool_scope.h"
#include "document/undo/undo_data.h"
#include "foundation/config.h"
#include "foundation/key_state.h"
#include "foundation/stream.h"
#include "platform/clock.h"
#include "platform/data_root.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "platform/gui/desktop_services.h"
#include "platform/gui/dialogs/message_box.h"
#include "platform/gui/keyboard.h"
#include "platform/input_state.h"
#include "platform/virtual_keys.h"
#include "test_support.h"
#include "tools/rotation_centre.h"
#include "tools/tool_data.h"

namespace paint {
namespace {

// The box of a key-command file that is cut short or damaged: its path and the reason.
std::string read_error() { return "Cannot read \"" + key_cmd_file_path() + "\": the file is damaged or cut short."; }

class KeyCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    g_key_state = c_key_state();
    delete_file(key_cmd_file_path());
    app.create_key_tables();
    set_draw_color(0x000001);
    set_back_color(0xFFFFFF);
  }
  void TearDown() override {
    g_key_state = c_key_state();
    delete_file(key_cmd_file_path());
    delete_file(key_cmd_file_path() + ".bak");
  }
  // A temporary record on K (75) in table 0 that sets the drawing colour to 10, 20, 30.
  c_key_cmd2* temporary_colour_record() {
    c_key_cmd2* r = app.key_tables[0][75];
    r->enabled = r->temporary = r->apply_color = true;
    r->color[0] = 10;
    r->color[1] = 20;
    r->color[2] = 30;
    return r;
  }
  void tap(int key, uint32_t held_ms = 20) {
    app.key_down(key, 0);
    clock.advance(held_ms);
    app.key_up(key, 0);
  }

  fake_clock clock{100000};
  qvtest::language_scope english{1};
  std::vector<std::string> boxes;
  hook_scope<decltype(message_box_hook)> box{message_box_hook, [this](const AnsiString& text, const AnsiString&, UINT) {
                                                boxes.push_back(text);
                                                return 1;
                                              }};
  std::vector<AnsiString> applied_brush;
  hook_scope<decltype(get_brush_settings_text)> brush_get{get_brush_settings_text, [] { return AnsiString("b.size=5"); }};
  hook_scope<decltype(apply_brush_settings_text)> brush_apply{
      apply_brush_settings_text, [this](const AnsiString& t) { applied_brush.push_back(t); }};
  c_paint_app app;
  c_tool_data tools;
  ColorMgr colors;
};

TEST_F(KeyCommands, ModifierKeysNeverPressARecord) {
  for (int key : {16, 17, 18, 32}) {
    c_key_cmd2* r = app.key_tables[0][key];
    r->enabled = r->apply_color = true;
    r->color[0] = 99;
  }
  const int shift_of[] = {1, 4, 2, 0};
  int i = 0;
  for (int key : {16, 17, 18, 32}) {
    app.key_down(key, shift_of[i++]);
    EXPECT_EQ(app.key_press.active, nullptr) << key;
    EXPECT_FALSE(app.key_press.key_down) << key;
    app.key_up(key, 0);
  }
  EXPECT_EQ(get_draw_color(), 0x000001u);
}

// Ctrl+Shift+S: the keys went down in the document window, the save dialog took the keyboard and
// their releases never came. When the window is activated again, the keyboard says nothing is
// held, and the application lets the keys go at once: the next drag is no Shift drag.
TEST_F(KeyCommands, KeysLetGoWhileADialogHadTheKeyboardAreReleasedWhenTheWindowIsBack) {
  desktop_services()->keyboard().clear();
  QWidget window;  // a window of the program that routes no key to the application
  // The presses carry no modifier flags, so the keyboard as Qt knows it ends with nothing held.
  for (int qt : {Qt::Key_Control, Qt::Key_Shift, Qt::Key_S}) {
    QKeyEvent press(QEvent::KeyPress, qt, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &press);
  }
  app.key_down(VK_CONTROL, 4);
  app.key_down(VK_SHIFT, 5);
  ASSERT_TRUE(g_key_state.shift && g_key_state.ctrl);
  QEvent activate(QEvent::WindowActivate);
  QCoreApplication::sendEvent(&window, &activate);
  EXPECT_FALSE(g_key_state.shift);
  EXPECT_FALSE(g_key_state.ctrl);
  EXPECT_FALSE(GetKeyState(VK_SHIFT) < 0);
  desktop_services()->keyboard().clear();
}

TEST_F(KeyCommands, AKeyReleaseForgetsTheRotationCentreUnlessADragTurnsAboutIt) {
  c_rotation_centre& centre = rotation_centre();
  centre = c_rotation_centre();
  centre.x = 40;
  centre.y = 50;
  centre.drag_running = true;
  tap(65);
  EXPECT_EQ(centre.x, 40.0);
  EXPECT_EQ(centre.y, 50.0);
  centre.drag_running = false;
  tap(65);
  EXPECT_EQ(centre.x, 100000.0);
  EXPECT_EQ(centre.y, 100000.0);
  EXPECT_FALSE(centre.is_set());
  centre = c_rotation_centre();
}

// A temporary layer record over a picture of three layers: "paper" current, "ink" the record's.
struct KeyCommandLayers : KeyCommands {
  void SetUp() override {
    KeyCommands::SetUp();
    for (const char* name : {"paper", "base", "ink"}) {
      Layer* layer = pic.layers->new_layer(pic.GetLayerCount());
      layer->name = name;
      named.push_back(layer);
    }
    pic.SetCurrentLayer(named[0]);
    shown.pic = &pic;
    c_key_cmd2* r = app.key_tables[0][75];
    r->enabled = r->temporary = r->apply_layer = true;
    r->layer_name = "ink";
  }
  void TearDown() override {
    shown.pic = nullptr;
    KeyCommands::TearDown();
  }
  tile_pools_scope pools;
  Pic pic{&pools.mgr, 32, 32};
  PicView shown;
  hook_scope<decltype(get_current_pic_view)> current{get_current_pic_view, [this] { return &shown; }};
  std::vector<Layer*> named;
};

TEST_F(KeyCommandLayers, ReleaseRestoresTheSavedLayerOnlyWhileItExists) {
  // Held for a second: the layer current before the press comes back.
  app.key_down(75, 0);
  EXPECT_EQ(pic.GetCurrentLayer(), named[2]);
  clock.advance(1000);
  app.key_up(75, 0);
  EXPECT_EQ(pic.GetCurrentLayer(), named[0]);

  // The saved layer is deleted (and freed) while the key is held: the release leaves the
  // record's layer current.
  pic.SetCurrentLayer(named[1]);
  clock.advance(1000);
  app.key_down(75, 0);
  ASSERT_EQ(pic.GetCurrentLayer(), named[2]);
  delete Pic::GetLayerOps(&pic)->DoDeleteLayer(named[1]);
  ASSERT_EQ(pic.GetLayerCount(), 2);
  clock.advance(1000);
  app.key_up(75, 0);
  EXPECT_EQ(pic.GetCurrentLayer(), named[2]);
  EXPECT_EQ(app.key_press.active, nullptr);
}

TEST_F(KeyCommands, TemporaryRecordRestoresUnlessPressedWithin300ms) {
  temporary_colour_record();
  // Held for a second: restored on release.
  app.key_down(75, 0);
  EXPECT_EQ(get_draw_color(), 0x1E140Au);
  clock.advance(1000);
  app.key_up(75, 0);
  EXPECT_EQ(get_draw_color(), 0x000001u);

  // Tapped twice within 300 ms: the second press is quick, so its change stays.
  clock.advance(5000);
  tap(75, 50);
  EXPECT_EQ(get_draw_color(), 0x000001u);
  clock.advance(200);  // 250 ms after the first press
  tap(75, 1000);
  EXPECT_EQ(get_draw_color(), 0x1E140Au);

  // Within 300 ms of an unrelated key (A has no record) the change stays too.
  set_draw_color(0x000001);
  clock.advance(5000);
  tap(65, 10);
  clock.advance(290);  // 300 ms after A's press: not more than 300
  tap(75, 1000);
  EXPECT_EQ(get_draw_color(), 0x1E140Au);
}

TEST_F(KeyCommands, RecordAppliesBrushColoursAndIsRestoredInOrder) {
  c_key_cmd2* r = temporary_colour_record();
  r->apply_brush = r->apply_back = true;
  r->brush_text = "b.size=40";
  r->back[2] = 255;
  app.key_down(75, 0);
  EXPECT_EQ(get_back_color(), 0xFF0000u);
  clock.advance(400);
  app.key_up(75, 0);
  EXPECT_EQ(applied_brush, (std::vector<AnsiString>{"b.size=40", "b.size=5"}));
  EXPECT_EQ(get_back_color(), 0xFFFFFFu);
  EXPECT_EQ(get_draw_color(), 0x000001u);
}

TEST_F(KeyCommands, WhileARecordIsActiveNoShortcutRuns) {
  temporary_colour_record();
  c_config config;
  config.load();
  std::vector<int> ran;
  command_block& block = find_command_block(0x8C01);  // brush tool: B
  hook_scope<hook<void(int)>> exec(block.exec, [&](int id) { ran.push_back(id); });
  hook_scope<hook<bool(int)>> enabled(block.enabled, [](int) { return true; });

  app.key_down(75, 0);
  app.key_down(66, 0);  // B while K's record is active
  EXPECT_TRUE(ran.empty());
  app.key_up(66, 0);  // any bindable release ends the record
  EXPECT_EQ(app.key_press.active, nullptr);
  app.key_down(66, 0);
  EXPECT_EQ(ran, (std::vector<int>{0x8C01}));
  app.key_down(66, 0);  // a repeat of a key without a record runs it again
  EXPECT_EQ(ran, (std::vector<int>{0x8C01, 0x8C01}));
  app.key_up(66, 0);
}

TEST_F(KeyCommands, TheHeldModifiersChooseTheTable) {
  app.key_tables[0][75]->enabled = true;
  app.key_tables[1][75]->enabled = true;
  app.key_tables[4][75]->enabled = true;  // filled by the settings window, never looked up
  struct row {
    bool alt, shift, ctrl;
    int table;
  };
  const row rows[] = {{false, false, false, 0}, {false, false, true, 1}, {false, true, false, 1},
                      {true, false, false, 0},  {true, true, false, 0},  {true, false, true, 0}};
  for (const row& r : rows) {
    g_key_state.alt = r.alt;
    g_key_state.shift = r.shift;
    g_key_state.ctrl = r.ctrl;
    EXPECT_EQ(find_key_cmd(75), app.key_tables[r.table][75]) << r.alt << r.shift << r.ctrl;
  }
  g_key_state = c_key_state();
  EXPECT_EQ(find_key_cmd(76), nullptr);  // not enabled
  EXPECT_EQ(find_key_cmd(256), nullptr);
  EXPECT_EQ(find_key_cmd(-1), nullptr);
}

TEST_F(KeyCommands, MissingFileGivesDefaultsAndA120324ByteFile) {
  int count = 0;
  for (auto& table : app.key_tables) count += table.size();
  EXPECT_EQ(count, 1280);
  for (int key : {'T', 'R', 'V', 'C', 'E', 'F', 'W', 'D', 'G'}) EXPECT_FALSE(app.key_tables[0][key]->reserved_flag4);
  EXPECT_TRUE(app.key_tables[0]['A']->reserved_flag4);
  EXPECT_TRUE(app.key_tables[1]['T']->reserved_flag4);
  EXPECT_EQ(app.key_tables[2][0]->reserved_mode, 2);
  app.save_key_tables();
  EXPECT_EQ(qvtest::read_file(key_cmd_file_path()).size(), 120324u);
  EXPECT_TRUE(app.key_tables[0].empty());
  EXPECT_TRUE(boxes.empty());
}

TEST_F(KeyCommands, ARecordWithTextsRoundTrips) {
  c_key_cmd2* r = app.key_tables[2][200];  // second table in the file
  r->enabled = r->apply_layer = r->reserved_flag3 = r->reserved_flag6 = true;
  r->reserved_flag4 = false;
  r->reserved_num[3] = -2.5;
  r->reserved_num6 = 1e10;
  r->reserved_mode = -7;
  r->back[1] = 128;
  r->brush_text = "b.size=12\r\nb.name=ペン";
  r->layer_name = "線画";
  r->reserved_text_b = "x";
  r->reserved_int2 = -3;
  app.save_key_tables();
  // The texts are Shift-JIS in the file: 18 + 2 x 2, 2 x 2 and 1 bytes.
  EXPECT_EQ(qvtest::read_file(key_cmd_file_path()).size(), 120324u + 27);
  app.create_key_tables();
  const c_key_cmd2* back = app.key_tables[2][200];
  EXPECT_TRUE(back->enabled && back->apply_layer && back->reserved_flag3 && back->reserved_flag6);
  EXPECT_FALSE(back->reserved_flag4 || back->temporary || back->apply_color);
  EXPECT_EQ(back->reserved_num[3], -2.5);
  EXPECT_EQ(back->reserved_num6, 1e10);
  EXPECT_EQ(back->reserved_mode, -7);
  EXPECT_EQ(back->back[1], 128);
  EXPECT_EQ(back->brush_text, "b.size=12\r\nb.name=ペン");
  EXPECT_EQ(back->layer_name, "線画");
  EXPECT_EQ(back->reserved_text_b, "x");
  EXPECT_EQ(back->reserved_int2, -3);
  EXPECT_FALSE(app.key_tables[1][200]->enabled);
  EXPECT_TRUE(boxes.empty());
}

// Writes the default tables with table 0's first three records enabled, then the first n bytes.
void write_cut_file(size_t n, const std::string& tail = "") {
  const std::string bytes = key_file_bytes([](key_cmd_tables& tables) {
    for (int key = 0; key < 3; ++key) tables[0][key]->enabled = true;
  });
  qvtest::write_file(key_cmd_file_path(), bytes.substr(0, n) + tail);
}

TEST_F(KeyCommands, ATruncatedFileIsReportedAndWhatWasReadIsKept) {
  write_cut_file(4 + 94 * 2 + 50);  // cut inside table 0's third record, after its flags
  app.create_key_tables();
  EXPECT_EQ(boxes, (std::vector<std::string>{read_error()}));
  EXPECT_TRUE(app.key_tables[0][0]->enabled);
  EXPECT_TRUE(app.key_tables[0][1]->enabled);
  EXPECT_TRUE(app.key_tables[0][2]->enabled);
  EXPECT_FALSE(app.key_tables[0][3]->enabled);
  EXPECT_EQ(app.key_tables[0][3]->reserved_mode, 2);
  EXPECT_EQ(app.key_tables[4].size(), 256);
}

TEST_F(KeyCommands, ATextLengthPastTheEndOrNegativeEndsTheReadBeforeAllocating) {
  // The first record's brush text length (at byte 4 + 70) replaced by each bad value.
  for (uint32_t length : {0x7FFFFFFFu, 0xFFFFFFFFu, 0x80000000u, 1000u}) {
    std::string bytes =
        key_file_bytes([](key_cmd_tables& tables) { tables[0][0]->enabled = true; }).substr(0, 4 + 94 * 3);
    for (int i = 0; i < 4; ++i) bytes[4 + 70 + i] = static_cast<char>(length >> (8 * i));
    qvtest::write_file(key_cmd_file_path(), bytes);
    boxes.clear();
    app.create_key_tables();
    EXPECT_EQ(boxes, (std::vector<std::string>{read_error()})) << length;
    EXPECT_TRUE(app.key_tables[0][0]->enabled) << length;  // its flags were read
    EXPECT_TRUE(app.key_tables[0][0]->brush_text.empty()) << length;
  }
}

TEST_F(KeyCommands, AFailedWriteIsReportedKeepsTheOldFileAndFreesTheTables) {
  write_cut_file(std::string::npos);
  const std::string old = qvtest::read_file(key_cmd_file_path());
  app.create_key_tables();
  hook_scope<decltype(file_write_fault)> fault(file_write_fault, [](const AnsiString&, long long, long long) {
    return true;
  });
  app.save_key_tables();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("key2.dat"), std::string::npos) << boxes[0];
  EXPECT_EQ(qvtest::read_file(key_cmd_file_path()), old);
  EXPECT_TRUE(app.key_tables[0].empty());
}

// A document view with what the key handling needs: the tool data, the colours and the shortcuts.
struct KeyOnAView : AppWithAView {
  c_tool_data tools;
  ColorMgr colors;
  c_config config;
};

// Ctrl with the key of code 0xC0 (the shortcut file's "@": the @ key of a Japanese keyboard, the `
// key of a US one) takes the drawing colour from the current layer at the picture point under the
// pointer. The canvas is 200 x 100 at zoom 2, centred on picture point (32, 32): client (56, 26)
// shows picture point (32 + (56 - 100) / 2, 32 + (26 - 50) / 2) = (10, 20), and the layer's pixel
// at (56, 26) is another colour, so a client point taken for a picture point picks that one.
TEST_F(KeyOnAView, CtrlAndTheAtKeyPickTheCurrentLayersColourUnderThePointer) {
  config.load();
  ASSERT_NE(canvas, nullptr);
  ASSERT_NE(canvas->control, nullptr);
  Layer* layer = pic->GetCurrentLayer();
  pictest::put_pixel(*layer->image->image, 10, 20, 1, 2, 3, 255);
  pictest::put_pixel(*layer->image->image, 56, 26, 9, 9, 9, 255);
  canvas->Resize(200, 100);
  canvas->SetView(32, 32, 2, 0);
  const TPoint pointer = canvas->control->ClientToScreen(TPoint(56, 26));
  hook_scope<decltype(cursor_pos_hook)> cursor{cursor_pos_hook, [&] { return POINT{pointer.x, pointer.y}; }};
  const struct {
    bool background;
    uint32_t drawing, back;  // the colours afterwards, from white and black
  } cases[] = {{false, 0x030201, 0x000000}, {true, 0xFFFFFF, 0x030201}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.background ? "background" : "drawing colour");
    set_draw_color(0xFFFFFF);
    set_back_color(0x000000);
    if (c.background) {
      exec_command(0x9019);  // the background twin has no default key
    } else {
      // As the window layer hands the keys on: Ctrl, then the key with Ctrl in the shift state.
      app.key_down(VK_CONTROL, ssCtrl);
      app.key_down(0xC0, ssCtrl);
      app.key_up(0xC0, ssCtrl);
      app.key_up(VK_CONTROL, 0);
    }
    EXPECT_EQ(get_draw_color(), c.drawing);
    EXPECT_EQ(get_back_color(), c.back);
  }
}

}  // namespace
}  // namespace paint
