// Dropped files: a window that accepts them gets WM_DROPFILES with the local paths in the order
// of the drop, also for a drop on a child; the handle answers the platform's queries.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/gui/drop_files.h"
#include "platform/gui/forms.h"

namespace {

// Reads everything while the message is being handled, because the handle is dead once the event
// has been sent; the test then looks at the copies.
class drop_form : public TForm {
 public:
  using TForm::TForm;
  void WndProc(TMessage& m) override {
    if (m.Msg == WM_DROPFILES) {
      auto drop = reinterpret_cast<HDROP>(m.WParam);
      const UINT n = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
      for (UINT i = 0; i < n; ++i) {
        // The first query gives the length without the closing zero, so the second one passes one
        // byte more; the zero lands on the string's own terminator.
        std::string name(DragQueryFileA(drop, i, nullptr, 0), '?');
        DragQueryFileA(drop, i, name.data(), static_cast<UINT>(name.size() + 1));
        files.push_back(name);
      }
      // Five bytes hold four characters and the zero, so the first path comes back as "/tmp".
      char shortened[5];
      short_copy = DragQueryFileA(drop, 0, shortened, sizeof shortened);
      short_text = shortened;
      past_end = DragQueryFileA(drop, n, shortened, sizeof shortened);
      DragQueryPoint(drop, &point);
      if (finish) DragFinish(drop);
      // Kept past its life on purpose: the test passes it back to check that the query answers 0.
      last = drop;
      return;
    }
    TForm::WndProc(m);
  }
  std::vector<std::string> files;
  // past_end starts at 99 so that a 0 can only come from the query.
  UINT short_copy = 0, past_end = 99;
  std::string short_text;
  POINT point;
  bool finish = true;
  HDROP last = nullptr;
};

TEST(DropFiles, TheFilesArriveInTheOrderOfTheDrop) {
  auto* form = create_object<drop_form>(nullptr);
  auto* child = new TCustomControl(form);
  child->SetParent(form);
  child->SetBounds(0, 0, 50, 50);
  DragAcceptFiles(form, TRUE);

  QMimeData data;
  // The web address sits between local files to show that it is left out without disturbing the
  // order of the others, which leaves three paths of the four entries.
  data.setUrls({QUrl::fromLocalFile("/tmp/a picture.psd"), QUrl("https://example.com/x.png"),
                QUrl::fromLocalFile("/tmp/絵.png"), QUrl::fromLocalFile("/tmp/c.bmp")});
  QDragEnterEvent enter(QPoint(7, 8), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(form->widget(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(7, 8), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(form->widget(), &drop);
  EXPECT_EQ(form->files, (std::vector<std::string>{"/tmp/a picture.psd", "/tmp/絵.png", "/tmp/c.bmp"}));
  EXPECT_EQ(form->short_copy, 4u);
  EXPECT_EQ(form->short_text, "/tmp");
  EXPECT_EQ(form->past_end, 0u);
  EXPECT_EQ(form->point.x, 7);
  EXPECT_EQ(form->point.y, 8);
  EXPECT_EQ(DragQueryFileA(form->last, 0xFFFFFFFF, nullptr, 0), 0u) << "a finished handle answers nothing";

  // A window that does not finish the handle: the platform lets it go after the message.
  form->finish = false;
  // The same event is sent again, this time with the handler leaving the handle alone; the guard
  // in translate_drop must have released it by the time sendEvent returns.
  QCoreApplication::sendEvent(form->widget(), &drop);
  EXPECT_EQ(DragQueryFileA(form->last, 0xFFFFFFFF, nullptr, 0), 0u);

  // Nothing but remote addresses: no message.
  form->files.clear();
  QMimeData remote;
  remote.setUrls({QUrl("https://example.com/x.png")});
  QDropEvent nothing(QPointF(1, 1), Qt::CopyAction, &remote, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(form->widget(), &nothing);
  EXPECT_TRUE(form->files.empty());

  DragAcceptFiles(form, FALSE);
  EXPECT_FALSE(form->widget()->acceptDrops());
  form->Free();
}

}  // namespace
