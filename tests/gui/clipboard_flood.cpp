// Another program that changes the clipboard again and again: it takes the clipboard the given
// number of times a second for the given number of seconds, from two windows in turn, and answers
// every request for its text with one word. It ends when the time is up.
//   clipboard_flood <changes per second> <seconds>
#include "x11/SelectionOwner.h"

#include <xcb/xcb.h>

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return found;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: clipboard_flood <changes per second> <seconds>\n");
        return 2;
    }
    const double rate = std::atof(argv[1]);
    const double seconds = std::atof(argv[2]);
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "clipboard_flood: no X server\n");
        return 1;
    }
    const xcb_window_t windows[2] = {dorvanik::x11::createSelectionWindow(connection),
                                     dorvanik::x11::createSelectionWindow(connection)};
    const xcb_atom_t clipboard = atom(connection, "CLIPBOARD");
    const xcb_atom_t targets = atom(connection, "TARGETS");
    const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");

    using Clock = std::chrono::steady_clock;
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
    const auto end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    auto next = Clock::now();
    long changes = 0;
    while (Clock::now() < end) {
        if (Clock::now() >= next) {
            xcb_set_selection_owner(connection, windows[changes % 2], clipboard, XCB_CURRENT_TIME);
            xcb_flush(connection);
            ++changes;
            next += period;
        }
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
                const auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
                dorvanik::x11::answerWithText(connection, *request, targets, {utf8}, "flood");
            }
            std::free(event);
        }
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
        pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
        poll(&descriptor, 1, wait > 0 ? static_cast<int>(wait) : 0);
    }
    std::printf("%ld\n", changes);
    xcb_disconnect(connection);
    return 0;
}
