#include "platform/x11/WindowState.h"

#include "platform/x11/X11.h"

#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace dorvanik::platform::x11 {

void forgetIconifiedState(QWidget& window)
{
    xcb_connection_t* connection = toolkitConnection();
    if (!connection || !window.windowHandle()) {
        return;
    }
    const auto id = static_cast<xcb_window_t>(window.winId());
    if (const xcb_atom_t state = internAtom(connection, "_NET_WM_STATE"); state != XCB_ATOM_NONE) {
        xcb_delete_property(connection, id, state);
    }
    // WM_HINTS: nine numbers, the first the flags; flag 2 says the third is the initial state.
    const auto cookie = xcb_get_property(connection, 0, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9);
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr));
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) == 9 * 4) {
        std::uint32_t hints[9];
        std::memcpy(hints, xcb_get_property_value(reply.get()), sizeof hints);
        hints[0] |= 2;
        hints[2] = 1; // NormalState
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                            9, hints);
    }
    xcb_flush(connection);
}

void keepOffTaskbar(QWidget& window)
{
    xcb_connection_t* connection = toolkitConnection();
    if (!connection) {
        return;
    }
    const auto native = xcb_window_t(window.winId());
    const xcb_atom_t state = internAtom(connection, "_NET_WM_STATE");
    // The window manager reads the state when the window maps, and may drop it when it unmaps:
    // the toolkit merges its own states into what stands there.
    std::vector<xcb_atom_t> states;
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, native, state, XCB_ATOM_ATOM, 0, 64), nullptr));
    if (reply && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        states.assign(atoms, atoms + xcb_get_property_value_length(reply.get()) / 4);
    }
    for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        const xcb_atom_t atom = internAtom(connection, name);
        if (std::find(states.begin(), states.end(), atom) == states.end()) {
            states.push_back(atom);
        }
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, native, state, XCB_ATOM_ATOM, 32,
                        uint32_t(states.size()), states.data());
    xcb_flush(connection);
}

} // namespace dorvanik::platform::x11
