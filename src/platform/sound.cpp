/*
 * Plays a sound file through whichever backend the hook returns. A request passes the null, flag
 * and file checks before it reaches the backend, and a synchronous one then polls until the sound
 * ends or the limit passes.
 */
#include "platform/sound.h"

#include "platform/clock.h"
#include "platform/file_system.h"

namespace {

class silent_backend : public sound_backend {
 public:
  bool play(const AnsiString&) override { return false; }
  bool playing() override { return false; }
  void wait_a_little() override {}
  void stop() override {}
};

}  // namespace

hook<sound_backend*()> sound_backend_hook([]() -> sound_backend* {
  static silent_backend silent;
  return &silent;
});

int PlaySoundA(const char* name, void*, uint32_t flags) {
  sound_backend* backend = sound_backend_hook();
  if (!backend) return 0;
  if (!name) {
    backend->stop();
    return 1;
  }
  // Only files are played: the program names no sound of the system.
  if (!(flags & SND_FILENAME) || !file_exists(name)) return 0;
  if (!backend->play(name)) return 0;
  if (!(flags & SND_ASYNC)) {
    // Unsigned subtraction keeps the elapsed time right when the millisecond clock wraps to zero.
    const uint32_t start = timeGetTime();
    while (backend->playing() && timeGetTime() - start < sound_wait_limit_ms) backend->wait_a_little();
  }
  return 1;
}
