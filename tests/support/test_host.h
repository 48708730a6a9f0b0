#pragma once

#include "console/router.h"
#include "host/command/session.h"
#include "support/manual_clock.h"
#include "support/temporary_root.h"

#include <optional>
#include <string>

// The whole host in the test's own process, on a fresh root and a clock that the test advances.
class TestHost {
public:
    struct Options {
        std::string module; // a library to load, such as ModulePath(); or none
        std::string daemon = DaemonPath();
        std::string cloud;
        std::string region = "EA";
        std::string startupConfig; // none when empty

        // False leaves the module loaded but not initialised, so that the test can take a service
        // away (`GetRouter().GetServices().dns.reset()`) and call `Module().Initialize()` or Boot.
        bool boot = true;
    };

    static std::string ModulePath();
    static std::string DaemonPath();

    // Both throw, which fails the test, when the host does not come up.
    TestHost();
    explicit TestHost(Options options);
    ~TestHost();

    // The answer exactly as the console prints it. Under FailingAllocation only the host's own
    // allocations count. A further thread brings a session of its own, which ends before the host.
    std::string Run(CString const& line) { return Run(*session_, line); }
    static std::string Run(Command::Session& session, CString const& line);

    // Waits until every event is delivered and neither of the host's queues has work that is due.
    // Work that itself waits for the clock never gets there: use Clock().Advance and Eventually.
    void Settle();
    void Advance(Time::Span span); // settles before and after

    bool Boot();
    void Stop();    // the teardown; the root can still be looked at
    void Restart(); // stops if need be, and starts on the same root with a new clock

    // The warnings and errors of the last start, as orlo-host prints them.
    std::string const& StartMessages() const { return startMessages_; }

    TemporaryRoot const& Root() const { return root_; }
    ManualClock& Clock() { return *clock_; }
    Router& GetRouter() { return *router_; }
    Core::Module::Object& Module() { return *module_; }
    Command::Session& GetSession() { return *session_; }

private:
    void Start_();
    void KeepFailures_(Status const& status);

    Options const options_;
    TemporaryRoot root_;
    std::optional<ManualClock> clock_;
    std::optional<Router> router_;
    Core::Module::Object* module_ = nullptr;
    std::optional<Command::Session> session_;
    std::string startMessages_;
};
