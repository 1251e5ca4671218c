#include "platform/gui/draw/bitmap.h"

#include <QImage>
#include <QPainter>

#include "foundation/cx_image.h"
#include "platform/gui/qt_bridge.h"

struct TBitmap::store : c_gdi_bitmap {
  c_surface surface() override { return image_surface(image); }
  QImage image;
};

TBitmap::TBitmap() : store_(new store), canvas_(new TCanvas) {
  store_->stock = true;  // owned here: DeleteObject must not free it
  canvas_->device().target = store_.get();
  canvas_->device().bitmap = store_.get();
}

TBitmap::~TBitmap() = default;

int TBitmap::Width() const { return store_->image.width(); }
int TBitmap::Height() const { return store_->image.height(); }

void TBitmap::SetSize(int w, int h) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  if (w == Width() && h == Height()) return;
  if (w == 0 || h == 0) {
    store_->image = QImage();
    return;
  }
  QImage next(w, h, QImage::Format_RGB32);
  next.fill(Qt::white);
  if (!store_->image.isNull()) {
    QPainter p(&next);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, store_->image);
  }
  store_->image = std::move(next);
}

HBITMAP TBitmap::Handle() const { return store_.get(); }

void TBitmap::LoadFromFile(const AnsiString& path) {
  paint::cx_image img;
  if (!img.load(path))
    throw Exception("Cannot load the bitmap " + path + (img.last_error().IsEmpty() ? "" : ": " + img.last_error()));
  QImage next(img.width, img.height, QImage::Format_RGB32);
  for (int y = 0; y < img.height; ++y) {
    const unsigned char* s = img.pixel_address(0, y);
    auto* d = reinterpret_cast<QRgb*>(next.scanLine(y));
    for (int x = 0; x < img.width; ++x, s += 3) d[x] = qRgb(s[2], s[1], s[0]);
  }
  store_->image = std::move(next);
}

void TBitmap::SaveToFile(const AnsiString& path) const {
  paint::cx_image img(Width(), Height(), 24);
  for (int y = 0; y < Height(); ++y) {
    const auto* s = reinterpret_cast<const QRgb*>(store_->image.constScanLine(y));
    unsigned char* d = img.pixel_address(0, y);
    for (int x = 0; x < Width(); ++x, d += 3) {
      d[0] = static_cast<unsigned char>(qBlue(s[x]));
      d[1] = static_cast<unsigned char>(qGreen(s[x]));
      d[2] = static_cast<unsigned char>(qRed(s[x]));
    }
  }
  if (!img.save(path)) throw Exception("Cannot save the bitmap " + path);
}

void TBitmap::Assign(const TBitmap* other) {
  if (!other || other == this) return;
  store_->image = other->store_->image.copy();
  transparent_ = other->transparent_;
  transparent_color_ = other->transparent_color_;
  TransparentMode = other->TransparentMode;
}

TColor TBitmap::TransparentColor() const {
  if (TransparentMode == tmFixed && transparent_color_ != clDefault) return transparent_color_;
  if (Empty()) return clDefault;
  const QRgb c = store_->image.pixel(0, Height() - 1);
  return static_cast<TColor>(RGB(qRed(c), qGreen(c), qBlue(c)));
}

void TBitmap::SetTransparentColor(TColor c) {
  transparent_color_ = c;
  TransparentMode = tmFixed;
}

c_surface TBitmap::surface() const { return store_->surface(); }
QImage& TBitmap::image() { return store_->image; }
const QImage& TBitmap::image() const { return store_->image; }
