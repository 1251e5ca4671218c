#include "platform/gui/sound_qt.h"

#include <QCoreApplication>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QThread>
#include <QUrl>
#include <map>

#include "platform/gui/qt_bridge.h"

namespace {

class c_qt_sound_backend : public sound_backend {
 public:
  bool play(const AnsiString& path) override {
    if (!QCoreApplication::instance()) return false;
    if (!device_checked_) {
      has_device_ = !QMediaDevices::audioOutputs().isEmpty();
      device_checked_ = true;
    }
    if (!has_device_) return false;
    QSoundEffect* effect = effect_of(qstr(path));
    if (current_ && current_ != effect) current_->stop();
    current_ = effect;
    effect->play();
    return true;
  }

  bool playing() override {
    return current_ && (current_->isPlaying() || current_->status() == QSoundEffect::Loading);
  }

  void wait_a_little() override {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
    QThread::msleep(5);
  }

  void stop() override {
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

  bool device_checked_ = false;
  bool has_device_ = false;
  std::map<QString, std::unique_ptr<QSoundEffect>> effects_;
  QSoundEffect* current_ = nullptr;
};

}  // namespace

std::unique_ptr<sound_backend> make_qt_sound_backend() { return std::make_unique<c_qt_sound_backend>(); }
