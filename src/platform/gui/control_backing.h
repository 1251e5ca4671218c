#pragma once
// The backing image of a windowed control: what its own painting and the painting of its
// windowless children draw into, shown by the widget. Shared by the control sources.

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <algorithm>
#include <cstring>

#include "platform/gui/control_state.h"
#include "platform/gui/controls.h"
#include "platform/gui/draw/gdi.h"
#include "platform/gui/draw/graphics.h"
#include "platform/gui/qt_bridge.h"

// A w x h RGB32 image holding the old one's pixels at its top-left corner (as far as they reach)
// and the background colour everywhere else. Each pixel is written once: a window is resized
// several times while its layout settles, and large images cost most in writing.
inline QImage resized_backing_image(const QImage& old, int w, int h, QRgb background) {
  QImage next(w, h, QImage::Format_RGB32);
  if (next.isNull()) return next;
  const QRgb fill = background | 0xFF000000u;
  const bool copies = !old.isNull() && old.format() == QImage::Format_RGB32;
  const int keep_w = copies ? std::min(w, old.width()) : 0, keep_h = copies ? std::min(h, old.height()) : 0;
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

struct TWinControl::backing : c_draw_target {
  explicit backing(TWinControl* o) : owner(o) {}
  c_surface surface() override { return image_surface(image); }
  void changed(const TRect& r) override {
    QWidget* w = owner->widget_;
    if (w && !owner->in_paint_ && control_state::g_locked != owner) w->update(QRect(r.Left, r.Top, r.Width(), r.Height()));
  }
  void resize(int w, int h) {
    if (w == image.width() && h == image.height()) return;
    if (w <= 0 || h <= 0) {
      image = QImage();
      return;
    }
    image = resized_backing_image(image, w, h, qcolor(ColorToRGB(owner->color_)).rgb());
  }
  TWinControl* owner;
  QImage image;
  QRegion pending;
};
