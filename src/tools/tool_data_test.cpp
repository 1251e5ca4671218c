/*
 * Checks the tool state from key input to the tool in force, and from sub-mode changes to option
 * objects and the settings store. The fixture replaces the application services, the keyboard and
 * the current view with hooks, so a test sets keys and picture state by hand and reads the effects
 * from get_current_tool, the globals or the recorded calls. Since sub-modes and held keys are
 * globals, they are reset before and after each test. Several tests rely on scope: the destructor
 * of c_tool_data is what writes the sub-modes back.
 */
#include "tools/tool_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "brush/library/brush_mgr.h"
#include "document/app_services.h"
#include "document/cmd_scope.h"
#include "document/pic_test_fixture.h"
#include "document/pic_view.h"
#include "foundation/app_services.h"
#include "foundation/config.h"
#include "foundation/config_globals.h"
#include "foundation/key_state.h"
#include "foundation/tool_kinds.h"
#include "platform/input_state.h"
#include "platform/virtual_keys.h"
#include "test_support.h"

using namespace paint;

namespace {

// Writes down what the tool data asks of the application and of the option objects, in order.
struct recorder : c_tool_services {
  // Shared by the services and the option objects they create, so a test can check the order of
  // calls across both.
  std::vector<std::string> calls;

  struct option_object : c_tool_option_object {
    option_object(tool_option_kind k, std::vector<std::string>& log) : c_tool_option_object(k), calls(log) {}
    void SetMode(int mode) override { calls.push_back(name() + " SetMode " + std::to_string(mode)); }
    void UpdateMode() override { calls.push_back(name() + " UpdateMode"); }
    std::string name() const {
      // Indexed by the numeric value of the kind, so the order must follow the enumerators of
      // tool_option_kind; a new kind in the middle would shift the names.
      static const char* names[] = {"brush", "wand", "bucket", "lasso", "shape", "vector", "eyedropper", "gradation", "host"};
      return names[static_cast<int>(kind)];
    }
    // Refers to the recorder's own list, so an option object must not log after the recorder is
    // gone. The tests keep their tool data local, which ends before the fixture's members do.
    std::vector<std::string>& calls;
  };

  void select_tool_brush(unsigned short tool) override { calls.push_back("brush " + std::to_string(tool)); }
  void notify_tool_option(int tool, int kind) override {
    calls.push_back("notify " + std::to_string(tool) + " " + std::to_string(kind));
  }
  void update_tool_cursor() override { calls.push_back("cursor"); }
  std::unique_ptr<c_tool_option_object> create_option_object(tool_option_kind kind) override {
    return std::make_unique<option_object>(kind, calls);
  }
};

// Something for a pending command to point at; it ignores whatever command comes next.
struct null_scope : c_cmd_scope {
  void OnNextCommand(int, c_cmd_scope*) override {}
};

// Tool data with its bindings over a current picture with one layer; the keys GetKeyState reports
// are the set "down". Every module global the tool data touches starts from its default.
struct ToolDataTest : pictest::fixture {
  recorder services;
  // Declared after the recorder it hands out, and so destroyed before it. The keyboard and view
  // hooks below follow the same order with down and view.
  hook_scope<hook<c_tool_services*()>> services_hook{tool_services_hook, [this] { return &services; }};
  std::set<int> down;
  // GetKeyState reports a held key in the high bit of a short; -32768 is the value with just that
  // bit set, so it is also negative.
  hook_scope<hook<short(int)>> keys_hook{key_state_hook,
                                         [this](int vk) -> short { return down.count(vk) ? -32768 : 0; }};
  PicView view;
  hook_scope<hook<PicView*()>> view_hook{get_current_pic_view, [this] { return &view; }};
  null_scope pending;
  Layer* layer = nullptr;

