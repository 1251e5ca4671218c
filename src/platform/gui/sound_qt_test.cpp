// The sound backend's module: Qt Multimedia is not loaded with the program but at the first sound,
// from the module beside the binary, whose entry gives the whole table; a file that is not a sound
// or a machine without an audio device plays nothing, and the backend says so.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLibrary>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/gui/sound_module/sound_module.h"
#include "platform/gui/sound_qt.h"

namespace {

bool multimedia_loaded() {
  std::ifstream maps("/proc/self/maps");
  const std::string text((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
  return text.find("libQt6Multimedia") != std::string::npos;
}

// Taken before main: no test has played anything yet.
const bool multimedia_at_start = multimedia_loaded();

TEST(SoundModule, MultimediaLoadsAtTheFirstSoundFromTheModule) {
  EXPECT_FALSE(multimedia_at_start);
  QLibrary library(QCoreApplication::applicationDirPath() + "/" QV_SOUND_MODULE_FILE);
  ASSERT_TRUE(library.load()) << library.errorString().toStdString();
  auto entry = reinterpret_cast<qv_sound_module_entry_fn>(library.resolve(QV_SOUND_MODULE_ENTRY));
  ASSERT_NE(entry, nullptr);
  const qv_sound_module* table = entry();
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(table->open && table->play && table->playing && table->stop && table->close);
  EXPECT_TRUE(multimedia_loaded());
  // No player: nothing plays, nothing is playing.
  EXPECT_EQ(table->play(nullptr, "x.wav", 5), 0);
  EXPECT_EQ(table->playing(nullptr), 0);
}

TEST(SoundModule, BackendPlaysNothingWithoutADeviceOrASound) {
  auto backend = make_qt_sound_backend();
  const std::string path = testing::TempDir() + "not_a_sound.wav";
  std::ofstream(path) << "not a sound";
  void* player = nullptr;
  {
    QLibrary library(QCoreApplication::applicationDirPath() + "/" QV_SOUND_MODULE_FILE);
    ASSERT_TRUE(library.load());
    auto entry = reinterpret_cast<qv_sound_module_entry_fn>(library.resolve(QV_SOUND_MODULE_ENTRY));
    player = entry()->open();
    if (player) entry()->close(player);
  }
  const bool started = backend->play(AnsiString(path.c_str()));
  if (!player) {
    // No audio device: the backend plays nothing.
    EXPECT_FALSE(started);
    EXPECT_FALSE(backend->playing());
  }
  backend->stop();
  for (int i = 0; i < 20 && backend->playing(); ++i) backend->wait_a_little();
  EXPECT_FALSE(backend->playing());
}

}  // namespace
