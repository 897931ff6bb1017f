#include "platform/wayland/DataControl.h"

#include "ext-data-control-v1-client-protocol.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"

namespace dorvanik::platform::wayland {

namespace {

// The generated names of one protocol's objects and requests.
struct ExtNames
{
    using Manager = ext_data_control_manager_v1;
    using Device = ext_data_control_device_v1;
    using Offer = ext_data_control_offer_v1;
    using DeviceListener = ext_data_control_device_v1_listener;
    using OfferListener = ext_data_control_offer_v1_listener;
    static constexpr const char* kManagerName = "ext_data_control_manager_v1";
    static constexpr const wl_interface* kManagerInterface = &ext_data_control_manager_v1_interface;
    static constexpr uint32_t kHighestVersion = 1;
    static Device* getDevice(Manager* m, wl_seat* s)
    {
        return ext_data_control_manager_v1_get_data_device(m, s);
    }
    static void setSelection(Device* d) { ext_data_control_device_v1_set_selection(d, nullptr); }
    static void addListener(Device* d, const DeviceListener* l, void* data)
    {
        ext_data_control_device_v1_add_listener(d, l, data);
    }
    static void addListener(Offer* o, const OfferListener* l, void* data)
    {
        ext_data_control_offer_v1_add_listener(o, l, data);
    }
    static void receive(Offer* o, const char* type, int fd)
    {
        ext_data_control_offer_v1_receive(o, type, fd);
    }
    static void destroy(Offer* o) { ext_data_control_offer_v1_destroy(o); }
    static void destroy(Device* d) { ext_data_control_device_v1_destroy(d); }
    static void destroy(Manager* m) { ext_data_control_manager_v1_destroy(m); }
};

struct WlrNames
{
    using Manager = zwlr_data_control_manager_v1;
    using Device = zwlr_data_control_device_v1;
    using Offer = zwlr_data_control_offer_v1;
    using DeviceListener = zwlr_data_control_device_v1_listener;
    using OfferListener = zwlr_data_control_offer_v1_listener;
    static constexpr const char* kManagerName = "zwlr_data_control_manager_v1";
    static constexpr const wl_interface* kManagerInterface = &zwlr_data_control_manager_v1_interface;
    // Version 2 tells of the primary selection too, which the watcher then knows to leave alone.
    static constexpr uint32_t kHighestVersion = 2;
    static Device* getDevice(Manager* m, wl_seat* s)
    {
        return zwlr_data_control_manager_v1_get_data_device(m, s);
    }
    static void setSelection(Device* d) { zwlr_data_control_device_v1_set_selection(d, nullptr); }
    static void addListener(Device* d, const DeviceListener* l, void* data)
    {
        zwlr_data_control_device_v1_add_listener(d, l, data);
    }
    static void addListener(Offer* o, const OfferListener* l, void* data)
    {
        zwlr_data_control_offer_v1_add_listener(o, l, data);
    }
    static void receive(Offer* o, const char* type, int fd)
    {
        zwlr_data_control_offer_v1_receive(o, type, fd);
    }
    static void destroy(Offer* o) { zwlr_data_control_offer_v1_destroy(o); }
    static void destroy(Device* d) { zwlr_data_control_device_v1_destroy(d); }
    static void destroy(Manager* m) { zwlr_data_control_manager_v1_destroy(m); }
};

template <typename N> struct Glue
{
    using Manager = typename N::Manager;
    using Device = typename N::Device;
    using Offer = typename N::Offer;

    static wl_proxy* proxy(void* object) { return static_cast<wl_proxy*>(object); }

    static constexpr typename N::OfferListener kOfferListener = {
        [](void* data, Offer*, const char* mimeType) {
            static_cast<OfferEvents*>(data)->typeOffered(mimeType);
        },
    };

    static constexpr typename N::DeviceListener kDeviceListener = {
        [](void* data, Device*, Offer* offer) {
            OfferEvents* events = static_cast<DeviceEvents*>(data)->offerIntroduced(proxy(offer));
            N::addListener(offer, &kOfferListener, events);
        },
        [](void* data, Device*, Offer* offer) {
            static_cast<DeviceEvents*>(data)->selectionChanged(proxy(offer));
        },
        [](void* data, Device*) { static_cast<DeviceEvents*>(data)->finished(); },
        [](void* data, Device*, Offer* offer) {
            static_cast<DeviceEvents*>(data)->primarySelectionChanged(proxy(offer));
        },
    };

    static const DataControlProtocol kProtocol;
};

template <typename N>
const DataControlProtocol Glue<N>::kProtocol = {
    N::kManagerName,
    N::kManagerInterface,
    N::kHighestVersion,
    [](wl_proxy* manager, wl_seat* seat) {
        return proxy(N::getDevice(reinterpret_cast<Manager*>(manager), seat));
    },
    [](wl_proxy* device, DeviceEvents* events) {
        N::addListener(reinterpret_cast<Device*>(device), &kDeviceListener, events);
    },
    [](wl_proxy* device) { N::setSelection(reinterpret_cast<Device*>(device)); },
    [](wl_proxy* offer, const char* mimeType, int fd) {
        N::receive(reinterpret_cast<Offer*>(offer), mimeType, fd);
    },
    [](wl_proxy* offer) { N::destroy(reinterpret_cast<Offer*>(offer)); },
    [](wl_proxy* device) { N::destroy(reinterpret_cast<Device*>(device)); },
    [](wl_proxy* manager) { N::destroy(reinterpret_cast<Manager*>(manager)); },
};

} // namespace

const DataControlProtocol& extDataControl()
{
    return Glue<ExtNames>::kProtocol;
}

const DataControlProtocol& wlrDataControl()
{
    return Glue<WlrNames>::kProtocol;
}

} // namespace dorvanik::platform::wayland
