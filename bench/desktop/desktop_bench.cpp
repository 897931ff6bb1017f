// One fresh run of a desktop dictionary, timed by X events: starts the program, and from the X
// server's own notices (a window created and mapped, damage to its pixels) times its main window
// mapped and its first page painted, a lookup typed into the focused field and sent with Enter,
// and a word copied to the clipboard (and to the primary selection) to the program's popup mapped
// and painted. A paint is the last damage of at least --min-area pixels to the window before it
// stays unchanged for --quiet ms, so a page painted twice counts from its second paint. Between
// the steps it reads the memory of the program and of every process it started.
//
// With --rest S (a program that rests in the notification area): the popup closed with its close
// image at --close X,Y, the main window closed to the tray, its memory S seconds later; a click on
// the tray icon to the main window mapped, looking as it did when it went (its pixels read from
// the server after each paint), and painted again; closed to the tray once more, the engine's
// renderer gone, a copy of --rest-copy to the popup mapped and painted.
//
//   dorvanik-bench-desktop --title TEXT [--word W] [--second-word W] [--tick X,FROM_BOTTOM]
//       [--copy W] [--rest S --close X,Y --rest-copy W] [--quiet MS] [--idle MS] [--min-area PX]
//       [--result-pixel X,Y,RRGGBB] [--verbose] -- PROGRAM ARGS...
//
// Prints one "name value" line per figure (milliseconds from the program's start, the key or the
// copy; memory in KiB: RSS, PSS, USS and the private dirty pages, the one of them that does not
// move with what other programs on the machine map of the same files), and "failed STEP" where
// the program did not answer in time, or where the pixel of the main window given by
// --result-pixel does not have its colour after a lookup (a lookup that painted something else
// than a result page).
#include "x11/SelectionOwner.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <sys/prctl.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <poll.h>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

double nowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

struct Options
{
    std::string title;
    std::string word;
    std::string secondWord;
    std::string copy;
    int tickX = -1;
    int tickFromBottom = -1;
    int restSeconds = 0;
    int closeX = -1;
    int closeY = -1;
    std::string restCopy;
    double quietMs = 800;
    double idleMs = 3000;
    double timeoutMs = 20000;
    long minArea = 1000;
    bool verbose = false;
    int resultX = -1;
    int resultY = -1;
    uint32_t resultColour = 0; // 0xRRGGBB
    std::vector<char*> command;
};

struct Watched
{
    bool clientMapped = false;
    bool viewable = false;
    double viewableAt = 0;
    double lastPaint = 0; // last damage of at least the minimum area
};

class Bench
{
public:
    explicit Bench(Options options) : m_options(std::move(options))
    {
        m_c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_c)) {
            std::fprintf(stderr, "desktop bench: no X display\n");
            std::exit(2);
        }
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(m_c, &xcb_damage_id);
        if (!damage || !damage->present) {
            std::fprintf(stderr, "desktop bench: the X server has no DAMAGE extension\n");
            std::exit(2);
        }
        m_damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
        std::free(xcb_damage_query_version_reply(m_c, xcb_damage_query_version(m_c, 1, 1), nullptr));
        const uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, m_screen->root, XCB_CW_EVENT_MASK, &rootMask);
        m_owner = dorvanik::x11::createSelectionWindow(m_c);
        m_clipboard = atom("CLIPBOARD");
        m_utf8 = atom("UTF8_STRING");
        m_targets = atom("TARGETS");
        m_text = atom("TEXT");
        m_plain = atom("text/plain");
        m_plainUtf8 = atom("text/plain;charset=utf-8");
        m_netName = atom("_NET_WM_NAME");
        m_netPid = atom("_NET_WM_PID");
        m_protocols = atom("WM_PROTOCOLS");
        m_deleteWindow = atom("WM_DELETE_WINDOW");
        xcb_flush(m_c);
    }

    int run()
    {
        // Processes the program leaves behind when their parent ends come to us, so that the
        // memory and the ending cover them all.
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        m_start = nowMs();
        m_pid = fork();
        if (m_pid == 0) {
            execvp(m_options.command[0], m_options.command.data());
            std::perror("desktop bench: exec");
            _exit(127);
        }

        // Start to the main window mapped and its first page painted.
        if (!waitFor([&] { return m_main != 0 && m_windows[m_main].viewable; })) {
            fail("start_to_mapped");
            finish();
            return 1;
        }
        figure("start_to_mapped", m_windows[m_main].viewableAt - m_start);
        settle(m_main, m_start, "start_to_painted");
        idle();
        memory("start");

        focus(m_main);
        if (!m_options.word.empty()) {
            lookup(m_options.word, "lookup_first");
            if (!m_options.secondWord.empty()) {
                lookup(m_options.secondWord, "lookup_second");
            }
            idle();
            memory("lookup");
        }
        if (m_options.tickX >= 0) {
            clickFromBottom(m_main, m_options.tickX, m_options.tickFromBottom);
            waitQuiet(m_main);
        }
        if (!m_options.copy.empty()) {
            const double copied = copy(m_options.copy);
            if (!waitFor([&] { return popup() != 0; })) {
                fail("popup_mapped");
            } else {
                const xcb_window_t window = popup();
                figure("popup_mapped", m_windows[window].viewableAt - copied);
                settle(window, copied, "popup_painted");
                idle();
                memory("popup");
                if (m_options.restSeconds > 0) {
                    rest(window);
                }
            }
        }
        finish();
        return 0;
    }

