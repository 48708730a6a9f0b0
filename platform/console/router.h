#pragma once

#include "console/cloud.h"
#include "console/usb_bus.h"
#include "host/event/events.h"
#include "host/io/descriptor.h"
#include "host/module/module.h"
#include "host/storage/repository.h"
#include "host/system/dashboard.h"
#include "host/system/dns.h"
#include "host/system/info.h"
#include "host/system/mode.h"
#include "host/system/peripheral.h"
#include "host/system/schedule.h"

#include <memory>
#include <optional>
#include <string>

// Plays the router around a module: its file tree, its services and its saved configuration. There
// is one at a time. It comes up in the order Open, Load, Boot; each reports why it failed, and all
// that is left to do then is to destroy the router.
class Router {
public:
    static constexpr CString STARTUP_CONFIG = "/etc/startup-config";
    static constexpr CString LOG = "/var/log/messages";

    struct Options {
        std::string root = ".root";
        std::string daemon; // where the program "orlo" is
        std::string cloud;  // a base URL; empty for none
        std::string region = "EA";
    };

    // What a module finds through Gptr.
    struct Services {
        std::optional<Core::Mode> mode;
        std::optional<Cloud> cloud;
        std::optional<Core::Peripheral::Manager> peripherals;
        std::optional<Core::FileSystem::Repository> repository;
        std::optional<Core::Dashboard> dashboard;
        std::optional<Core::System::Info> info;
        std::optional<Core::Schedule::Manager> schedules;
        std::optional<Dns::Manager> dns;
    };

    explicit Router(Options options);
    Router(Router const&) = delete;
    Router& operator=(Router const&) = delete;
    ~Router(); // every session has ended by now

    [[nodiscard]] bool Open();

    // Gives the module, not yet initialised, or null. The router cleans it up at its end.
    Core::Module::Object* Load(std::string const& library);

    // Initialises the module, if there is one, replays the saved configuration and raises
    // system-ready, and returns once that is delivered. Saved lines that are refused are reported,
    // but are no reason to fail.
    [[nodiscard]] bool Boot();

    void Save();

    Services& GetServices() { return services_; }
    UsbBus& GetUsbBus() { return *usbBus_; }

    // Raises the events of a new WAN connection, or with empty texts those of its loss.
    void SetWan(CString const& interface, CString const& address);

private:
    bool ClaimRoot_();
    bool StartServices_();
    bool Replay_();
    void OnSaveConfiguration_(Event::SaveConfiguration const&) { Save(); }

    Options const options_;
    Io::Descriptor rootLock_;
    std::optional<Core::Object> core_;
    Services services_;
    std::unique_ptr<UsbBus> usbBus_;
    std::unique_ptr<Core::Module::Object> commands_;
    std::unique_ptr<void, int (*)(void*)> library_;
    Core::Module::Object* module_ = nullptr;

    // Held from composing the configuration until it is in its file, so that of two saves the
    // later state wins. A module's locks are taken inside it.
    Mutex mutex_{1};
    bool replayed_ = false;   // guarded by mutex_
    bool savePutOff_ = false; // guarded by mutex_
    String wanInterface_;     // guarded by mutex_
};
