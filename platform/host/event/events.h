#pragma once

#include "host/document/xml.h"
#include "host/event/event.h"
#include "host/values/string_map.h"

#include <cstdint>

// The properties of a USB device, as a device event names them.
namespace Usb::Device {

constexpr CString ID_VENDOR = "ID_VENDOR_ID";
constexpr CString ID_MODEL = "ID_MODEL_ID";
constexpr CString ID_MAJOR = "MAJOR";
constexpr CString ID_PORT = "PORT";
constexpr CString SUBSYSTEM = "SUBSYSTEM";
constexpr CString PATH = "PATH";
constexpr CString DEVPATH = "DEVPATH";

} // namespace Usb::Device

namespace Event {

// A key of the dashboard or of the router's database took a new value.
struct DbKey : Of<Type::DbKey> {
    String name;
    int32_t value = 0;
};

// The kernel saw a device come or go.
struct Device : Of<Type::Device> {
    enum class ActionT { ADDED = 1, REMOVED = 2 };

    CString Get(CString const& property) const { return properties[property]; }

    ActionT action = ActionT::ADDED;
    StringMap properties;
};

struct Fs : Of<Type::Fs> {
    enum class ActionT { MOUNTED = 0, UNMOUNTED = 2 };
    enum class KindT { DISK = 0, SWAP = 7 };

    bool IsUserMountable() const { return userMountable; }

    ActionT action = ActionT::MOUNTED;
    KindT kind = KindT::DISK;
    bool userMountable = true;
    String name; // "LABEL:"
};

struct IfDestroyed : Of<Type::IfDestroyed> {
    String interface;
};

struct Internet : Of<Type::Internet> {
    bool HasInternetAccess() const { return access; }

    bool access = false;
};

// The current WAN connection; both texts are empty when there is none.
struct IpWan : Of<Type::IpWan> {
    String interface;
    String address;
};

struct QoviNotify : Of<Type::QoviNotify> {
    String id;
    Xml::Document document;
};

// Asks the host to save the running configuration. It does so on the delivering thread.
struct SaveConfiguration : Of<Type::SaveConfiguration> {};

struct Schedule : Of<Type::Schedule> {
    enum class ActionT { STARTED = 0, STOPPED = 1, DELETED = 3 };

    ActionT action = ActionT::STARTED;
    String name;
};

struct ServiceUp : Of<Type::ServiceUp> {
    String id;
};

struct ServiceDown : Of<Type::ServiceDown> {
    enum class ReasonT { STOPPED = 0, FAILED = 1 };

    String id;
    ReasonT reason = ReasonT::STOPPED;
};

struct SystemReady : Of<Type::SystemReady> {};

struct TaskDone : Of<Type::TaskDone> {
    uint64_t TaskId() const { return taskId; }

    uint64_t taskId = 0;
};

// A module has taken a USB device into service, or lost it.
struct Usb : Of<Type::Usb> {
    enum class ActionT { PLUGGED = 0, UNPLUGGED = 1 };

    ActionT action = ActionT::PLUGGED;
    String device;
    String kind;
    uint32_t port = 0;
    StringMap attributes;
};

} // namespace Event
