#include "app/app_lists.h"

#include <iostream>

#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "foundation/safe_save.h"
#include "platform/data_root.h"
#include "platform/file_system.h"
#include "platform/gui/dialogs/qv_file_dialogs.h"
#include "platform/sound.h"

namespace paint {

namespace {

const char* const default_brush_sizes[] = {"1.0",   "2.0",   "3.0",   "4.0",   "5.0",   "6.0",   "8.0",
                                           "10.0",  "12.0",  "15.0",  "20.0",  "25.0",  "30.0",  "35.0",
                                           "40.0",  "45.0",  "50.0",  "60.0",  "70.0",  "80.0",  "90.0",
                                           "100.0", "120.0", "150.0", "200.0", "250.0", "300.0", "350.0"};

AnsiString config_path(const char* name) { return get_exe_dir() + "/config/" + name; }

std::unique_ptr<TStringList> load_if_present(const AnsiString& path) {
  auto list = std::make_unique<TStringList>();
  if (file_exists(path)) list->LoadFromFile(path);
  return list;
}

void play(const AnsiString& name, uint32_t flags) {
  const AnsiString path = get_exe_dir() + "/wav/" + name + ".wav";
  PlaySoundA(path.c_str(), nullptr, flags);
}

}  // namespace

std::unique_ptr<TStringList> load_brush_sizes() {
  const AnsiString path = config_path("brush_size.txt");
  if (file_exists(path)) return load_if_present(path);
  auto list = std::make_unique<TStringList>();
  for (const char* s : default_brush_sizes) list->Add(s);
  return list;
}

std::unique_ptr<TStringList> load_recent_files() { return load_if_present(config_path("recent_files.txt")); }

int recent_files_limit() {
  // Read at shutdown, where a damaged number must not stop the list (or the program) from ending.
  try {
    return config_get_int(get_main_config(), "r010253", 10);
  } catch (...) {
    return 10;
  }
}

bool save_recent_files(TStringList& list) { return save_recent_files(list, recent_files_limit()); }

bool save_recent_files(TStringList& list, int limit) {
  while (list.Count() > 0 && list.Count() > limit) list.Delete(0);
  try {
    c_write_stream_temp out(config_path("recent_files.txt"));
    const AnsiString text = list.Text();
    out.stream()->write(text.data(), text.size());
    if (out.commit()) return true;
  } catch (...) {
  }
  std::cerr << "recent_files.txt could not be written\n";
  return false;
}

void add_recent_path(TStringList& list, const AnsiString& path) {
  const int i = list.IndexOf(path);
  if (i >= 0) list.Delete(i);
  list.Add(path);
}

void play_sound(const AnsiString& name) { play(name, SND_FILENAME | SND_ASYNC); }
void play_sound_sync(const AnsiString& name) { play(name, SND_FILENAME); }

void choose_temp_dir() {
  c_qv_open_dialog dialog("");
  dialog.set_filter("すべてのﾌｧｲﾙ|*.*;");
  if (!dialog.execute()) return;
  if (c_config_file* cfg = get_main_config()) cfg->set_string("temp_dir", extract_file_dir(dialog.get_file_name()));
}

}  // namespace paint
