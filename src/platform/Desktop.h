#pragma once

#include <QRect>
#include <QString>

namespace dorvanik::platform {

// Asks the desktop to open an address in the user's default web browser; the outcome is not
// looked at.
void openInBrowser(const QString& address);

// Makes the program's fonts known: Tahoma from the system's free font collection, and
// stand-ins for the Windows fonts that pages may name.
void registerProgramFonts();

// The primary screen's whole area on the desktop, taskbar included; empty when there is no screen.
QRect primaryScreenArea();

} // namespace dorvanik::platform
