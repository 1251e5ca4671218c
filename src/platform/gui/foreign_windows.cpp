#include "platform/gui/foreign_windows.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/gui/controls.h"
#include "platform/gui/forms.h"

namespace {

class null_transport : public window_transport {
 public:
  std::vector<foreign_window> windows() override { return {}; }
  LRESULT send(uint64_t, UINT, WPARAM, LPARAM) override { return 0; }
};

// Another program's window: every message sent to it goes through the transport.
class c_foreign_window : public TWinControl {
 public:
  c_foreign_window(uint64_t id, const AnsiString& title) : TWinControl(nullptr), id_(id) { text_ = title; }
  void retitle(const AnsiString& title) { text_ = title; }
  // Does not call the base class, so a message is answered by the transport alone. The hook is
  // asked anew for each message, so a replaced transport takes effect at once.
  void WndProc(TMessage& msg) override {
    window_transport* t = window_transport_hook();
    msg.Result = t ? t->send(id_, msg.Msg, msg.WParam, msg.LParam) : 0;
  }

 private:
  uint64_t id_;
};

std::map<uint64_t, c_foreign_window*>& stand_ins() {
  static std::map<uint64_t, c_foreign_window*> m;
  return m;
}

HWND stand_in(const foreign_window& w) {
  // A reference into the map: an unknown id gets a null entry here, which the next line fills.
  c_foreign_window*& c = stand_ins()[w.id];
  if (!c) c = new c_foreign_window(w.id, w.title);
  else c->retitle(w.title);
  return c;
}

}  // namespace

hook<window_transport*()> window_transport_hook([]() -> window_transport* {
  static null_transport none;
  return &none;
});

BOOL EnumWindows(WNDENUMPROC proc, LPARAM data) {
  if (!proc) return FALSE;
  // The list is complete before the first call, so a window that proc opens does not join this
  // pass.
  std::vector<HWND> windows;
  for (int i = 0; i < form_count(); ++i)
    if (!form_at(i)->Parent()) windows.push_back(form_at(i));
  if (window_transport* t = window_transport_hook())
    for (const foreign_window& w : t->windows()) windows.push_back(stand_in(w));
  for (HWND w : windows)
    if (!proc(w, data)) break;
  return TRUE;
}

int GetWindowTextA(HWND w, char* buffer, int size) {
  if (!w || !buffer || size <= 0) return 0;
  const AnsiString title = w->Text();
  const size_t n = std::min(title.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, title.data(), n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

LRESULT receive_copy_data(HWND target, HWND sender, uintptr_t tag, const void* data, DWORD size) {
  if (!target) return 0;
  // The record lives on this stack frame, so a receiver must copy what it wants to keep before it
  // returns.
  COPYDATASTRUCT record;
  record.dwData = tag;
  record.cbData = size;
  record.lpData = const_cast<void*>(data);
  return target->Perform(WM_COPYDATA, reinterpret_cast<WPARAM>(sender), reinterpret_cast<LPARAM>(&record));
}

void forget_foreign_windows() {
  for (auto& [id, w] : stand_ins()) w->Free();
  stand_ins().clear();
}
