// The layer group of a panel column as the shipped first layout shows it: the column makes the
// layer list and the two layer rows itself, and places them as soon as the layout is loaded,
// without waiting for a resize.

#include <gtest/gtest.h>

#include "foundation/config_file.h"
#include "panels/panel_column.h"
#include "panels/parked_controls.h"
#include "platform/gui/forms.h"
#include "widgets/layer_ctrls.h"
#include "widgets/layer_panel_rows.h"

using namespace paint;

TEST(LayerGroup, TheColumnMakesAndPlacesTheLayerControlsWhenItsLayoutIsLoaded) {
  TForm* form = new TForm(nullptr);
  form->SetBounds(0, 0, 200, 640);
  auto* column = new TQVPanel(form);
  column->slot = 1;
  column->SetParent(form);
  column->SetBounds(0, 0, 150, 600);
  c_config_file layout(701);
  layout.set_value("panel[0,1].visible", "1");
  layout.set_value("panel[0,1][30].visible", "0");
  layout.set_value("panel[0,1][20].visible", "1");
  column->LoadLayout(&layout, 0);

  c_ctrl_list* group = column->find_group(20);
  auto* head = dynamic_cast<TLayerPanel1*>(group->find_entry(4098)->control);
  auto* list = dynamic_cast<TLayerCtrls*>(group->find_entry(4097)->control);
  auto* buttons = dynamic_cast<TLayerPanel2*>(group->find_entry(4099)->control);
  ASSERT_NE(head, nullptr);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(buttons, nullptr);
  // Header 1..19; the head row laid out for the column's inner width 148 (65 high); the list
  // takes what the fixed rows leave: 600 - (19 + 66 + 23 + 1 + 2) = 489.
  EXPECT_EQ(head->Parent(), column);
  EXPECT_EQ(head->BoundsRect(), Bounds(1, 20, 148, 65));
  EXPECT_EQ(list->BoundsRect(), Bounds(1, 86, 148, 489));
  EXPECT_EQ(buttons->BoundsRect(), Bounds(1, 576, 148, 22));
  EXPECT_EQ(buttons->delete_layer->Left(), 148 - 22);
  form->Free();
  purge_parked_controls();
}
