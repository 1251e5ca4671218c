#pragma once
// The sound backend over Qt Multimedia's QSoundEffect, which lives in a shared module beside the
// program (sound_module/): the module, and with it the audio device, is looked for at the first
// sound only; without either nothing plays. A new sound stops the one playing, as the platform's
// PlaySound does. Effects are kept per file for the next time.

#include <memory>

#include "platform/sound.h"

std::unique_ptr<sound_backend> make_qt_sound_backend();
