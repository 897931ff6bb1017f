/*
 * Small services around the desktop: opening an address, making fonts known and measuring the
 * primary screen.
 */
#include "platform/Desktop.h"

#include <QDesktopServices>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>

namespace dorvanik::platform {

void openInBrowser(const QString& address)
{
    // The address counts as already percent-encoded, so its escapes are not encoded a second time.
    QDesktopServices::openUrl(QUrl::fromEncoded(address.toUtf8(), QUrl::TolerantMode));
}

void registerProgramFonts()
{
    for (const char* file : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
        const QString path = QString::fromLatin1(file);
        // A missing file is passed over in silence; a negative id means that a present one could
        // not be loaded.
        if (QFile::exists(path) && QFontDatabase::addApplicationFont(path) < 0) {
            qWarning("Could not load the font %s", file);
        }
    }
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"));
}

QRect primaryScreenArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

} // namespace dorvanik::platform
