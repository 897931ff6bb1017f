#pragma once

class QWidget;

namespace dorvanik::platform::x11 {

// Readies the popup for the X server it will show on (see WindowSystem::prepareFloatingWindow).
bool prepareFloatingWindow(QWidget& window);

} // namespace dorvanik::platform::x11
