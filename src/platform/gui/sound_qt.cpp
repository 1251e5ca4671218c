#include "platform/gui/sound_qt.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QThread>

#include "platform/gui/sound_module/sound_module.h"

namespace {

class c_qt_sound_backend : public sound_backend {
 public:
  ~c_qt_sound_backend() override {
    // The module stays loaded: Qt's objects of it may still be referred to while the
    // application object goes.
    if (player_) module_->close(player_);
  }

  bool play(const AnsiString& path) override {
    if (!QCoreApplication::instance()) return false;
    if (!opened_) open();
    if (!player_) return false;
    return module_->play(player_, path.data(), path.size()) != 0;
  }

  bool playing() override { return player_ && module_->playing(player_) != 0; }

  void wait_a_little() override {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
    QThread::msleep(5);
  }

  void stop() override {
    if (player_) module_->stop(player_);
  }

 private:
  // The module beside the program, else wherever the loader finds it; then its player.
  void open() {
    opened_ = true;
    QLibrary library(QCoreApplication::applicationDirPath() + "/" QV_SOUND_MODULE_FILE);
    if (!library.load()) {
      library.setFileName(QV_SOUND_MODULE_FILE);
      if (!library.load()) return;
    }
    auto entry = reinterpret_cast<qv_sound_module_entry_fn>(library.resolve(QV_SOUND_MODULE_ENTRY));
    module_ = entry ? entry() : nullptr;
    if (module_) player_ = module_->open();
  }

  bool opened_ = false;
  const qv_sound_module* module_ = nullptr;
  void* player_ = nullptr;
};

}  // namespace

std::unique_ptr<sound_backend> make_qt_sound_backend() { return std::make_unique<c_qt_sound_backend>(); }
