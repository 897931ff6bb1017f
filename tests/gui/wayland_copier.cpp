// Another Wayland program copying, through the compositor's data-control protocol, for the Wayland
// clipboard tests. It holds the clipboard until another copy replaces it, or until it is ended.
//   wayland_copier offer <type> <hex bytes> [<type> <hex bytes> ...]   offers these forms of one copy
//       (a password manager's copy: a text and x-kde-passwordManagerHint 736563726574, "secret")
//   wayland_copier silent <type>        offers a text that it never writes
//   wayland_copier flood <changes per second> <seconds>
//       copies "flood" again and again, then "last"; prints "done <changes>" and keeps "last"
//   wayland_copier lines                copies each line read from its input as a text, as soon as
//                                       it arrives, until its input ends
//   wayland_copier paste                writes the clipboard's text (text/plain;charset=utf-8) and
//                                       exits 0, or exits 3 when the clipboard holds nothing
// It prints "ready" once its (first) copy is the clipboard's.
#include "wlr-data-control-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Form
{
    std::string type;
    std::string bytes;
};

struct State
{
    wl_seat* seat = nullptr;
    zwlr_data_control_manager_v1* manager = nullptr;
    std::vector<Form> forms;
    bool silent = false;
    std::vector<int> heldOpen; // the silent owner's unanswered requests
    bool cancelled = false;
};

std::string fromHex(const char* hex)
{
    std::string bytes;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) {
        bytes.push_back(char(std::stoi(std::string(hex + i, 2), nullptr, 16)));
    }
    return bytes;
}

void writeAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            return; // the reader went away
        }
        done += size_t(n);
    }
}

const zwlr_data_control_source_v1_listener kSourceListener = {
    [](void* data, zwlr_data_control_source_v1*, const char* type, int32_t fd) {
        auto* state = static_cast<State*>(data);
        if (state->silent) {
            state->heldOpen.push_back(fd);
            return;
        }
        for (const Form& form : state->forms) {
            if (form.type == type) {
                writeAll(fd, form.bytes);
            }
        }
        close(fd);
    },
    [](void* data, zwlr_data_control_source_v1* source) {
        static_cast<State*>(data)->cancelled = true;
        zwlr_data_control_source_v1_destroy(source);
    },
};

const wl_registry_listener kRegistryListener = {
    [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
        auto* state = static_cast<State*>(data);
        if (std::strcmp(interface, wl_seat_interface.name) == 0 && !state->seat) {
            state->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        } else if (std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0) {
            state->manager = static_cast<zwlr_data_control_manager_v1*>(
                wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 1));
        }
    },
    [](void*, wl_registry*, uint32_t) {},
};

void copy(wl_display* display, State& state, zwlr_data_control_device_v1* device)
{
    zwlr_data_control_source_v1* source = zwlr_data_control_manager_v1_create_data_source(state.manager);
    for (const Form& form : state.forms) {
        zwlr_data_control_source_v1_offer(source, form.type.c_str());
    }
    zwlr_data_control_source_v1_add_listener(source, &kSourceListener, &state);
    zwlr_data_control_device_v1_set_selection(device, source);
    state.cancelled = false;
    wl_display_flush(display);
}

// Serves requests for the copy until it is replaced or the program is ended.
int serve(wl_display* display, State& state)
{
    while (!state.cancelled) {
        if (wl_display_dispatch(display) < 0) {
            return 1;
        }
    }
    return 0;
}

// The clipboard's text, as another program pastes it. The compositor tells a new device of the
// current selection before its answer to the second round trip: an offer, a null one, or (KDE's
// compositor, when nothing was ever copied or the clipboard was emptied) nothing at all.
struct Paste
{
    zwlr_data_control_offer_v1* offer = nullptr;
    bool hasText = false;
};

const zwlr_data_control_offer_v1_listener kOfferListener = {
    [](void* data, zwlr_data_control_offer_v1*, const char* type) {
        if (std::strcmp(type, "text/plain;charset=utf-8") == 0) {
            static_cast<Paste*>(data)->hasText = true;
        }
    },
};

const zwlr_data_control_device_v1_listener kDeviceListener = {
    [](void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
        zwlr_data_control_offer_v1_add_listener(offer, &kOfferListener, data);
    },
    [](void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
        auto* paste = static_cast<Paste*>(data);
        paste->offer = offer;
    },
    [](void*, zwlr_data_control_device_v1*) {},
    [](void*, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1*) {},
};

