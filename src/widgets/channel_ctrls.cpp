/*
 * Shows a picture's alpha channels as a scrolling column of rows, the last channel on top. Setting
 * a picture creates the rows it lacks and the layout step binds each row to a channel; rows are
 * kept and hidden rather than freed when there are fewer channels. A row holds a bare pointer that
 * can outlive its channel, so drawing and clicks first check it against the picture's present
 * channels.
 */
#include "widgets/channel_ctrls.h"

#include "app/active_view.h"
#include "app/app.h"
#include "commands/command_dispatch.h"
#include "commands/command_ids.h"
#include "commands/layer_commands.h"
#include "document/layer.h"
#include "document/pic.h"
#include "platform/gui/buttons.h"
#include "platform/gui/draw/dib_draw.h"

using paint::AlphaChannel;
using paint::Pic;

namespace {

constexpr TColor current_background = 0xBE8282;  // RGB (130, 130, 190)
constexpr int row_height = 20;

}  // namespace

// --- TChannelTitle -----------------------------------------------------------------------------

TChannelTitle::TChannelTitle(TComponent* owner, TChannelCtrl* r) : sgui::TGraphicControl2(owner), row(r) {}

void TChannelTitle::LeftDown(int, int, WPARAM) {
  AlphaChannel* channel = row->LiveChannel();
  if (!channel) return;
  row->list->picture->SetCurrentChannel(channel);
}

void TChannelTitle::LeftDoubleClick(int, int, WPARAM) {
  AlphaChannel* channel = row->LiveChannel();
  if (!paint::get_app() || !channel) return;
  paint::edit_channel_name(row->list->picture, channel);
}

void TChannelTitle::Draw() {
  AlphaChannel* channel = row->LiveChannel();
  if (!channel) return;
  TCanvas* c = Canvas();
  const int w = Width(), h = Height();
  c->Brush->SetStyle(bsSolid);
  c->Brush->SetColor(row->list->picture->current_channel == channel ? current_background : clWhite);
  c->FillRect(TRect(0, 0, w, h));
  c->Font->SetColor(clBlack);
  // A clear brush keeps the text from painting a box of its own over the background.
  c->Brush->SetStyle(bsClear);
  c->TextOut(3, (h - c->TextHeight(channel->name)) / 2, channel->name);
}

// --- TChannelCtrl ------------------------------------------------------------------------------

TChannelCtrl::TChannelCtrl(TComponent* owner, TChannelCtrls* l) : sgui::TWinControl2(owner), list(l) {
  focus_on_click = false;
  select_button = new TSpeedButton(this);
  select_button->Font()->SetSize(8);
  select_button->SetText("");
  select_button->OnClick = [this](TObject*) { SelectClicked(); };
  select_button->SetParent(this);
  title = new TChannelTitle(this, this);
  title->SetParent(this);
}

AlphaChannel* TChannelCtrl::LiveChannel() const {
  Pic* pic = list ? list->picture : nullptr;
  // Only the pointer is looked up, never followed, so a channel already freed is merely not found.
  // The list is null once the column is being destroyed.
  if (!channel || !pic || pic->channels.index_of(channel) < 0) return nullptr;
  return channel;
}

void TChannelCtrl::SelectClicked() {
  // A channel the picture no longer holds must not reach the command, which reads its tiles.
  AlphaChannel* live = LiveChannel();
  if (!live) return;
  // The command gets its channel through this global, so it must be set before the command runs.
  paint::g_clicked_channel = live;
  paint::exec_command(paint::cmd_select_load_clicked_channel);
}

void TChannelCtrl::LayoutRow() {
  const int R = Height(), Wr = Width();
  select_button->SetBounds(1, 1, R - 2, R - 2);
  const int bw = select_button->Width();
  // The title takes what the button leaves: in a row 200 wide and 20 high the button is 18 wide,
  // and the title runs from 19 for 181 pixels to the right edge.
  title->SetBounds(bw + 1, 1, Wr - bw - 1, R - 2);
}

void TChannelCtrl::Draw() { draw_sunken_frame(Canvas(), 0, 0, Width(), Height()); }

// --- TChannelCtrls -----------------------------------------------------------------------------

TChannelCtrls::TChannelCtrls(TComponent* owner) : TScrollBox2(owner) {}

TChannelCtrls::~TChannelCtrls() {
  // Rows are freed after this body, by the base class, and must not reach back into a list that is
  // gone.
  for (TChannelCtrl* row : rows) row->list = nullptr;
}

void TChannelCtrls::SetPic(Pic* p) {
  picture = p;
  if (!p) {
    for (TChannelCtrl* row : rows) {
      row->channel = nullptr;
      row->Hide();
    }
    return;
  }
  const int n = p->channels.size();
  while (rows.size() < n) {
    auto* row = new TChannelCtrl(this, this);
    row->SetParent(this);
    rows.push_back(row);
  }
  // Clears every row first, so those past the channel count keep no pointer from the picture shown
  // before.
  for (TChannelCtrl* row : rows) row->channel = nullptr;
  Relayout();
  for (int i = n; i < rows.size(); ++i) rows[static_cast<size_t>(i)]->Hide();
}

void TChannelCtrls::Reload() {
  Pic* p = picture;
  // Going through null makes all rows let go of their channels and hide before they are bound
  // afresh.
  SetPic(nullptr);
  SetPic(p);
}

void TChannelCtrls::RepaintChannels(AlphaChannel* now, AlphaChannel* before) {
  // Unused rows have a null channel, which would match a null argument without the first test.
  for (TChannelCtrl* row : rows)
    if (row->channel && (row->channel == now || row->channel == before)) row->Invalidate();
}

void TChannelCtrls::Relayout() {
  Pic* p = picture;
  if (!p) return;
  const int n = p->channels.size();
  const int w = ClientWidth();
  // Also bounded by the rows, as the picture may have gained channels since they were made.
  for (int b = 0; b < n && b < rows.size(); ++b) {
    TChannelCtrl* row = rows[static_cast<size_t>(b)];
    // Reversed order: with three channels row 0 shows channels[2] and row 2 shows channels[0].
    row->channel = p->channels[static_cast<size_t>(n - 1 - b)];
    const TRect bounds(0, b * row_height, w, b * row_height + row_height);
    if (row->BoundsRect() != bounds) row->SetBoundsRect(bounds);
    row->LayoutRow();
    row->Show();
    row->Invalidate();
  }
}
