#pragma once

#include "support/module_test.h"
#include "support/scripted_daemon.h"

// The module against a daemon that says and does only what the test tells it to.
class ScriptedTest : public ModuleTest {
protected:
    using Kind = ScriptedDaemon::Kind;

    static constexpr char const* SERIAL = "S1"; // of the adapter, unless a test says otherwise

    explicit ScriptedTest(Options options = {});
    ~ScriptedTest() override;

    // A message from the daemon, delivered by the time these return.
    void Send(std::string const& type, ScriptedDaemon::Fields const& fields);
    void ReportHandset(std::string const& ipui, unsigned id, std::string const& name = "Handset");
    void ReportLine(unsigned position); // as registered
    void ReportStarted(std::string const& serial = SERIAL);

    // Lets a pending apply pass, enables the service, plugs a DECT adapter, and waits for the
    // daemon's process, which has reported nothing yet.
    void LaunchDaemon();

    // The same, up to a daemon that is ready on the user's own adapter and has no commands to take.
    void StartDaemon();

    ScriptedDaemon daemon_;
};
