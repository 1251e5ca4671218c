// Other programs' windows behind the transport: with the default one the program sees only its
// own windows; a scripted one shows its windows with their titles and takes the messages sent
// to them; records from another program reach a window as WM_COPYDATA.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/foreign_windows.h"
#include "platform/gui/forms.h"

namespace {

// The equality lets the whole log be compared with an expected list in one check.
struct sent {
  uint64_t id;
  UINT msg;
  bool operator==(const sent&) const = default;
};

// Plays the window system: the test edits list to make windows come and go and reads log to see
// what was delivered. The fixed answer 7 differs from the 0 of the default transport.
class scripted_transport : public window_transport {
 public:
  std::vector<foreign_window> windows() override { return list; }
  LRESULT send(uint64_t id, UINT msg, WPARAM, LPARAM) override {
    log.push_back({id, msg});
    return 7;
  }
  std::vector<foreign_window> list;
  std::vector<sent> log;
};

// EnumWindows takes a plain function pointer, so the lambda cannot capture; the vector travels
// through the LPARAM instead.
std::vector<std::string> titles_of_all_windows() {
  std::vector<std::string> titles;
  EnumWindows(
      [](HWND w, LPARAM data) -> BOOL {
        char title[256];
        GetWindowTextA(w, title, sizeof title);
        reinterpret_cast<std::vector<std::string>*>(data)->push_back(title);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&titles));
  return titles;
}

// Goes through all windows without stopping early. With two windows of the same title, ids 12 and
// 13 in the scripted list, it therefore returns the one for 13.
HWND find_by_title(const char* wanted) {
  struct search {
    const char* title;
    HWND found;
  } s{wanted, nullptr};
  EnumWindows(
      [](HWND w, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<search*>(data);
        char title[256];
        GetWindowTextA(w, title, sizeof title);
        if (std::string(title) == s->title) s->found = w;  // the last match wins
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

TEST(ForeignWindows, TheDefaultTransportShowsOnlyOurOwnWindows) {
  TForm* form = create_object<TForm>(nullptr);
  form->SetCaption("Quorvalin test window");
  const std::vector<std::string> titles = titles_of_all_windows();
  // Only looks for the form's title among the others, so further forms open in the process do no
  // harm.
  EXPECT_NE(std::find(titles.begin(), titles.end(), "Quorvalin test window"), titles.end());
  EXPECT_EQ(find_by_title("QuorvalinRecorder"), nullptr);
  form->Free();
}

TEST(ForeignWindows, AScriptedTransportsWindowsTakeMessages) {
  scripted_transport t;
  t.list = {{11, "Notes"}, {12, "QuorvalinRecorder"}, {13, "QuorvalinRecorder"}};
  hook_scope<decltype(window_transport_hook)> scope(window_transport_hook, [&] { return &t; });
  HWND recorder = find_by_title("QuorvalinRecorder");
  ASSERT_NE(recorder, nullptr);
  // The 7 shows that the transport's answer comes back as the result of SendMessage.
  EXPECT_EQ(SendMessage(recorder, 0x9B03, 0, 0), 7);
  EXPECT_EQ(t.log, (std::vector<sent>{{13, 0x9B03}}));
  EXPECT_EQ(find_by_title("QuorvalinRecorder"), recorder) << "a window keeps its handle";
  // Six bytes leave room for five letters and the closing zero.
  char title[6];
  EXPECT_EQ(GetWindowTextA(recorder, title, sizeof title), 5);
  EXPECT_STREQ(title, "Quorv");

  // Gone from the window system: the handle stays, the message goes nowhere in particular.
  t.list.clear();
  EXPECT_EQ(find_by_title("QuorvalinRecorder"), nullptr);
  SendMessage(recorder, 0x9B03, 0, 0);
  EXPECT_EQ(t.log.size(), 2u);
  forget_foreign_windows();
}

TEST(ForeignWindows, ARecordFromAnotherProgramArrivesAsCopyData) {
  struct receiver : TForm {
    using TForm::TForm;
    void WndProc(TMessage& m) override {
      if (m.Msg == WM_COPYDATA) {
        const auto* record = reinterpret_cast<const COPYDATASTRUCT*>(m.LParam);
        // Copies by the given length, as the record promises no closing zero, and does so inside
        // the handler, because the record is gone once receive_copy_data returns.
        received.assign(static_cast<const char*>(record->lpData), record->cbData);
        tag = record->dwData;
        m.Result = 1;
        return;
      }
      TForm::WndProc(m);
    }
    std::string received;
    uintptr_t tag = 0;
  };
  auto* form = create_object<receiver>(nullptr);
  const std::string bytes = "record bytes";
  EXPECT_EQ(receive_copy_data(form, nullptr, 5, bytes.data(), static_cast<DWORD>(bytes.size())), 1);
  EXPECT_EQ(form->received, bytes);
  EXPECT_EQ(form->tag, 5u);
  // Without a target the call answers 0 before it builds a record.
  EXPECT_EQ(receive_copy_data(nullptr, nullptr, 5, bytes.data(), 3), 0);
  form->Free();
}

}  // namespace
