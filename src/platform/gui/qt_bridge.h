#pragma once
// Conversions between the platform stand-ins and Qt, for the window part's own sources.

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>
#include <functional>
#include <memory>

#include "platform/ansi_string.h"
#include "platform/gui/draw/gdi.h"
#include "platform/gui/draw/graphics.h"

inline QString qstr(const AnsiString& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
inline AnsiString astr(const QString& s) {
  QByteArray b = s.toUtf8();
  return AnsiString(std::string(b.constData(), static_cast<size_t>(b.size())));
}
inline QColor qcolor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF colorref(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

// The Qt font for a platform font.
QFont qt_font(const TFont& f);

struct c_font_cache {
  uint32_t serial = 0;
  QFont font;
  std::unique_ptr<QFontMetrics> metrics;
};

// Runs fn with a painter on the raster's pixels: no anti-aliasing, clipped, origin applied,
// bottom-up memory turned the right way up.
void paint_on(const c_raster& r, const std::function<void(QPainter&)>& fn);

// A surface over a Qt image (4 bytes a pixel, top-down).
c_surface image_surface(QImage& image);
