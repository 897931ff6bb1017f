#include "platform/Desktop.h"

#include "lookup/AddressBytes.h"
#include "platform/X11.h"

#include <QDesktopServices>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace dorvanik::platform {

void openInBrowser(const QString& address)
{
    QDesktopServices::openUrl(
        QUrl::fromEncoded(dorvanik::addressToRequestBytes(address), QUrl::TolerantMode));
}

void registerProgramFonts()
{
    for (const char* file : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
        const QString path = QString::fromLatin1(file);
        if (QFile::exists(path) && QFontDatabase::addApplicationFont(path) < 0) {
            qWarning("Could not load the font %s", file);
        }
    }
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"));
}

void keepOffTaskbar(QWidget& window)
{
    xcb_connection_t* connection = x11::toolkitConnection();
    if (!connection) {
        return;
    }
    const auto native = xcb_window_t(window.winId());
    const xcb_atom_t state = x11::internAtom(connection, "_NET_WM_STATE");
    // The window manager reads the state when the window maps, and may drop it when it unmaps:
    // the toolkit merges its own states into what stands there.
    std::vector<xcb_atom_t> states;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, native, state, XCB_ATOM_ATOM, 0, 64), nullptr);
    if (reply && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        states.assign(atoms, atoms + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        const xcb_atom_t atom = x11::internAtom(connection, name);
        if (std::find(states.begin(), states.end(), atom) == states.end()) {
            states.push_back(atom);
        }
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, native, state, XCB_ATOM_ATOM, 32,
                        uint32_t(states.size()), states.data());
    xcb_flush(connection);
}

} // namespace dorvanik::platform