private:
    // Closes the popup and sends the main window to the notification area; measures the rest, the
    // way back by the tray icon, and a popup shown from rest.
    void rest(xcb_window_t popupWindow)
    {
        clickAt(popupWindow, m_options.closeX, m_options.closeY);
        if (!waitFor([&] { return !m_windows[popupWindow].viewable; })) {
            fail("rest_popup_closed");
            return;
        }
        // What the window shows as it goes, to tell when it shows the same again: once it has
        // painted again where the popup was.
        waitQuiet(m_main);
        const std::vector<uint8_t> shown = windowImage(m_main);
        if (!closeToTray()) {
            return;
        }
        idle(m_options.restSeconds * 1000.0);
        memory("rest");

        const xcb_window_t icon = trayIcon();
        if (!icon) {
            fail("tray_mapped");
            return;
        }
        const double clicked = nowMs();
        clickAt(icon, -1, -1);
        if (!waitFor([&] { return m_windows[m_main].viewable; })) {
            fail("tray_mapped");
            return;
        }
        figure("tray_mapped", m_windows[m_main].viewableAt - clicked);
        // The first paint after which the window looks as it did when it went (a caret may blink).
        double looked = 0;
        double compared = -1;
        waitFor([&] {
            const double paint = m_windows[m_main].lastPaint;
            if (paint > clicked && paint != compared) {
                compared = paint;
                if (sameLook(shown, windowImage(m_main))) {
                    looked = paint;
                }
            }
            return looked > 0;
        });
        if (looked > 0) {
            figure("tray_looks_back", looked - clicked);
        } else {
            fail("tray_looks_back");
        }
        settle(m_main, clicked, "tray_painted");

        if (!closeToTray()) {
            return;
        }
        // Resting means the renderer ended; the program's own wait decides when.
        if (!waitFor([&] { return renderers() == 0; }, 120000)) {
            fail("rest_renderer_ended");
            return;
        }
        const double copied = copy(m_options.restCopy);
        if (!waitFor([&] {
                return m_windows[popupWindow].viewable && m_windows[popupWindow].viewableAt >= copied;
            })) {
            fail("popup_rest_mapped");
            return;
        }
        figure("popup_rest_mapped", m_windows[popupWindow].viewableAt - copied);
        settle(popupWindow, copied, "popup_rest_painted");
    }

    // Asks the main window to close, as its title bar's close button does; true once it is hidden.
    bool closeToTray()
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = m_main;
        message.type = m_protocols;
        message.data.data32[0] = m_deleteWindow;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_c, 0, m_main, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        xcb_flush(m_c);
        if (!waitFor([&] { return !m_windows[m_main].viewable; })) {
            fail("rest_hidden");
            return false;
        }
        return true;
    }

    // The program's icon in the tray host: its smallest viewable window anywhere in the tree.
    xcb_window_t trayIcon()
    {
        xcb_window_t best = 0;
        int bestArea = 0;
        std::vector<xcb_window_t> windows{m_screen->root};
        while (!windows.empty()) {
            const xcb_window_t window = windows.back();
            windows.pop_back();
            auto* tree = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, window), nullptr);
            if (!tree) {
                continue;
            }
            const xcb_window_t* children = xcb_query_tree_children(tree);
            windows.insert(windows.end(), children, children + xcb_query_tree_children_length(tree));
            std::free(tree);
            const std::string pid = property(window, m_netPid);
            if (pid.size() != 4 || *reinterpret_cast<const uint32_t*>(pid.data()) != uint32_t(m_pid)) {
                continue;
            }
            auto* attributes =
                xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, window), nullptr);
            auto* geometry = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr);
            if (attributes && geometry && attributes->map_state == XCB_MAP_STATE_VIEWABLE) {
                const int area = geometry->width * geometry->height;
                if (area <= 128 * 128 && (!best || area < bestArea)) {
                    best = window;
                    bestArea = area;
                }
            }
            std::free(attributes);
            std::free(geometry);
        }
        return best;
    }

    // The engine's renderer processes among the program's: those that say so, and those its zygote
    // forked, which keep the zygote's command line but, unlike a zygote, run more than one thread.
    int renderers()
    {
        int count = 0;
        for (const pid_t pid : processes()) {
            const std::string proc = "/proc/" + std::to_string(pid);
            std::ifstream file(proc + "/cmdline");
            const std::string arguments((std::istreambuf_iterator<char>(file)),
                                        std::istreambuf_iterator<char>());
            std::ifstream status(proc + "/status");
            std::string line;
            int threads = 0;
            while (std::getline(status, line)) {
                if (line.rfind("Threads:", 0) == 0) {
                    threads = std::atoi(line.c_str() + 8);
                }
            }
            count += arguments.find("--type=renderer") != std::string::npos ||
                     (arguments.find("--type=zygote") != std::string::npos && threads > 1);
        }
        return count;
    }

    xcb_atom_t atom(const char* name)
    {
        auto* reply =
            xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }

    std::string property(xcb_window_t window, xcb_atom_t name)
    {
        auto* reply = xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
        std::string value;
        if (reply) {
            value.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                         size_t(xcb_get_property_value_length(reply)));
            std::free(reply);
        }
        return value;
    }

    bool isMainWindow(xcb_window_t window)
    {
        const std::string title = property(window, m_netName) + "\n" + property(window, XCB_ATOM_WM_NAME);
        return title.find(m_options.title) != std::string::npos;
    }

    // The first viewable window other than the main window, larger than a tooltip.
    xcb_window_t popup()
    {
        for (const auto& [window, state] : m_windows) {
            // Clients carry a class; the window manager's frames do not.
            if (window != m_main && state.viewable && state.viewableAt >= m_copied &&
                !property(window, XCB_ATOM_WM_CLASS).empty()) {
                auto* geometry = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr);
                const bool large = geometry && geometry->width >= 100 && geometry->height >= 100;
                std::free(geometry);
                if (large) {
                    return window;
                }
            }
        }
        return 0;
    }

    void watch(xcb_window_t window)
    {
        if (m_windows.count(window)) {
            return;
        }
        m_windows[window] = Watched{};
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_c, window, XCB_CW_EVENT_MASK, &mask);
        xcb_damage_create(m_c, xcb_generate_id(m_c), window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        xcb_flush(m_c);
        // It may have been mapped before we listened.
        checkViewable(window);
    }

    void checkViewable(xcb_window_t window)
    {
        Watched& state = m_windows[window];
        if (state.viewable) {
            return;
        }
        auto* attributes =
            xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, window), nullptr);
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE) {
            state.viewable = true;
            state.viewableAt = nowMs();
            if (m_options.verbose) {
                std::fprintf(stderr, "%8.1f viewable 0x%x\n", state.viewableAt - m_start, window);
            }
            if (!m_main && isMainWindow(window)) {
                m_main = window;
            }
        }
        std::free(attributes);
    }

    void handle(xcb_generic_event_t* event)
    {
        const double at = nowMs();
        const uint8_t type = event->response_type & ~0x80;
        if (type == m_damageEvent) {
            const auto* damage = reinterpret_cast<xcb_damage_notify_event_t*>(event);
            const long area = long(damage->area.width) * damage->area.height;
            if (m_options.verbose) {
                std::fprintf(stderr, "%8.1f damage 0x%x %dx%d+%d+%d\n", at - m_start, damage->drawable,
                             damage->area.width, damage->area.height, damage->area.x, damage->area.y);
            }
            auto found = m_windows.find(damage->drawable);
            if (found != m_windows.end() && area >= m_options.minArea) {
                found->second.lastPaint = at;
            }
            return;
        }
        switch (type) {
        case XCB_CREATE_NOTIFY: {
            const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
            if (created->parent == m_screen->root && created->window != m_owner) {
                watch(created->window);
            }
            break;
        }
        case XCB_MAP_NOTIFY: {
            // A window of ours mapped, or (on the root) a frame or an unmanaged window: any of them
            // may make a client viewable.
            for (auto& [window, state] : m_windows) {
                checkViewable(window);
            }
            break;
        }
        case XCB_UNMAP_NOTIFY: {
            const auto* unmapped = reinterpret_cast<xcb_unmap_notify_event_t*>(event);
            auto found = m_windows.find(unmapped->window);
            if (found != m_windows.end()) {
                found->second.viewable = false;
            }
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto* changed = reinterpret_cast<xcb_property_notify_event_t*>(event);
            if (!m_main && m_windows[changed->window].viewable && isMainWindow(changed->window)) {
                m_main = changed->window;
            }
            break;
        }
        case XCB_SELECTION_REQUEST:
            answer(reinterpret_cast<xcb_selection_request_event_t*>(event));
            break;
        default:
            break;
        }
    }

    // Handles X events until `done` holds or the time runs out; true if it holds.
    bool waitFor(const std::function<bool()>& done, double timeoutMs = -1)
    {
        const double until = nowMs() + (timeoutMs < 0 ? m_options.timeoutMs : timeoutMs);
        pollfd fd{xcb_get_file_descriptor(m_c), POLLIN, 0};
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
                handle(event);
                std::free(event);
            }
            if (done()) {
                return true;
            }
            const double left = until - nowMs();
            if (left <= 0 || xcb_connection_has_error(m_c)) {
                return false;
            }
            xcb_flush(m_c);
            poll(&fd, 1, int(left) + 1);
        }
    }

    // Waits until the window has been unchanged for the quiet time; returns its last paint.
    double waitQuiet(xcb_window_t window)
    {
        const double began = nowMs();
        const double until = began + m_options.timeoutMs;
        for (;;) {
            const double last = std::max(m_windows[window].lastPaint, began);
            const double quietLeft = last + m_options.quietMs - nowMs();
            if (quietLeft <= 0 || nowMs() > until) {
                return m_windows[window].lastPaint;
            }
            waitFor([] { return false; }, quietLeft);
        }
    }

    // The figure for the window's last paint since FROM, or "failed NAME" when it did not paint or
    // painted something else than it should (where the caller can tell).
    void settle(xcb_window_t window, double from, const char* name,
                const std::function<bool()>& paintedRight = {})
    {
        const double painted = waitQuiet(window);
        if (painted < from || (paintedRight && !paintedRight())) {
            fail(name);
        } else {
            figure(name, painted - from);
        }
    }

    void idle(double ms = -1)
    {
        waitFor([] { return false; }, ms < 0 ? m_options.idleMs : ms);
    }

    xcb_keycode_t keycode(xcb_keysym_t keysym)
    {
        const xcb_setup_t* setup = xcb_get_setup(m_c);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto* mapping = xcb_get_keyboard_mapping_reply(
            m_c, xcb_get_keyboard_mapping(m_c, setup->min_keycode, uint8_t(count)), nullptr);
        xcb_keycode_t found = 0;
        if (mapping) {
            const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping);
            for (int i = 0; i < count && !found; ++i) {
                if (syms[std::ptrdiff_t(i) * mapping->keysyms_per_keycode] == keysym) {
                    found = xcb_keycode_t(setup->min_keycode + i);
                }
            }
            std::free(mapping);
        }
        return found;
    }

    void key(xcb_keysym_t keysym)
    {
        const xcb_keycode_t code = keycode(keysym);
        xcb_test_fake_input(m_c, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_c, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(m_c);
    }

    void focus(xcb_window_t window)
    {
        xcb_set_input_focus(m_c, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        xcb_flush(m_c);
        waitQuiet(window);
    }

    void lookup(const std::string& word, const char* name)
    {
        // The word typed takes the place of the last one; nothing is selected on the way, as a
        // selection would reach the programs that watch it.
        key(0xff57); // End
        for (size_t i = 0; i < m_typed; ++i) {
            key(0xff08); // BackSpace
        }
        m_typed = word.size();
        for (const char c : word) {
            key(xcb_keysym_t(static_cast<unsigned char>(c)));
        }
        waitQuiet(m_main);
        const double pressed = nowMs();
        if (m_options.verbose) {
            std::fprintf(stderr, "%8.1f Enter (clock %.1f)\n", pressed - m_start, pressed);
        }
        key(0xff0d);
        if (m_options.resultX < 0) {
            settle(m_main, pressed, name);
            return;
        }
        settle(m_main, pressed, name, [&] {
            const uint32_t colour = pixel(m_main, m_options.resultX, m_options.resultY);
            if (near(colour, m_options.resultColour)) {
                return true;
            }
            std::fprintf(stderr, "desktop bench: after %s the pixel %d,%d is %06x, not %06x\n", name,
                         m_options.resultX, m_options.resultY, unsigned(colour),
                         unsigned(m_options.resultColour));
            return false;
        });
    }

    // The pixels of a whole window, as the server holds them (empty if it cannot).
    std::vector<uint8_t> windowImage(xcb_window_t window)
    {
        std::vector<uint8_t> pixels;
        auto* geometry = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr);
        if (!geometry) {
            return pixels;
        }
        auto* image = xcb_get_image_reply(m_c,
                                          xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                                        geometry->width, geometry->height, ~0u),
                                          nullptr);
        if (image) {
            const uint8_t* bytes = xcb_get_image_data(image);
            pixels.assign(bytes, bytes + xcb_get_image_data_length(image));
        }
        std::free(image);
        std::free(geometry);
        return pixels;
    }

    // Two pictures of a window alike but for at most one in a thousand pixels (a caret's blink).
    bool sameLook(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
    {
        if (a.empty() || a.size() != b.size()) {
            return false;
        }
        std::size_t differing = 0;
        for (std::size_t i = 0; i + 3 < a.size(); i += 4) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) {
                ++differing;
            }
        }
        if (m_options.verbose) {
            std::fprintf(stderr, "%8.1f differing pixels %zu of %zu\n", nowMs() - m_start, differing,
                         a.size() / 4);
        }
        return differing * 1000 <= a.size() / 4;
    }

    // The colour of one pixel of a window, as 0xRRGGBB (a 24- or 32-bit visual).
    uint32_t pixel(xcb_window_t window, int x, int y)
    {
        auto* image = xcb_get_image_reply(
            m_c, xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, int16_t(x), int16_t(y), 1, 1, ~0u),
            nullptr);
        uint32_t colour = 0xffffffff;
        if (image && xcb_get_image_data_length(image) >= 4) {
            const uint8_t* bytes = xcb_get_image_data(image);
            colour = uint32_t(bytes[2]) << 16 | uint32_t(bytes[1]) << 8 | bytes[0];
        }
        std::free(image);
        return colour;
    }

    static bool near(uint32_t a, uint32_t b)
    {
        for (int shift = 0; shift <= 16; shift += 8) {
            const int d = int((a >> shift) & 0xff) - int((b >> shift) & 0xff);
            if (d > 8 || d < -8) {
                return false;
            }
        }
        return true;
    }

    // A click at a point of a window, its middle for -1,-1.
    void clickAt(xcb_window_t window, int x, int y)
    {
        auto* geometry = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr);
        if (geometry && x < 0) {
            x = geometry->width / 2;
            y = geometry->height / 2;
        }
        std::free(geometry);
        auto* origin = xcb_translate_coordinates_reply(
            m_c, xcb_translate_coordinates(m_c, window, m_screen->root, 0, 0), nullptr);
        if (origin) {
            const auto rootX = int16_t(origin->dst_x + x);
            const auto rootY = int16_t(origin->dst_y + y);
            xcb_test_fake_input(m_c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_screen->root, rootX, rootY, 0);
            xcb_test_fake_input(m_c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_test_fake_input(m_c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_flush(m_c);
        }
        std::free(origin);
    }

    void clickFromBottom(xcb_window_t window, int x, int fromBottom)
    {
        auto* geometry = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr);
        if (geometry) {
            clickAt(window, x, geometry->height - fromBottom);
        }
        std::free(geometry);
    }

    double copy(const std::string& text)
    {
        m_selectionText = text;
        m_copied = nowMs();
        xcb_set_selection_owner(m_c, m_owner, m_clipboard, XCB_CURRENT_TIME);
        xcb_set_selection_owner(m_c, m_owner, XCB_ATOM_PRIMARY, XCB_CURRENT_TIME);
        xcb_flush(m_c);
        return m_copied;
    }

    void answer(const xcb_selection_request_event_t* request)
    {
        dorvanik::x11::answerWithText(m_c, *request, m_targets,
                                      {m_utf8, XCB_ATOM_STRING, m_text, m_plain, m_plainUtf8},
                                      m_selectionText);
    }

    // The program and every process it started (which come to us when their parent ends).
    std::vector<pid_t> processes()
    {
        std::vector<pid_t> pids;
        std::vector<pid_t> parents{getpid()};
        while (!parents.empty()) {
            const pid_t parent = parents.back();
            parents.pop_back();
            std::ifstream children("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) +
                                   "/children");
            pid_t child;
            while (children >> child) {
                pids.push_back(child);
                parents.push_back(child);
            }
        }
        return pids;
    }

    void memory(const char* when)
    {
        long rss = 0;
        long pss = 0;
        long uss = 0;   // private pages: what no other process shares, whatever runs beside
        long dirty = 0; // private pages written to: the program's own, whoever maps the same files
        const std::vector<pid_t> pids = processes();
        for (const pid_t pid : pids) {
            std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
            std::string field;
            long kib;
            std::string line;
            long processRss = 0;
            long processPss = 0;
            long processDirty = 0;
            while (std::getline(rollup, line)) {
                std::istringstream fields(line);
                if (fields >> field >> kib) {
                    if (field == "Rss:") {
                        processRss += kib;
                    } else if (field == "Pss:") {
                        processPss += kib;
                    } else if (field == "Private_Clean:" || field == "Private_Dirty:") {
                        uss += kib;
                        if (field == "Private_Dirty:") {
                            dirty += kib;
                            processDirty += kib;
                        }
                    }
                }
            }
            rss += processRss;
            pss += processPss;
            if (m_options.verbose) {
                std::ifstream commandLine("/proc/" + std::to_string(pid) + "/cmdline");
                std::string arguments((std::istreambuf_iterator<char>(commandLine)),
                                      std::istreambuf_iterator<char>());
                std::replace(arguments.begin(), arguments.end(), '\0', ' ');
                std::fprintf(stderr, "memory %s: pid %d RSS %ld PSS %ld private dirty %ld KiB: %.160s\n",
                             when, int(pid), processRss, processPss, processDirty, arguments.c_str());
            }
        }
        std::printf("rss_%s %ld\npss_%s %ld\nuss_%s %ld\ndirty_%s %ld\nprocesses_%s %zu\n", when, rss, when,
                    pss, when, uss, when, dirty, when, pids.size());
        std::fflush(stdout);
    }

    void figure(const char* name, double ms)
    {
        std::printf("%s %.1f\n", name, ms);
        std::fflush(stdout);
    }

    int fail(const char* step)
    {
        std::printf("failed %s\n", step);
        std::fflush(stdout);
        return 1;
    }

    void finish()
    {
        kill(m_pid, SIGTERM);
        const double until = nowMs() + 5000;
        int status;
        while (waitpid(m_pid, &status, WNOHANG) == 0 && nowMs() < until) {
            usleep(20000);
        }
        for (const pid_t pid : processes()) {
            kill(pid, SIGKILL);
        }
        kill(m_pid, SIGKILL);
        while (waitpid(-1, &status, 0) > 0 || errno == EINTR) {
        }
    }

    Options m_options;
    xcb_connection_t* m_c = nullptr;
    xcb_screen_t* m_screen = nullptr;
    uint8_t m_damageEvent = 0;
    xcb_window_t m_owner = 0;
    xcb_atom_t m_clipboard = 0, m_utf8 = 0, m_targets = 0, m_text = 0, m_plain = 0, m_plainUtf8 = 0,
               m_netName = 0, m_netPid = 0, m_protocols = 0, m_deleteWindow = 0;
    std::map<xcb_window_t, Watched> m_windows;
    xcb_window_t m_main = 0;
    pid_t m_pid = 0;
    double m_start = 0;
    double m_copied = 0;
    size_t m_typed = 0;
    std::string m_selectionText;
};

} // namespace

