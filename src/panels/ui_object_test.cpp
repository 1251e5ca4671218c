/*
 * Tests the modal wrapper with a scripted user and a settings object owned by the fixture. The
 * fixture replaces the layout and modal hooks, so show_modal reads and writes layout_ and the
 * dialog is answered by answer_, which a test must set before it opens a form. An answer either
 * returns a result at once or goes through run_and, which runs the real modal loop and acts on the
 * form from inside it.
 */
#include "panels/ui_object.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <QWidget>
#include <functional>

#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "platform/gui/forms.h"
#include "platform/gui/stdctrls.h"

namespace {

// A dialog made the way every dialog is: a builder creating the form and its buttons, and a
// behaviour class on top of it.
class TSampleFormObjectBase : public TQVUIObject {
 public:
  TSampleFormObjectBase() {
    Form = new TForm(nullptr);
    Form->SetBounds(0, 0, 300, 200);
    Form->SetText("SampleForm");
    Ok = new TButton(nullptr);
    Ok->SetParent(Form);
    Ok->SetText("OK");
    Ok->ModalResult = mrOk;
    Ok->SetBounds(100, 150, 75, 25);
    Cancel = new TButton(nullptr);
    Cancel->SetParent(Form);
    Cancel->SetText("Cancel");
    Cancel->ModalResult = mrCancel;
    Cancel->SetBounds(200, 150, 75, 25);
  }
  ~TSampleFormObjectBase() override { FreeAndNil(Form); }

  TForm* Form = nullptr;
  TButton* Ok = nullptr;
  TButton* Cancel = nullptr;
};

class TSampleFormObject : public TSampleFormObjectBase {};

class GeneForm : public ::testing::Test {
 protected:
  GeneForm()
      : layout_scope_(layout_config_hook, [this] { return layout_present_ ? &layout_ : nullptr; }),
        modal_scope_(modal_dialog_hook, [this](TCustomForm& f) { return answer_(f); }) {}

  // Runs the real modal loop and lets `act` close it once it is running.
  static int run_and(TCustomForm& f, std::function<void(TCustomForm&)> act) {
    // The zero timer fires only when events are processed, so act meets a loop that is already
    // running. Calling act directly would set the modal result before the loop starts.
    QTimer::singleShot(0, [&f, act] { act(f); });
    return run_modal_loop(f);
  }

