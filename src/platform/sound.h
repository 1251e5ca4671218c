#pragma once
// Playing sound files (PlaySound of the platform's multimedia library) through a backend: the
// window layer installs one over the desktop's audio; the default, for tests and machines
// without audio, plays nothing. A missing file plays nothing (no default sound), and a sound
// played to its end is waited for at most sound_wait_limit_ms, so a sound never holds up the
// program (its exit sound included).

#include <cstdint>

#include "platform/ansi_string.h"
#include "platform/hook.h"

constexpr uint32_t SND_SYNC = 0x0000;
constexpr uint32_t SND_ASYNC = 0x0001;
constexpr uint32_t SND_NODEFAULT = 0x0002;
constexpr uint32_t SND_FILENAME = 0x00020000;

constexpr uint32_t sound_wait_limit_ms = 1000;

class sound_backend {
 public:
  virtual ~sound_backend() = default;
  // Starts the file; false when nothing plays (no file, no device, not a sound).
  virtual bool play(const AnsiString& path) = 0;
  // Whether the last sound started is still playing.
  virtual bool playing() = 0;
  // Lets the sound go on for a short while (a few milliseconds) while a caller waits for it.
  virtual void wait_a_little() = 0;
  // Stops every sound.
  virtual void stop() = 0;
};

// The backend in use; the default plays nothing.
extern hook<sound_backend*()> sound_backend_hook;

// name is a file path (SND_FILENAME); null stops every sound. Without SND_ASYNC it returns when
// the sound has ended or the wait limit has passed on the clock. TRUE (1) when a sound started.
int PlaySoundA(const char* name, void* module, uint32_t flags);
