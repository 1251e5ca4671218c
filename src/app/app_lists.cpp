/*
 * Builds the paths of the sound files for the platform's player, and turns a file picked in a
 * dialog into a folder setting.
 */
#include "app/app_lists.h"

#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "platform/data_root.h"
#include "platform/file_system.h"
#include "platform/gui/dialogs/qv_file_dialogs.h"
#include "platform/sound.h"

namespace paint {

namespace {

void play(const AnsiString& name, uint32_t flags) {
  const AnsiString path = get_exe_dir() + "/wav/" + name + ".wav";
  PlaySoundA(path.c_str(), nullptr, flags);
}

}  // namespace

void play_sound(const AnsiString& name) { play(name, SND_FILENAME | SND_ASYNC); }
void play_sound_sync(const AnsiString& name) { play(name, SND_FILENAME); }

void choose_temp_dir() {
  c_qv_open_dialog dialog("");
  dialog.set_filter("すべてのﾌｧｲﾙ|*.*;");
  // A cancelled dialog leaves the stored folder as it was.
  if (!dialog.execute()) return;
  // Only the folder is kept: "/tmp/second/any.file" stores "/tmp/second".
  if (c_config_file* cfg = get_main_config()) cfg->set_string("temp_dir", extract_file_dir(dialog.get_file_name()));
}

}  // namespace paint
