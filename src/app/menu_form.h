#pragma once
// The menu-bar window: with setting 30580 off, the main menu lives in this small stay-on-top
// window instead of the first document window. It holds no views; dropped files, wheel turns,
// pen proximity and keys go to the current view as on a document window, minimising it
// minimises the application, closing it closes everything, and its title is always the product
// name. Its bounds are kept under "main_form.*" (no window index).

#include <cstdint>
#include <memory>

#include "app/idle_loop.h"
#include "platform/gui/forms.h"

class TMainMenu;
namespace paint {

class TQuorMenu;

class c_config_file;

class TMenuForm : public TForm {
 public:
  explicit TMenuForm(TComponent* owner);
  ~TMenuForm() override;

  class c_idle_handler2 : public c_idle_handler {
   public:
    c_idle_handler2() : c_idle_handler(nullptr, 3) {}
    void on_idle(int budget, bool& done) override;
  };

  void FormCreate();
  void FormDestroy();
  void FormKeyDown(WORD& key, TShiftState shift);
  void FormKeyUp(WORD& key, TShiftState shift);
  void FormCloseQuery(bool& can_close);
  void FormClose(TCloseAction& action);

  void CreateMenu();
  void LoadBounds();
  void SaveBounds();
  void SaveBoundsTo(c_config_file* file);
  void LoadBoundsFrom(c_config_file* file);
  void IdleRefresh();

  void WndProc(TMessage& msg) override;

  TMainMenu* MainMenu1 = nullptr;
  std::unique_ptr<TQuorMenu> menu;
  uint8_t bounds_changed = 0;
  c_idle_handler2 idle_handler;
};

// The single menu-bar window; null when none.
extern TMenuForm* MenuForm;
// Creates it (construction, menu, bounds, show) unless it exists; frees it.
TMenuForm* create_menu_form();
void destroy_menu_form();

}  // namespace paint