  void SetUp() override {
    reset_globals();
    make(64, 64);
    layer = add_layer("a");
    pic->SetCurrentLayer(layer);
    // Set last, once make has created the picture; the view is what get_current_pic_view answers
    // with during the test.
    view.pic = pic.get();
  }
  void TearDown() override {
    reset_globals();
    pictest::fixture::TearDown();
  }
  // The sub-mode values repeat the initialisers of the globals, so a changed default has to be
  // changed here as well. The lasso sub-mode starts at 2, select.
  static void reset_globals() {
    g_key_state = c_key_state{};
    g_tool_flag_b = 0;
    g_lasso_mode = 2;
    g_shape_mode = 3;
    g_vector_mode = 6;
    g_gradation_mode = 1;
    g_eyedropper_source = 1;
    g_line_eraser = true;
  }
  // Holds exactly the keys named ("ctrl alt space", "shift", "muhenkan", "" for none). The
  // non-convert key is always read from the keyboard.
  void hold(const std::string& keys) {
    // Cleared first, so each call replaces the keys of the one before instead of adding to them.
    // The flags are written directly: nothing is resolved until the test asks for it.
    g_key_state = c_key_state{};
    g_key_state.ctrl = keys.find("ctrl") != std::string::npos;
    g_key_state.alt = keys.find("alt") != std::string::npos;
    g_key_state.shift = keys.find("shift") != std::string::npos;
    g_key_state.space = keys.find("space") != std::string::npos;
    down.clear();
    if (keys.find("muhenkan") != std::string::npos) down.insert(VK_NONCONVERT);
  }
  // An open command needs a non-zero id together with its scope; id 0 with a null scope closes it
  // again.
  void set_pending(bool on) { pic->SetCurrentCommand(on ? 1 : 0, on ? &pending : nullptr); }
};

TEST_F(ToolDataTest, TemporaryToolsOfTheDefaultBindings) {
  // One row is a complete situation: tool, sub-mode, keys, pending command and layer kind going
  // in, the tool in force and the invert flag coming out.
  struct binding_case {
    const char* what;
    uint16_t tool;
    int mode;  // the sub-mode of the tool's family
    const char* keys;
    bool pending;      // a polyline, curve or polygon command is open
    int vector_layer;  // 0 raster, 1 vector layer, 2 pen-stroke layer
    unsigned short current;
    unsigned char invert;
  };
  // For example, the first row holds Ctrl over the freehand brush on a raster layer and expects
  // eraser 3 without inversion. Where the expected tool equals the selected one, the keys yield no
  // other tool, though they may still set the invert flag, as Alt does on the lasso: 13 stays 13
  // and the flag becomes 1.
  const binding_case cases[] = {
      {"ctrl on the freehand brush", 2, 1, "ctrl", false, 0, 3, 0},
      {"ctrl alt space before ctrl alt", 2, 1, "ctrl alt space", false, 0, 38, 0},
      {"ctrl alt", 2, 1, "ctrl alt", false, 0, 36, 0},
      {"ctrl space", 11, 0, "ctrl space", false, 0, 37, 0},
      {"alt space", 8, 0, "alt space", false, 0, 10, 0},
      {"space", 13, 2, "space", false, 0, 1, 0},
      {"muhenkan", 2, 1, "muhenkan", false, 0, 37, 0},
      {"ctrl with a pending polyline", 2, 3, "ctrl", true, 0, 2, 0},
      {"ctrl in polyline mode, nothing pending", 2, 3, "ctrl", false, 0, 3, 0},
      {"ctrl with a pending Bezier", 5, 7, "ctrl", true, 0, 5, 0},
      {"ctrl with a pending shape curve", 15, 6, "ctrl", true, 0, 15, 0},
      {"ctrl ends the path", 12, 0, "ctrl", false, 0, 12, 0},
      {"alt gives the eyedropper", 2, 1, "alt", false, 0, 11, 0},
      {"alt inverts the lasso", 13, 2, "alt", false, 0, 13, 1},
      {"alt inverts the shape tool", 15, 3, "alt", false, 0, 15, 1},
      {"alt with a pending shape polygon", 15, 8, "alt", true, 0, 15, 0},
      {"alt with a pending brush curve", 2, 4, "alt", true, 0, 2, 0},
      {"alt on the wand", 7, 0, "alt", false, 0, 7, 0},
      {"alt on a vector layer deletes a stroke", 2, 1, "alt", false, 1, 1002, 0},
      {"alt on a pen-stroke layer", 2, 1, "alt", false, 2, 11, 0},
      {"alt with the eraser on a vector layer", 3, 1, "alt", false, 1, 11, 0},
      {"shift with the freehand brush", 2, 1, "shift", false, 0, 3, 0},
      {"shift with the freehand selection brush", 5, 1, "shift", false, 0, 3, 0},
      {"shift with the line sub-mode", 2, 2, "shift", false, 0, 2, 0},
      {"shift with a pending brush curve", 2, 4, "shift", true, 0, 2, 0},
      {"shift with the wand", 7, 1, "shift", false, 0, 7, 0},
      {"shift with the bucket", 8, 1, "shift", false, 0, 8, 0},
      {"shift with the lasso", 13, 1, "shift", false, 0, 13, 0},
      {"shift with the rotate tool", 10, 1, "shift", false, 0, 10, 0},
      {"shift with the guide tool", 29, 1, "shift", false, 0, 29, 0},
      {"no key", 2, 1, "", false, 0, 2, 0},
      {"shift ctrl has no binding: the line eraser", 2, 1, "shift ctrl", false, 0, 3, 0},
  };
  // One object serves all rows, so a temporary tool or invert flag left over from one row would
  // show up as a failure in the next.
  c_tool_data data;
  data.create_option_objects();
  for (const binding_case& c : cases) {
    data.set_tool(c.tool);
    // Written directly, because set_brush_mode would also commit a pending path and notify. Only
    // the family under test gets the row's sub-mode; the others go back to their defaults.
    data.brush_mode = is_brush_tool(c.tool) ? c.mode : 1;
    g_lasso_mode = c.tool == 13 ? c.mode : 2;
    g_shape_mode = c.tool == 15 ? c.mode : 3;
    layer->vector = c.vector_layer != 0;
    // A pen-stroke layer is a vector layer as well, so value 2 sets both flags while 1 sets only
    // the first. That is the difference between Alt giving 1002 and giving 11 on the brush.
    layer->pen_stroke = c.vector_layer == 2;
    // Has to precede the resolving, as bindings marked command_only look at the picture's pending
    // command.
    set_pending(c.pending);
    hold(c.keys);
    data.resolve_temporary_tool(0);
    EXPECT_EQ(get_current_tool(), c.current) << c.what;
    EXPECT_EQ(g_tool_flag_b, c.invert) << c.what;
  }
  // Whatever the last row asked for, the picture must not go on pointing at the fixture's scope
  // object.
  set_pending(false);
}

TEST_F(ToolDataTest, ShiftLineEraserNeedsTheSetting) {
  c_tool_data data;
  data.create_option_objects();
  // The same tool, sub-mode and key give 3 in the table above, where reset_globals left the
  // setting on; switching it off is the only difference.
  g_line_eraser = false;
  hold("shift");
  data.resolve_temporary_tool(0);
  EXPECT_EQ(get_current_tool(), 2);
}

TEST_F(ToolDataTest, KeyEventsSetAndClearTheHeldKeys) {
  c_tool_data data;
  data.create_option_objects();
  // Shift state 4 is the Ctrl bit, so the event sets the flag and resolves the temporary tool at
  // once, without a separate call.
  data.key_down(4, VK_CONTROL);
  EXPECT_TRUE(g_key_state.ctrl);
  EXPECT_EQ(get_current_tool(), 3);
  data.key_down(0, 'A');  // only sets flags: Ctrl stays held
  EXPECT_EQ(get_current_tool(), 3);
  data.key_up(VK_CONTROL);
  EXPECT_EQ(get_current_tool(), 2);
  // The brush of the tool in force follows every change, and only a change.
  EXPECT_EQ(services.calls, (std::vector<std::string>{"brush 3", "brush 2"}));

  // One event brings two keys: Alt through bit 2 of the shift state, Space through the key code.
  // Together they give rotate view, 10.
  data.key_down(2, VK_SPACE);
  EXPECT_TRUE(g_key_state.alt && g_key_state.space);
  EXPECT_EQ(get_current_tool(), 10);
  // Space is still held after Alt goes up, so the result falls to the hand, 1, rather than
  // straight back to the brush.
  data.key_up(VK_MENU);
  EXPECT_EQ(get_current_tool(), 1);
  data.key_up(VK_SPACE);
  data.key_down(1, VK_SHIFT);
  EXPECT_EQ(get_current_tool(), 3);
  data.key_up(VK_SHIFT);
  EXPECT_EQ(get_current_tool(), 2);
}

TEST_F(ToolDataTest, TheToolInForceBringsItsBrush) {
  // The recorder would only log the request, so the plain base services take its place here and
  // really select a brush in the manager.
  hook_scope<hook<c_tool_services*()>> plain{tool_services_hook, [] {
                                               static c_tool_services none;
                                               return &none;
                                             }};
  c_brush_mgr mgr;
  // Index 0 is the brush's own entry and index 1 the eraser's, as the expectations below show; the
  // manager starts on the first.
  for (int i = 0; i < 4; ++i) mgr.tool_brushes.push_back(new c_brush);
  mgr.select_brush(mgr.tool_brushes[0], false);
  c_tool_data data;
  data.create_option_objects();
  data.key_down(4, VK_CONTROL);
  EXPECT_EQ(mgr.current, mgr.tool_brushes[1]);  // the eraser's brush
  data.key_up(VK_CONTROL);
  EXPECT_EQ(mgr.current, mgr.tool_brushes[0]);
  data.key_down(0, VK_SPACE);  // the hand has no brush of its own
  EXPECT_EQ(mgr.current, mgr.tool_brushes[0]);
}

TEST_F(ToolDataTest, NonConvertKeyIsTakenFromTheKeyboard) {
  c_tool_data data;
  data.create_option_objects();
  // Only the keyboard set is changed and no flag is written, so the flag checked below must come
  // from resolve_temporary_tool.
  down = {VK_NONCONVERT};
  data.resolve_temporary_tool(0);
  EXPECT_TRUE(g_key_state.nonconvert);
  EXPECT_EQ(get_current_tool(), 37);
  // A key-down event cannot keep it held once the keyboard says it is up.
  down.clear();
  // The event names the non-convert key, but the keyboard set is empty by now and the keyboard
  // wins.
  data.key_down(0, VK_NONCONVERT);
  EXPECT_FALSE(g_key_state.nonconvert);
  EXPECT_EQ(get_current_tool(), 2);
}

TEST_F(ToolDataTest, IdlePollNoticesKeysReleasedElsewhere) {
  c_tool_data data;
  data.create_option_objects();
  down = {VK_CONTROL};
  data.poll_modifier_keys();
  EXPECT_EQ(get_current_tool(), 3);
  down.clear();  // released while another window had the focus
  // No key-up event arrives in this case; the poll finds the difference between the flag and the
  // keyboard.
  data.poll_modifier_keys();
  EXPECT_FALSE(g_key_state.ctrl);
  EXPECT_EQ(get_current_tool(), 2);
  // Nothing changed: the temporary tool is not resolved again.
  data.temp_tool = 9;
  data.poll_modifier_keys();
  // With no key held, resolving again would have replaced the planted 9, so its survival shows
  // that the poll stopped early.
  EXPECT_EQ(data.temp_tool, 9);
}

TEST_F(ToolDataTest, PenEraserFallbackYieldsToBindings) {
  c_tool_data data;
  data.create_option_objects();
  // The 3 stands for what the pen's eraser end asks for; no key is held yet, so it is taken as it
  // is. Space then has a binding of its own and wins with 1.
  data.resolve_temporary_tool(3);
  EXPECT_EQ(get_current_tool(), 3);
  hold("space");
  data.resolve_temporary_tool(3);
  EXPECT_EQ(get_current_tool(), 1);
}

TEST_F(ToolDataTest, EraserOfTheSelectedKind) {
  c_tool_data data;
  // Planted directly and no bindings are added, so the test covers only the translation of 39 in
  // get_current_tool.
  data.temp_tool = 39;
  data.set_tool(5);
  EXPECT_EQ(get_current_tool(), 6);
  data.set_tool(2);
  EXPECT_EQ(get_current_tool(), 3);
}

TEST_F(ToolDataTest, KeyTextsAndExactLookup) {
  c_tool_data data;
  // Added before the default bindings and therefore ahead of them in the list, which matters
  // because lookups return the first match.
  c_key_data* k = data.add_key_binding("ctrl alt space", 4, 2);
  EXPECT_EQ((std::vector<int>{k->alt, k->shift, k->ctrl, k->space, k->muhenkan, k->henkan}),
            (std::vector<int>{1, 0, 1, 1, 0, 0}));
  EXPECT_EQ(k->tool, 4);
  EXPECT_EQ(k->sub_mode, 2);
  EXPECT_EQ(k->target, 0);
  c_key_data* m = data.add_key_binding("muhenkan", 0, 0);
  // The text "muhenkan" contains "henkan", so a plain search for the shorter name would set both
  // flags. The trailing underscore in "henkan_" keeps the two apart.
  EXPECT_EQ(m->muhenkan, 1);
  EXPECT_EQ(m->henkan, 0);
  EXPECT_EQ(data.add_key_binding("henkan_shift", 0, 0)->henkan, 1);

  data.add_default_key_bindings();
  EXPECT_EQ(data.find_key_binding_exact("alt space", 0, 0)->target, 10);
  EXPECT_EQ(data.find_key_binding_exact("ctrl", 1000, 3)->command_only, 1);
  EXPECT_EQ(data.find_key_binding_exact("alt", 0, 0)->target, 11);
  EXPECT_EQ(data.find_key_binding_exact("ctrl alt space", 4, 2), k);
  // In an exact lookup 0 is compared like any other number and is not a wildcard, so a Ctrl
  // binding for any tool in any sub-mode does not answer a request for sub-mode 3.
  EXPECT_EQ(data.find_key_binding_exact("ctrl", 0, 3), nullptr);
}

TEST_F(ToolDataTest, StoredClickActionsRetargetTheAnyToolBindings) {
  c_config_file file(700);
  file.set_int("alt_click1", 26);
  file.set_int("ctrl_click1", 0);
  file.set_value("muhenkan_click1", "nine");  // spoilt by hand: the table's target stays
  file.set_int("alt_space_click1", 70000);    // not a tool id: the table's target stays
  // Must be in place before the tool data is made, as the constructor and the click actions both
  // read the main settings file. It also outlives data, whose destructor writes to that file.
  hook_scope<hook<c_config_file*()>> config{main_config_hook, [&] { return &file; }};
  c_tool_data data;
  data.create_option_objects();
  hold("alt");
  data.resolve_temporary_tool(0);
  EXPECT_EQ(get_current_tool(), 26);
  hold("ctrl");
  data.resolve_temporary_tool(0);
  // A stored 0 means no temporary tool, so Ctrl leaves the selected brush in force where the
  // default binding would give the eraser.
  EXPECT_EQ(get_current_tool(), 2);
  hold("muhenkan");
  data.resolve_temporary_tool(0);
  EXPECT_EQ(get_current_tool(), 37);
  hold("alt space");
  data.resolve_temporary_tool(0);
  // Cut down to 16 bits, 70000 would become 4464; getting 10 shows that the value was refused and
  // not narrowed.
  EXPECT_EQ(get_current_tool(), 10);
}

TEST_F(ToolDataTest, SubModesSurviveThroughTheSettingsStore) {
  const AnsiString cfg = qvtest::data_root() + "/config/qv.cfg";
  // A settings file left by an earlier run would otherwise supply the starting values.
  std::filesystem::remove(std::string(cfg));
  {
    // Declared before the tool data and so destroyed after it: the sub-modes reach the store
    // first, and the file read further down already holds them.
    c_config store;
    store.load();
    c_tool_data data;
    data.create_option_objects();
    data.set_brush_mode(3);
    data.set_lasso_mode(1);
    data.set_shape_mode(8);
    data.set_vector_mode(20);
    data.set_gradation_mode(2);
    g_eyedropper_source = 4;
  }
  // The globals would keep the new values by themselves; resetting them makes sure that what is
  // checked at the end was loaded from the file.
  reset_globals();
  {
    c_config_file saved(0);
    ASSERT_TRUE(saved.load(cfg));
    // Reads the file without c_tool_data to pin down the stored form: the letter n followed by the
    // setting id.
    EXPECT_EQ(saved.get_string("n30201", ""), "3");
    EXPECT_EQ(saved.get_string("n10401", ""), "4");
  }
  c_config store;
  store.load();
  c_tool_data data;
  EXPECT_EQ(data.brush_mode, 3);
  EXPECT_EQ(get_brush_mode(), 3);
  EXPECT_EQ(g_lasso_mode, 1);
  EXPECT_EQ(g_shape_mode, 8);
  EXPECT_EQ(g_vector_mode, 20);
  EXPECT_EQ(g_gradation_mode, 2);
  EXPECT_EQ(g_eyedropper_source, 4);
}

TEST_F(ToolDataTest, SpoiltStoredSubModeKeepsTheDefault) {
  c_config_file file(700);
  file.set_value("n30203", "x");
  // Comes after the spoilt entry in the table, so reading 2 here proves that the loop carried on.
  // The brush sub-mode has no entry and keeps 1.
  file.set_int("n30204", 2);
  hook_scope<hook<c_config_file*()>> config{main_config_hook, [&] { return &file; }};
  c_tool_data data;
  EXPECT_EQ(g_shape_mode, 3);
  EXPECT_EQ(g_vector_mode, 2);
  EXPECT_EQ(data.brush_mode, 1);
}

TEST_F(ToolDataTest, WithoutSettingsStoreDefaultsStayAndNothingIsWritten) {
  {
    c_tool_data data;
    EXPECT_EQ(data.tool, 2);
    EXPECT_EQ(data.temp_tool, 0);
    EXPECT_EQ(data.brush_mode, 1);
    EXPECT_EQ(g_lasso_mode, 2);
    EXPECT_EQ(g_shape_mode, 3);
    EXPECT_EQ(g_vector_mode, 6);
    EXPECT_EQ(g_gradation_mode, 1);
    EXPECT_EQ(g_eyedropper_source, 1);
    EXPECT_EQ(get_tool_data(), &data);
  }
  // This object had no predecessor, so its destructor leaves null behind and the free functions
  // fall back to 0 and 1.
  EXPECT_EQ(get_tool_data(), nullptr);
  EXPECT_EQ(get_current_tool(), 0);
  EXPECT_EQ(get_brush_mode(), 1);
}

TEST_F(ToolDataTest, ModeChangesReachTheOptionObjectsAndListeners) {
  c_tool_data data;
  EXPECT_EQ(data.get_option_panel(2), nullptr);
  data.create_option_objects();
  // The selected tool is the first number in every notification, whichever setter runs; the second
  // number tells the sub-modes apart: 0 brush, 1 lasso, 2 shape, 3 gradation.
  data.set_tool(13);
  data.set_brush_mode(4);
  data.set_lasso_mode(1);
  data.set_shape_mode(5);
  data.set_vector_mode(7);
  data.set_gradation_mode(2);
  set_brush_mode_of(nullptr, 6);
  set_brush_mode_of(&data, 6);
  // The null call leaves no trace. The brush object receives the value through SetMode, the others
  // only a request to update, and the vector change has no notification after it.
  EXPECT_EQ(services.calls,
            (std::vector<std::string>{"brush SetMode 4", "notify 13 0", "cursor", "lasso UpdateMode", "notify 13 1",
                                      "shape UpdateMode", "notify 13 2", "vector UpdateMode", "gradation UpdateMode",
                                      "notify 13 3", "brush SetMode 6", "notify 13 0"}));
  EXPECT_EQ(data.brush_mode, 6);
}

TEST_F(ToolDataTest, OptionPanelOfEachTool) {
  c_tool_data data;
  data.create_option_objects();
  const struct {
    uint16_t tool;
    c_tool_option_object* object;
    const char* refresh;  // "" when the object is shown as it is
  } cases[] = {
      {2, data.brush_object.get(), "brush UpdateMode"},  {6, data.brush_object.get(), "brush UpdateMode"},
      {7, data.magic_wand_object.get(), ""},             {8, data.bucket_object.get(), ""},
      {11, data.eyedropper_object.get(), "eyedropper UpdateMode"},
      {13, data.lasso_object.get(), "lasso UpdateMode"}, {15, data.shape_object.get(), "shape UpdateMode"},
      {16, data.vector_object.get(), "vector UpdateMode"},
      {17, data.gradation_object.get(), "gradation UpdateMode"},
      {1, data.host_panel.get(), ""},                    {12, data.host_panel.get(), ""},
  };
  for (const auto& c : cases) {
    // Clears the log per row, so only the refresh caused by this one request is compared.
    services.calls.clear();
    EXPECT_EQ(data.get_option_panel(c.tool), c.object) << c.tool;
    EXPECT_EQ(services.calls, std::string(c.refresh).empty() ? std::vector<std::string>{}
                                                             : std::vector<std::string>{c.refresh})
        << c.tool;
  }
  EXPECT_EQ(data.host_panel->kind, tool_option_kind::host);
}

// Made on demand: no object until its tool's panel is asked for, then the one object of that kind
// for good, its mode refreshed as when it existed from the start; a sub-mode set before it exists
// refreshes nothing.
TEST_F(ToolDataTest, OptionObjectsMadeOnDemandAppearWhenTheirToolIsFirstShown) {
  c_tool_data data;
  data.create_option_objects_on_demand();
  EXPECT_TRUE(data.option_objects().empty());
  ASSERT_NE(data.find_key_binding_exact("alt space", 0, 0), nullptr);
  EXPECT_EQ(data.find_key_binding_exact("alt space", 0, 0)->target, 10);
  data.set_tool(13);
  data.set_lasso_mode(1);
  data.set_brush_mode(4);
  // Neither object exists yet, so the setters leave only the cursor update and the notifications;
  // no UpdateMode or SetMode appears.
  EXPECT_EQ(services.calls, (std::vector<std::string>{"cursor", "notify 13 1", "notify 13 0"}));
  const struct {
    uint16_t tool;
    tool_option_kind kind;
    const char* refresh;
  } cases[] = {
      {13, tool_option_kind::lasso, "lasso UpdateMode"},
      {7, tool_option_kind::magic_wand, ""},
      {3, tool_option_kind::brush, "brush UpdateMode"},
      {12, tool_option_kind::host, ""},
      {2, tool_option_kind::brush, "brush UpdateMode"},
  };
  for (const auto& c : cases) {
    services.calls.clear();
    c_tool_option_object* object = data.get_option_panel(c.tool);
    ASSERT_NE(object, nullptr) << c.tool;
    EXPECT_EQ(object->kind, c.kind) << c.tool;
    EXPECT_EQ(services.calls, std::string(c.refresh).empty() ? std::vector<std::string>{}
                                                             : std::vector<std::string>{c.refresh})
        << c.tool;
    // A second request has to return the same pointer, which shows that the object is kept and not
    // made anew.
    EXPECT_EQ(data.get_option_panel(c.tool), object) << c.tool;
  }
  // Five rows but four objects: tools 3 and 2 share the brush object, beside the lasso, the wand
  // and the host panel.
  EXPECT_EQ(data.option_objects().size(), 4u);
  EXPECT_EQ(data.lasso_object->kind, tool_option_kind::lasso);
  EXPECT_EQ(data.shape_object, nullptr);
  // Asking by kind makes the object just as asking for a panel does, which brings the count from
  // four to five.
  EXPECT_EQ(data.option_object(tool_option_kind::shape)->kind, tool_option_kind::shape);
  EXPECT_EQ(data.option_objects().size(), 5u);
}

// Without on-demand making, a missing object stays missing.
TEST_F(ToolDataTest, WithoutOnDemandMakingNoObjectAppears) {
  // Neither of the create_option_objects methods is called, so the on-demand flag stays false and
  // every slot stays null.
  c_tool_data data;
  EXPECT_EQ(data.get_option_panel(13), nullptr);
  EXPECT_EQ(data.option_object(tool_option_kind::brush), nullptr);
  EXPECT_TRUE(data.option_objects().empty());
}

TEST_F(ToolDataTest, ModeQueries) {
  c_tool_data data;
  // The brush sub-mode is often 4, curve, in rows for other tools: with shape 7 or vector 7 the
  // answer must still be false, because each tool looks only at its own family. Shape sub-modes 5
  // and 6 are the curves, 7 no longer is. Lasso 2 and gradation 1 come from reset_globals, and the
  // wand has no sub-mode and gives 0.
  const struct {
    uint16_t tool;
    int brush, shape, vector;
    int mode;
    bool curve, polyline;
  } cases[] = {
      {2, 4, 3, 6, 4, true, false},  {3, 3, 3, 6, 3, false, true}, {5, 1, 3, 6, 1, false, false},
      {15, 4, 5, 6, 5, true, false}, {15, 4, 6, 6, 6, true, false}, {15, 3, 7, 6, 7, false, false},
      {16, 4, 3, 6, 6, true, false}, {16, 4, 3, 7, 7, false, false}, {13, 4, 3, 6, 2, false, false},
      {17, 4, 3, 6, 1, false, false}, {7, 4, 3, 6, 0, false, false},
  };
  for (const auto& c : cases) {
    data.brush_mode = c.brush;
    g_shape_mode = c.shape;
    g_vector_mode = c.vector;
    EXPECT_EQ(data.get_tool_mode(c.tool), c.mode) << c.tool;
    EXPECT_EQ(data.is_curve_mode(c.tool), c.curve) << c.tool;
    EXPECT_EQ(data.is_polyline_mode(c.tool), c.polyline) << c.tool;
  }
}

}  // namespace