int paste(wl_display* display, zwlr_data_control_device_v1* device)
{
    Paste state;
    zwlr_data_control_device_v1_add_listener(device, &kDeviceListener, &state);
    wl_display_roundtrip(display);
    wl_display_roundtrip(display);
    if (!state.offer || !state.hasText) {
        return 3;
    }
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return 1;
    }
    zwlr_data_control_offer_v1_receive(state.offer, "text/plain;charset=utf-8", pipeEnds[1]);
    wl_display_flush(display);
    close(pipeEnds[1]);
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        fwrite(buffer, 1, size_t(n), stdout);
    }
    close(pipeEnds[0]);
    return 0;
}

// Each line of the input becomes the clipboard's text the moment it is read, while the requests
// for the current copy are answered in between.
int copyLines(wl_display* display, State& state, zwlr_data_control_device_v1* device)
{
    wl_display_roundtrip(display);
    std::printf("ready\n");
    std::fflush(stdout);
    std::string pending;
    for (;;) {
        while (wl_display_prepare_read(display) != 0) {
            wl_display_dispatch_pending(display);
        }
        wl_display_flush(display);
        pollfd descriptors[2] = {{wl_display_get_fd(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (poll(descriptors, 2, -1) < 0) {
            wl_display_cancel_read(display);
            return 1;
        }
        if (descriptors[0].revents & POLLIN) {
            wl_display_read_events(display);
        } else {
            wl_display_cancel_read(display);
        }
        if (wl_display_dispatch_pending(display) < 0) {
            return 1;
        }
        if (descriptors[1].revents & (POLLIN | POLLHUP)) {
            char buffer[4096];
            const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) {
                return 0;
            }
            pending.append(buffer, size_t(n));
            for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
                state.forms = {{"text/plain;charset=utf-8", pending.substr(0, end)},
                               {"UTF8_STRING", pending.substr(0, end)}};
                copy(display, state, device);
            }
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    signal(SIGPIPE, SIG_IGN);
    if (argc < 2) {
        std::fprintf(stderr, "usage: wayland_copier offer|silent|flood|lines ...\n");
        return 2;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "wayland_copier: no Wayland compositor\n");
        return 1;
    }
    State state;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &state);
    wl_display_roundtrip(display);
    if (!state.seat || !state.manager) {
        std::fprintf(stderr, "wayland_copier: the compositor offers no data-control\n");
        return 1;
    }
    zwlr_data_control_device_v1* device =
        zwlr_data_control_manager_v1_get_data_device(state.manager, state.seat);
    const std::string mode = argv[1];

    if (mode == "offer") {
        for (int i = 2; i + 1 < argc; i += 2) {
            state.forms.push_back({argv[i], fromHex(argv[i + 1])});
        }
        copy(display, state, device);
        wl_display_roundtrip(display);
        std::printf("ready\n");
        std::fflush(stdout);
        return serve(display, state);
    }
    if (mode == "silent") {
        state.silent = true;
        state.forms.push_back({argv[2], {}});
        copy(display, state, device);
        wl_display_roundtrip(display);
        std::printf("ready\n");
        std::fflush(stdout);
        return serve(display, state);
    }
    if (mode == "flood" && argc == 4) {
        const double rate = std::atof(argv[2]);
        const double seconds = std::atof(argv[3]);
        using Clock = std::chrono::steady_clock;
        const auto period =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
        const auto end = Clock::now() +
                         std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        state.forms.push_back({"text/plain;charset=utf-8", "flood"});
        auto next = Clock::now();
        long changes = 0;
        bool told = false;
        while (Clock::now() < end) {
            if (Clock::now() >= next) {
                copy(display, state, device);
                ++changes;
                next += period;
                if (!told) {
                    std::printf("ready\n");
                    std::fflush(stdout);
                    told = true;
                }
            }
            while (wl_display_prepare_read(display) != 0) {
                wl_display_dispatch_pending(display);
            }
            wl_display_flush(display);
            const auto wait =
                std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
            pollfd descriptor{wl_display_get_fd(display), POLLIN, 0};
            if (poll(&descriptor, 1, wait > 0 ? int(wait) : 0) > 0) {
                wl_display_read_events(display);
            } else {
                wl_display_cancel_read(display);
            }
            wl_display_dispatch_pending(display);
        }
        state.forms = {{"text/plain;charset=utf-8", "last"}};
        copy(display, state, device);
        // The earlier copies' cancellations have all come once the round trip is done.
        wl_display_roundtrip(display);
        state.cancelled = false;
        std::printf("done %ld\n", changes + 1);
        std::fflush(stdout);
        return serve(display, state);
    }
    if (mode == "paste") {
        return paste(display, device);
    }
    if (mode == "lines") {
        return copyLines(display, state, device);
    }
    std::fprintf(stderr, "wayland_copier: unknown mode %s\n", mode.c_str());
    return 2;
}
