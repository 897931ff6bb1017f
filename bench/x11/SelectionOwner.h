#pragma once
// Owning a selection (the clipboard, the primary selection) as another program on the desktop
// would, for the benchmarks and the tests that copy text for the client to read.
#include <xcb/xcb.h>

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace dorvanik::x11 {

// A window that owns selections and receives the requests for them: never shown, no input.
inline xcb_window_t createSelectionWindow(xcb_connection_t* connection)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    return window;
}

// Answers a request for a selection we own: the list of targets for `targets`, `text` for any of
// `textTargets` (in the type asked for), a refusal for anything else.
inline void answerWithText(xcb_connection_t* connection, const xcb_selection_request_event_t& request,
                           xcb_atom_t targets, std::initializer_list<xcb_atom_t> textTargets,
                           std::string_view text)
{
    // A requestor that names no property gets the answer in the property named after the target.
    xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
    bool isText = false;
    for (const xcb_atom_t target : textTargets) {
        isText = isText || request.target == target;
    }
    if (request.target == targets) {
        std::vector<xcb_atom_t> offered{targets};
        offered.insert(offered.end(), textTargets);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(offered.size()), offered.data());
    } else if (isText) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property, request.target, 8,
                            static_cast<std::uint32_t>(text.size()), text.data());
    } else {
        property = XCB_ATOM_NONE;
    }
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = property;
    xcb_send_event(connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&notify));
    xcb_flush(connection);
}

} // namespace dorvanik::x11
