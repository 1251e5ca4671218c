// The player of the sound module over Qt Multimedia's QSoundEffect: a new sound stops the one
// playing, as the platform's PlaySound does; effects are kept per file for the next time.

#include "platform/gui/sound_module/sound_module.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QString>
#include <QUrl>
#include <map>
#include <memory>

namespace {

class player {
 public:
  bool play(const QString& path) {
    QSoundEffect* effect = effect_of(path);
    if (current_ && current_ != effect) current_->stop();
    current_ = effect;
    effect->play();
    return true;
  }

  bool playing() const { return current_ && (current_->isPlaying() || current_->status() == QSoundEffect::Loading); }

  void stop() {
    for (auto& [path, effect] : effects_) effect->stop();
  }

 private:
  // Effects are made on first use and kept; a program has a few dozen sounds at most, so one
  // that is not playing is let go only past that.
  QSoundEffect* effect_of(const QString& path) {
    auto it = effects_.find(path);
    if (it != effects_.end()) return it->second.get();
    if (effects_.size() >= 64) {
      for (auto e = effects_.begin(); e != effects_.end(); ++e)
        if (e->second.get() != current_) {
          effects_.erase(e);
          break;
        }
    }
    auto effect = std::make_unique<QSoundEffect>();
    effect->setSource(QUrl::fromLocalFile(path));
    return effects_.emplace(path, std::move(effect)).first->second.get();
  }

  std::map<QString, std::unique_ptr<QSoundEffect>> effects_;
  QSoundEffect* current_ = nullptr;
};

void* open_player() {
  if (QMediaDevices::audioOutputs().isEmpty()) return nullptr;
  return new player;
}

int play(void* p, const char* path, size_t n) {
  return p && static_cast<player*>(p)->play(QString::fromUtf8(path, static_cast<qsizetype>(n))) ? 1 : 0;
}

int playing(void* p) { return p && static_cast<player*>(p)->playing() ? 1 : 0; }

void stop(void* p) {
  if (p) static_cast<player*>(p)->stop();
}

void close_player(void* p) { delete static_cast<player*>(p); }

const qv_sound_module table{open_player, play, playing, stop, close_player};

}  // namespace

extern "C" __attribute__((visibility("default"))) const qv_sound_module* qv_sound_module_entry() { return &table; }
