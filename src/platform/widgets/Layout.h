#pragma once

#include <QFont>
#include <QString>

class QWidget;

// Helpers the three windows share to lay out their controls at fixed places, in fixed fonts.
namespace dorvanik::platform {

// A font of the family at a size in pixels, so that the windows look the same at any dots per inch.
QFont pixelFont(const QString& family, int pixels, bool bold = false);

// Tahoma (or its stand-in) at a size in pixels: the windows' font.
QFont tahoma(int pixels, bool bold = false);

// Puts a widget at a fixed place in its parent and returns it.
template <typename W> W* place(W* widget, int left, int top, int width, int height)
{
    widget->setGeometry(left, top, width, height);
    return widget;
}

} // namespace dorvanik::platform
