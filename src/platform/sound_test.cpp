// Playing sounds: only files that exist, without waiting or waiting at most a second on the
// clock, through whichever backend is installed (the default plays nothing).

#include "platform/sound.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"
#include "test_support.h"

namespace {

// A backend whose sound lasts a set number of waits. Each wait moves the fake clock 100 ms, so the
// waiting loop in PlaySoundA runs out without real time passing.
class scripted_backend : public sound_backend {
 public:
  explicit scripted_backend(fake_clock& c) : clock(c) {}
  bool play(const AnsiString& path) override {
    played.push_back(path);
    waits = 0;
    return playable;
  }
  // With ends_after 3 the sound still plays at waits 0, 1 and 2 and has ended at 3; a negative
  // value leaves only the time limit to end the loop.
  bool playing() override { return ends_after < 0 || waits < ends_after; }
  void wait_a_little() override {
    ++waits;
    clock.advance(100);
  }
  void stop() override { ++stops; }

  fake_clock& clock;
  std::vector<AnsiString> played;
  bool playable = true;
  int ends_after = 3;  // waits until the sound ends; negative: never
  int waits = 0;
  int stops = 0;
};

class Sound : public ::testing::Test {
 protected:
  Sound() : backend(clock), scope(sound_backend_hook, [this] { return &backend; }) {
    qvtest::write_file(dir.file("ding.wav"), "RIFF");
  }
  // The order of these members matters: backend keeps a reference to clock, and the installed hook
  // returns backend's address, so each is built after what it uses and destroyed before it.
  fake_clock clock;
  scripted_backend backend;
  hook_scope<decltype(sound_backend_hook)> scope;
  qvtest::scratch_dir dir;
};

TEST_F(Sound, WithoutWaiting) {
  EXPECT_EQ(PlaySoundA(dir.file("ding.wav").c_str(), nullptr, SND_FILENAME | SND_ASYNC), 1);
  EXPECT_EQ(backend.played, std::vector<AnsiString>{dir.file("ding.wav")});
  EXPECT_EQ(backend.waits, 0);
}

TEST_F(Sound, WaitingUntilTheEndOrOneSecond) {
  EXPECT_EQ(PlaySoundA(dir.file("ding.wav").c_str(), nullptr, SND_FILENAME), 1);
  EXPECT_EQ(backend.waits, 3) << "until the sound ended";
  backend.ends_after = -1;
  const uint32_t start = timeGetTime();
  EXPECT_EQ(PlaySoundA(dir.file("ding.wav").c_str(), nullptr, SND_FILENAME | SND_SYNC), 1);
  // After ten waits of 100 ms the elapsed time is 1000, which is no longer below the limit.
  EXPECT_EQ(backend.waits, 10) << "a sound that does not end is waited for one second";
  EXPECT_EQ(timeGetTime() - start, 1000u);
}

TEST_F(Sound, AMissingFilePlaysNothing) {
  EXPECT_EQ(PlaySoundA(dir.file("none.wav").c_str(), nullptr, SND_FILENAME), 0);
  EXPECT_EQ(PlaySoundA(dir.file("ding.wav").c_str(), nullptr, SND_ASYNC), 0) << "not named as a file";
  EXPECT_TRUE(backend.played.empty());
  // play now returns false, so PlaySoundA returns before its loop although the flags ask for
  // waiting.
  backend.playable = false;
  EXPECT_EQ(PlaySoundA(dir.file("ding.wav").c_str(), nullptr, SND_FILENAME), 0);
  EXPECT_EQ(backend.waits, 0) << "nothing played, nothing waited for";
  // The null name is handled before the flags are looked at, so flags of 0 still stop the sounds.
  EXPECT_EQ(PlaySoundA(nullptr, nullptr, 0), 1);
  EXPECT_EQ(backend.stops, 1);
}

TEST(SoundDefault, PlaysNothing) {
  qvtest::scratch_dir dir;
  qvtest::write_file(dir.file("ding.wav"), "RIFF");
  EXPECT_EQ(PlaySoundA(dir.file("ding.wav").c_str(), nullptr, SND_FILENAME), 0);
}

TEST(Clock, FakeClockAndMessageTime) {
  {
    // Starts 2 ms before the 32-bit clock wraps: 0xFFFFFFFE + 5 gives 3, and 3 - 0xFFFFFFFE gives
    // 5 again.
    fake_clock clock(0xFFFFFFFEu);
    stamp_message_time(timeGetTime());
    clock.advance(5);
    EXPECT_EQ(timeGetTime(), 3u);
    EXPECT_EQ(timeGetTime() - GetMessageTime(), 5u);
  }
  EXPECT_FALSE(clock_hook.installed()) << "the real clock is back";
}

}  // namespace
