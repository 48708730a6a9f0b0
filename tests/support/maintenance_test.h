#pragma once

#include "manager/manager.h"
#include "support/http_server.h"
#include "support/module_test.h"

#include <filesystem>

// A base of its own, so that the server is there before the host that is given its address.
struct CloudServer {
    HttpServer cloud_;
};

// ScriptedTest or SystemTest on a router that is connected to the maker's cloud.
template <class Fixture>
class MaintenanceTest : protected CloudServer, public Fixture {
protected:
    using DectState = Orlo::State::DectStateT;

    static constexpr Time::Span DECT_DELAY = 200ms; // before a run, also of an upload
    static constexpr Time::Span FXS_DELAY = 1000ms;
    static constexpr Time::Span SETTLING_TIME = 7500ms;
    static constexpr Time::Span BACK_OFF = 60000ms;
    static constexpr size_t IMAGE_SIZE_MAX = 2097152;

    static constexpr char const* DECT_IMAGE = "/download/udect_ra/FpCvm493_v0512.fwu";

    MaintenanceTest() : Fixture({.cloud = cloud_.Url()})
    {
        this->Configure({"sim wan ISP 192.0.2.1", "sim internet up"});
    }

    // Not through the console, which would put the question to a daemon that runs.
    static DectState State() { return Orlo::Manager::Gptr()->DectState(); }

    [[nodiscard]] static bool WaitFor(DectState state)
    {
        return Eventually([state] { return State() == state; });
    }

    [[nodiscard]] static bool WaitForEndOfUpdate()
    {
        return Eventually([] { return State() != DectState::FIRMWARE_UPDATE; });
    }

    // Lets a wait of exactly that length pass, once somebody has begun it.
    [[nodiscard]] bool Elapse(Time::Span span)
    {
        bool const begun = this->Clock().WaitForSleeper(span);
        this->Clock().Advance(span);
        return begun;
    }

    std::string Upload(std::string const& image)
    {
        this->Root().Write("/flash/image", image);
        return this->Run("copy flash:image dect:dect-firmware");
    }

    // The images and exports that are lying about.
    std::vector<std::string> TemporaryFiles() const
    {
        std::vector<std::string> names;
        for (char const* const directory : {"/tmp", "/var/run"}) {
            for (auto const& entry :
                 std::filesystem::directory_iterator(this->Root().Path(directory))) {
                std::string const name = entry.path().filename();
                if (name.starts_with("dect-firmware-") || name.starts_with("call-history-") ||
                    name.ends_with(".fwu")) {
                    names.push_back(name);
                }
            }
        }
        return names;
    }
};
