// Any bytes as a layout slot applied to the tool windows: the predefined windows and two custom
// windows of a program started as the real one is (offscreen). Every slot applies or is refused
// with the reader's own error: no crash, no leak, every window within the desktop and on it (or
// at its builder's place), and only keyword pages in the windows built from a panels text. Each
// input finds the windows as the program started them.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "app/app.h"
#include "app/startup.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "own_data_root.h"
#include "panels/parked_controls.h"
#include "panels/tool_form.h"
#include "platform/file_system.h"
#include "platform/gui/application.h"
#include "platform/gui/comctrls.h"
#include "platform/gui/dialogs/dialogs.h"
#include "platform/gui/dialogs/message_box.h"
#include "platform/gui/forms.h"
#include "platform/gui/menus.h"
#include "platform/gui/screen.h"

namespace {

const char* const kLayout =
    "custom1.panels=layer color\r\ncustom1.closed=0\r\ncustom2.panels=navi text_ brush_set\r\n"
    "layer_form.closed=0\r\ncolor_form.closed=0\r\nbrush_form.closed=0\r\nnavi_form.closed=0\r\n"
    "lview_form.closed=0\r\nパネル1.closed=0\r\ns2.closed=0\r\n";

// The value of every key of a settings file.
std::map<AnsiString, AnsiString> values_of(const paint::c_config_file& file) {
  std::map<AnsiString, AnsiString> values;
  for (const auto& [key, item] : file.items()) values[key] = item->value;
  return values;
}

struct world {
  world() {
    const std::string& root = fuzzing::own_data_root("layout_file_fuzz");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    FILE* f = std::fopen((root + "/config/layout.cfg").c_str(), "wb");
    if (!f) __builtin_trap();
    std::fputs(kLayout, f);
    std::fclose(f);
    slot_path = root + "/slot.cfg";
    app = std::make_unique<TApplication>(argc, argv);
    message_box_hook.install([](const AnsiString&, const AnsiString&, UINT) { return 1; });
    file_dialog_hook.install([](file_dialog_request&) { return false; });
    modal_dialog_hook.install([](TCustomForm&) { return 2; });
    popup_menu_hook.install([](TPopupMenu&, int, int) -> TMenuItem* { return nullptr; });
    form = std::make_unique<TMainForm>(nullptr);
    paint::save_tool_forms_layout(&start);
  }
  // Every input finds the windows as the program started them: their places, sizes, folds, pages,
  // columns and panel keys, and the custom windows built from their first panels texts. What one
  // input set on a window would otherwise stay for the next (a window it built, moved or folded),
  // and a failure would depend on the inputs before it.
  void restore_start() {
    paint::load_tool_forms_layout(&start);
    paint::free_retired_tool_forms();
    paint::purge_parked_controls();
    paint::c_config_file now(703);
    paint::save_tool_forms_layout(&now);
    if (values_of(now) != values_of(start)) {
      for (const auto& [key, value] : values_of(now))
        if (!start.find_item(key) || start.find_item(key)->value != value)
          std::fprintf(stderr, "not as at the start: %s=%s\n", key.c_str(), value.c_str());
      __builtin_trap();
    }
  }
  paint::c_config_file start{702};
  int argc = 1;
  char name[24] = "layout_file_fuzz";
  char* argv[2] = {name, nullptr};
  std::string slot_path;
  std::unique_ptr<TApplication> app;
  std::unique_ptr<TMainForm> form;
};

const std::set<std::string>& keyword_pages() {
  static const std::set<std::string> pages = {
      "layer", "ﾚｲﾔｰ", "channel", "ﾁｬﾝﾈﾙ", "color", "色", "brush", "ﾌﾞﾗｼ", "brush set", "ﾌﾞﾗｼｾｯﾄ", "key", "text",
      "ﾃｷｽﾄ", "ruler", "定規", "navigator", "ﾅﾋﾞｹﾞｰﾀｰ", "tool option", "ﾂｰﾙｵﾌﾟｼｮﾝ", "brush image", "ﾌﾞﾗｼ画像",
      "texture", "ﾃｸｽﾁｬ", "main", "ﾒｲﾝ"};
  return pages;
}

void check(TToolForm* form) {
  const int max_w = Screen->Width(), max_h = Screen->Height();
  if (form->Width() < 1 || form->Height() < 1 || form->Width() > max_w || form->Height() > max_h) __builtin_trap();
  if (form->fold_bounds.width < 1 || form->fold_bounds.height < 1 || form->fold_bounds.width > max_w ||
      form->fold_bounds.height > max_h)
    __builtin_trap();
  if (!lies_on_a_monitor(form->Left(), form->Top(), form->Width(), form->Height()))
    __builtin_trap();
  if (form->page_control)
    for (int i = 0; i < form->page_control->PageCount(); ++i)
      if (!keyword_pages().count(form->page_control->Pages(i)->Text())) {
        std::fprintf(stderr, "page not of a keyword: \"%s\" in %s\n", form->page_control->Pages(i)->Text().c_str(), form->key.c_str());
        __builtin_trap();
      }
}

// The program lives for the whole process and is never taken down: at exit the window system's
// own globals may already be gone. What it holds stays reachable from here.
world* g_world = nullptr;

world& the_world() {
  if (!g_world) g_world = new world;
  return *g_world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  world& w = the_world();
  w.restore_start();
  {
    FILE* f = std::fopen(w.slot_path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  paint::c_config_file slot(701);
  try {
    if (!slot.load(w.slot_path)) return 0;
  } catch (const std::exception&) {
    return 0;  // mostly not settings text: refused as a whole
  }
  paint::load_tool_forms_layout(&slot);
  if (paint::c_paint_app* app = paint::get_app())
    for (TToolForm* form : app->tool_forms) check(form);
  // Windows a slot replaced would pile up over the run; they go as they would at shutdown, and
  // the controls a column gave up go as the next idle pass would free them.
  paint::free_retired_tool_forms();
  paint::purge_parked_controls();
  return 0;
}
