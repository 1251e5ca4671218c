#pragma once
// The backing image of a windowed control: what its own painting and the painting of its
// windowless children draw into, shown by the widget. Shared by the control sources.

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include "platform/gui/control_state.h"
#include "platform/gui/controls.h"
#include "platform/gui/draw/gdi.h"
#include "platform/gui/draw/graphics.h"
#include "platform/gui/qt_bridge.h"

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
    QImage next(w, h, QImage::Format_RGB32);
    next.fill(qcolor(ColorToRGB(owner->color_)));
    if (!image.isNull()) {
      QPainter p(&next);
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.drawImage(0, 0, image);
    }
    image = std::move(next);
  }
  TWinControl* owner;
  QImage image;
  QRegion pending;
};
