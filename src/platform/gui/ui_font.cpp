#include "platform/gui/ui_font.h"

#include <QApplication>
#include <QFont>

#include "platform/gui/draw/graphics.h"
#include "platform/gui/qt_bridge.h"

void install_default_ui_font() {
  QApplication::setFont(qt_font(TFont()));
}
