#pragma once
// The backing image of a windowed control: what its own painting and the painting of its
// windowless children draw into, shown by the widget. Shared by the control sources.

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/gui/control_state.h"
#include "platform/gui/controls.h"
#include "platform/gui/draw/gdi.h"
#include "platform/gui/draw/graphics.h"
#include "platform/gui/qt_bridge.h"

// A w x h RGB32 image holding the old one's pixels at its top-left corner (as far as they reach,
// and at most keep_w x keep_h of them for an RGB32 one) and the background colour everywhere
// else. Each pixel is written once: large images cost most in writing.
inline QImage resized_backing_image(const QImage& old, int w, int h, QRgb background, int keep_w_max = INT_MAX,
                                    int keep_h_max = INT_MAX) {
  QImage next(w, h, QImage::Format_RGB32);
  if (next.isNull()) return next;
  const QRgb fill = background | 0xFF000000u;
  const bool copies = !old.isNull() && old.format() == QImage::Format_RGB32;
  const int keep_w = copies ? std::min({w, old.width(), keep_w_max}) : 0;
  const int keep_h = copies ? std::min({h, old.height(), keep_h_max}) : 0;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(next.scanLine(y));
    int x = 0;
    if (y < keep_h) {
      std::memcpy(row, old.constScanLine(y), static_cast<size_t>(keep_w) * sizeof(QRgb));
      x = keep_w;
    }
    std::fill(row + x, row + w, fill);
  }
  if (!copies && !old.isNull()) {
    QPainter p(&next);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, old);
  }
  return next;
}

// The image is made at its new size only when something reads or draws it: a window is resized
// many times while its layout settles (before anything is drawn), and each image made in between
// cost its writing and its fresh memory. Until then the old image stays with the size asked for
// and the part of it that the resizes kept (the smallest width and height of the chain); what it
// is made into is what making each image in turn would have left: the old pixels in the kept
// part and the background elsewhere. A resize with another background colour makes the image of
// the sizes before it first.
struct TWinControl::backing : c_draw_target {
  explicit backing(TWinControl* o) : owner(o) {}
  c_surface surface() override { return image_surface(current()); }
  void changed(const TRect& r) override {
    QWidget* w = owner->widget_;
    if (w && !owner->in_paint_ && control_state::g_locked != owner) w->update(QRect(r.Left, r.Top, r.Width(), r.Height()));
  }
  int width() const { return resizing ? want_w : image.width(); }
  int height() const { return resizing ? want_h : image.height(); }
  bool null() const { return resizing ? false : image.isNull(); }
  void resize(int w, int h) {
    if (w == width() && h == height()) return;
    if (w <= 0 || h <= 0) {
      resizing = false;
      image = QImage();
      return;
    }
    const QRgb background = qcolor(ColorToRGB(owner->color_)).rgb();
    if (resizing && background != want_background) current();
    if (!resizing) {
      if (!image.isNull() && image.format() != QImage::Format_RGB32) {
        image = resized_backing_image(image, w, h, background);
        return;
      }
      resizing = true;
      keep_w = image.width();
      keep_h = image.height();
      want_background = background;
    }
    want_w = w;
    want_h = h;
    keep_w = std::min(keep_w, w);
    keep_h = std::min(keep_h, h);
  }
  // The image at the size last asked for.
  QImage& current() {
    if (!resizing) return image;
    resizing = false;
    if (keep_w == want_w && keep_h == want_h && image.width() == want_w && image.height() == want_h) return image;
    image = resized_backing_image(image, want_w, want_h, want_background, keep_w, keep_h);
    return image;
  }
  TWinControl* owner;
  QImage image;
  QRegion pending;
  bool resizing = false;
  int want_w = 0, want_h = 0, keep_w = 0, keep_h = 0;
  QRgb want_background = 0;
};
