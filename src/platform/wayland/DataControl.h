#pragma once

#include <cstdint>

struct wl_interface;
struct wl_proxy;
struct wl_seat;

namespace dorvanik::platform::wayland {

// What a data-control offer tells: the types of data it can give.
class OfferEvents
{
public:
    virtual ~OfferEvents() = default;
    virtual void typeOffered(const char* mimeType) = 0;
};

// What a data-control device tells about a seat's two selections.
class DeviceEvents
{
public:
    virtual ~DeviceEvents() = default;
    // A new offer, followed at once by its types; the returned object hears them.
    virtual OfferEvents* offerIntroduced(wl_proxy* offer) = 0;
    // The regular clipboard's new offer, or null when it was emptied.
    virtual void selectionChanged(wl_proxy* offer) = 0;
    // The primary selection's new offer, or null.
    virtual void primarySelectionChanged(wl_proxy* offer) = 0;
    // The device is no longer valid (its seat went away).
    virtual void finished() = 0;
};

// One of the two data-control protocols, the standard one (ext) and the older wlroots one (zwlr):
// their requests and events are the same, under other names. The watcher speaks to either through
// this table.
struct DataControlProtocol
{
    const char* managerName; // the name of the manager's global
    const wl_interface* managerInterface;
    uint32_t highestVersion; // the highest version of the manager this code knows

    wl_proxy* (*getDevice)(wl_proxy* manager, wl_seat* seat);
    void (*listenToDevice)(wl_proxy* device, DeviceEvents* events);
    void (*clearSelection)(wl_proxy* device);
    void (*receive)(wl_proxy* offer, const char* mimeType, int fd);
    void (*destroyOffer)(wl_proxy* offer);
    void (*destroyDevice)(wl_proxy* device);
    void (*destroyManager)(wl_proxy* manager);
};

// The standard protocol first: where a compositor offers both, it is the one to use.
const DataControlProtocol& extDataControl();
const DataControlProtocol& wlrDataControl();

} // namespace dorvanik::platform::wayland
