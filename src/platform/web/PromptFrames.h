#pragma once

class QWidget;

namespace dorvanik::platform {

// Draws the frames the engine delivers to `surface` (a web view's drawing widget, its focus proxy)
// as soon as the event loop has handled what is ready, rather than after the fixed wait with which
// Qt's host of a web view gathers its updates. The surface is let go when it is destroyed.
void drawFramesPromptly(QWidget* surface);

} // namespace dorvanik::platform