  paint::c_config_file layout_{701};
  bool layout_present_ = true;
  std::function<int(TCustomForm&)> answer_;
  // The scopes come after the members their lambdas read: members are destroyed in reverse order,
  // so both scopes go while layout_ and answer_ still exist.
  hook_scope<decltype(layout_config_hook)> layout_scope_;
  hook_scope<decltype(modal_dialog_hook)> modal_scope_;
};

TEST_F(GeneForm, FirstOpeningIsCentredAndACancelledMoveIsRememberedForTheNext) {
  c_gene_form wrapper("sample_dialog");
  // show_modal sets poScreenCenter or poDesigned, so a leftover poDefault would show that the
  // answer never ran.
  TPosition mode = poDefault;
  int shown_left = -1, shown_top = -1;
  answer_ = [&](TCustomForm& f) {
    mode = f.Position;
    return run_and(f, [&](TCustomForm& form) {
      shown_left = form.Left();
      shown_top = form.Top();
      form.SetBounds(40, 60, form.Width(), form.Height());
      form.SetModalResult(mrCancel);
    });
  };
  {
    // The first dialog is destroyed at the end of this block. The second opens from a fresh form,
    // so its place of 40, 60 can only come from the settings.
    TSampleFormObject o;
    EXPECT_EQ(wrapper.show_modal(o.Form), 2);
  }
  EXPECT_EQ(mode, poScreenCenter);
  EXPECT_EQ(shown_left, 250) << "(800 - 300) / 2 on the offscreen screen";
  EXPECT_EQ(shown_top, 300) << "(800 - 200) / 2";
  EXPECT_EQ(layout_.get_int("sample_dialog.form_left", -1), 40);
  EXPECT_EQ(layout_.get_int("sample_dialog.form_top", -1), 60);

  // A second wrapper with the same key (the expand and shrink dialogs share one) opens there.
  c_gene_form same_key("sample_dialog");
  TSampleFormObject o;
  answer_ = [&](TCustomForm& f) {
    mode = f.Position;
    return run_and(f, [&](TCustomForm& form) {
      shown_left = form.Left();
      shown_top = form.Top();
      o.Ok->Click();
    });
  };
  EXPECT_EQ(same_key.show_modal(o.Form), 1) << "the OK button";
  EXPECT_EQ(mode, poDesigned);
  EXPECT_EQ(shown_left, 40);
  EXPECT_EQ(shown_top, 60);
}

// A place on no screen opens the dialog centred; one that lets part of it off the screen's work
// area (800 x 800 here) moves the 300 x 200 dialog in, wholly.
TEST_F(GeneForm, ThePlaceStoredOffEveryScreenOpensCentredAndOneAtItsEdgeMovesIn) {
  // The shown place is checked only for rows that are not centred. At 790, 790 the dialog would
  // reach 1090, 990, so it moves to 800 - 300 = 500 and 800 - 200 = 600. At -2000 its right edge
  // is -1700, off the screen. The row 0, 0 shows that zero is a real place and not a missing one.
  struct place {
    int left, top;
    bool centred;
    int shown_left, shown_top;
  } cases[] = {
      {5000, 5000, true, 0, 0},
      {-2000, 100, true, 0, 0},
      {100, 2147483000, true, 0, 0},
      {790, 790, false, 500, 600},  // still touches the screen
      {-100, 700, false, 0, 600},
      {0, 0, false, 0, 0},
  };
  for (const place& c : cases) {
    // Both keys are set again for every row, because the previous show_modal wrote the form's
    // final place over them.
    layout_.set_int("probe.form_left", c.left);
    layout_.set_int("probe.form_top", c.top);
    TPosition mode = poDefault;
    int left = 0, top = 0;
    answer_ = [&](TCustomForm& f) {
      mode = f.Position;
      left = f.Left();
      top = f.Top();
      return 2;
    };
    TSampleFormObject o;
    c_gene_form("probe").show_modal(o.Form);
    EXPECT_EQ(mode, c.centred ? poScreenCenter : poDesigned) << c.left << "," << c.top;
    if (!c.centred) {
      EXPECT_EQ(left, c.shown_left) << c.left << "," << c.top;
      EXPECT_EQ(top, c.shown_top) << c.left << "," << c.top;
    }
  }
}

TEST_F(GeneForm, TheCloseBoxAndANullFormGiveCancel) {
  c_gene_form wrapper("close_dialog");
  answer_ = [&](TCustomForm& f) { return run_and(f, [](TCustomForm& form) { form.window_widget()->close(); }); };
  {
    TSampleFormObject o;
    EXPECT_EQ(wrapper.show_modal(o.Form), 2);
  }
  EXPECT_NE(layout_.find_item("close_dialog.form_left"), nullptr) << "stored after any close";

  bool asked = false;
  answer_ = [&](TCustomForm&) {
    asked = true;
    return 1;
  };
  // The null check comes before the settings and the modal hook are used, so neither the question
  // nor a stored key may appear.
  EXPECT_EQ(c_gene_form("null_dialog").show_modal(nullptr), 2);
  EXPECT_FALSE(asked);
  EXPECT_EQ(layout_.find_item("null_dialog.form_left"), nullptr);
}

TEST_F(GeneForm, WithoutASettingsStoreTheDialogOpensCentredAndNothingIsKept) {
  // The layout hook now returns null. The left value then keeps its marker, which selects the
  // centred opening, and the write after closing is skipped.
  layout_present_ = false;
  TPosition mode = poDefault;
  answer_ = [&](TCustomForm& f) {
    mode = f.Position;
    return 1;
  };
  TSampleFormObject o;
  EXPECT_EQ(c_gene_form("lonely_dialog").show_modal(o.Form), 1);
  EXPECT_EQ(mode, poScreenCenter);
  EXPECT_TRUE(layout_.items().empty());
}

}  // namespace
