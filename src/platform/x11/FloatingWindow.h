#pragma once

class QWidget;

namespace dorvanik::platform {

// Readies a frameless window that the program places itself, above every other window and without
// the keyboard (the popup), before it is first shown. Returns whether the window is truly
// translucent: then what its own painting leaves transparent shows the desktop behind it, and the
// window paints no background there.
bool prepareFloatingWindow(QWidget& window);

} // namespace dorvanik::platform