int main(int argc, char** argv)
{
    Options options;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto next = [&] {
            return i + 1 < argc ? std::string(argv[++i]) : std::string();
        };
        if (arg == "--") {
            ++i;
            break;
        }
        if (arg == "--title") {
            options.title = next();
        } else if (arg == "--word") {
            options.word = next();
        } else if (arg == "--second-word") {
            options.secondWord = next();
        } else if (arg == "--copy") {
            options.copy = next();
        } else if (arg == "--tick") {
            const std::string at = next();
            if (std::sscanf(at.c_str(), "%d,%d", &options.tickX, &options.tickFromBottom) != 2) {
                options.tickX = -1;
            }
        } else if (arg == "--rest") {
            options.restSeconds = std::stoi(next());
        } else if (arg == "--close") {
            const std::string at = next();
            if (std::sscanf(at.c_str(), "%d,%d", &options.closeX, &options.closeY) != 2) {
                std::fprintf(stderr, "desktop bench: --close takes X,Y\n");
                return 2;
            }
        } else if (arg == "--rest-copy") {
            options.restCopy = next();
        } else if (arg == "--quiet") {
            options.quietMs = std::stod(next());
        } else if (arg == "--idle") {
            options.idleMs = std::stod(next());
        } else if (arg == "--min-area") {
            options.minArea = std::stol(next());
        } else if (arg == "--result-pixel") {
            const std::string at = next();
            unsigned colour = 0;
            if (std::sscanf(at.c_str(), "%d,%d,%x", &options.resultX, &options.resultY, &colour) != 3) {
                std::fprintf(stderr, "desktop bench: --result-pixel takes X,Y,RRGGBB\n");
                return 2;
            }
            options.resultColour = colour;
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else {
            std::fprintf(stderr, "desktop bench: unknown option %s\n", arg.c_str());
            return 2;
        }
    }
    for (; i < argc; ++i) {
        options.command.push_back(argv[i]);
    }
    options.command.push_back(nullptr);
    if (options.restSeconds > 0 && (options.closeX < 0 || options.restCopy.empty() || options.copy.empty())) {
        std::fprintf(stderr, "desktop bench: --rest needs --copy, --close and --rest-copy\n");
        return 2;
    }
    if (options.command.size() < 2 || options.title.empty()) {
        std::fprintf(stderr, "usage: %s --title TEXT [options] -- PROGRAM ARGS...\n", argv[0]);
        return 2;
    }
    return Bench(std::move(options)).run();
}
