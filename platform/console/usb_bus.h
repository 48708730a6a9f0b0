#pragma once

#include "host/log/status.h"
#include "host/values/pointer_vector.h"
#include "host/values/string_vector.h"

#include <mutex>

// Plays the kernel for the simulated adapters: raises their device events, and shows the daemon
// what is plugged. It is made once the root is set and Core::Object exists, with nothing plugged.
class UsbBus {
public:
    UsbBus();
    UsbBus(UsbBus const&) = delete;
    UsbBus& operator=(UsbBus const&) = delete;
    ~UsbBus();

    bool Initialized() const { return initialized_; }

    static StringTable Models();

    // The daemon sees only the first adapter; any further one is just a device event.
    ReturnT Add(CString const& model, bool bootloader);

    // Unplugs the adapter that was added last. A daemon that was using it has reported the loss by
    // the time this returns, so the report cannot be taken for one about the next adapter.
    ReturnT Remove();

private:
    class Device;

    bool initialized_ = false;
    std::mutex mutex_;
    AutoPVector<Device> devices_; // guarded by mutex_
};
