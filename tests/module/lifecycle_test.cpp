#include "manager/manager.h"
#include "module/scripted_test.h"
#include "support/recorded_events.h"

#include <latch>

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;

class Lifecycle : public ScriptedTest {
protected:
    using DectStateT = Orlo::State::DectStateT;

    static DectStateT State() { return Orlo::Manager::Gptr()->DectState(); }
};

TEST_F(Lifecycle, ABurstOfChangesCostsOneRestart)
{
    StartDaemon();

    for (char const* const timer : {"1000", "2000", "3000"}) {
        Advance(1000ms);
        Configure({std::string("orlo phone offhook-timer ") + timer});
        EXPECT_FALSE(IsDaemonReady());
    }
    Advance(APPLY_DELAY - 1ms);
    EXPECT_THAT(daemon_.TakeCommands(), ElementsAre());

    Advance(1ms);
    EXPECT_THAT(daemon_.TakeCommands(), ElementsAre("exit"));
    ASSERT_TRUE(daemon_.WaitForRun(Kind::SUPERVISED, 2));
    ReportStarted();
    EXPECT_TRUE(IsDaemonReady());
    EXPECT_FALSE(Applies());
}

TEST_F(Lifecycle, DaemonRunsOnlyWhileEnabledAndPlugged)
{
    Lines const arguments = {"--config", "/var/run/orlo.conf", "--notify",
                             "/var/run/orlo-notify.fb"};

    EXPECT_EQ(Run("service orlo"), "Orlo::Manager: Telephone service enabled\n");
    Configure({"service orlo", "orlo sip 1", "login alice"});
    EXPECT_TRUE(Applies());
    EXPECT_EQ(State(), DectStateT::NOT_PLUGGED);
    EXPECT_EQ(CountOf(Run("show running-config"), "service orlo\n"), 1U);

    Configure({"orlo simulate-device-event"});
    EXPECT_EQ(daemon_.WaitForRun(Kind::SUPERVISED, 1), arguments);

    EXPECT_EQ(Run("no service orlo"), "Orlo::Manager: Telephone service disabled\n");
    EXPECT_THAT(daemon_.TakeCommands(), ElementsAre("exit"));
    EXPECT_EQ(CountOf(Run("show running-config"), "service orlo"), 0U);

    Configure({"sim key DEBUG 1"});
    EXPECT_TRUE(Applies());
    EXPECT_EQ(State(), DectStateT::DISABLED);
    EXPECT_THAT(daemon_.TakeCommands(), ElementsAre());

    Configure({"service orlo"});
    Lines debugging = arguments;
    debugging.push_back("--debug");
    EXPECT_EQ(daemon_.WaitForRun(Kind::SUPERVISED, 2), debugging);

    Stop();
    EXPECT_THAT(daemon_.TakeCommands(), ElementsAre("exit"));
}

TEST_F(Lifecycle, StatusSaysWhyTheServiceDoesNotRun)
{
    auto const expect = [this](std::string const& state) {
        EXPECT_EQ(Compact(Run("show orlo status")),
                  "<status><state>" + state + "</state></status>");
    };

    expect("DECT service is disabled");
    Configure({"service orlo"});
    expect("DECT dongle is not plugged");

    StartDaemon();
    EXPECT_EQ(State(), DectStateT::RUNNING);
    Configure({"no orlo simulate-device-event"});
    expect("DECT dongle is rebooting");

    Configure({"orlo simulate-device-event"});
    ASSERT_TRUE(daemon_.EndRun(Kind::SUPERVISED, 1));
    ASSERT_TRUE(Clock().WaitForSleeper(1000ms));
    expect("DECT service is starting");

    Advance(1000ms);
    ASSERT_TRUE(daemon_.WaitForRun(Kind::SUPERVISED, 2));
    Send("error", {{"severity", "fatal"}, {"system", "usb"}});
    expect("DECT service is stopping");

    ASSERT_TRUE(daemon_.EndRun(Kind::SUPERVISED, 1));
    ASSERT_TRUE(Eventually([] { return State() != DectStateT::STOPPING; }));
    expect("DECT service is not configured");

    Orlo::Manager::FirmwareUpdateGuard const guard(*Orlo::Manager::Gptr());
    expect("DECT dongle firmware update in progress");
}

TEST_F(Lifecycle, ReportOfARunningServiceIsReadOnce)
{
    auto const attach = [](DectStateT state, uint32_t code) {
        Xml::Document document;
        EXPECT_EQ(Orlo::State::AttachTo(document.Root(), state), ReturnT(code));
        Io::StringStream text;
        EXPECT_TRUE(document.Print(text));
        return Compact(Text(text.Text()));
    };

    std::string const longest(256, 'x');
    Root().Write("/var/run/orlo.status", "a<b\n" + longest + "cut\nlast");
    attach(DectStateT::NOT_PLUGGED, 0x0FFF0062);
    EXPECT_EQ(attach(DectStateT::RUNNING, 0x0FFF007F),
              "<status><state>DECT service is running</state><details>a&lt;b</details><details>" +
                  longest + "</details><details>last</details></status>");
    attach(DectStateT::RUNNING, 0xCFFD0067);
}

TEST_F(Lifecycle, RawCommandWaitsForTheEndOfStartUp)
{
    EXPECT_EQ(Run("orlo rpc early"), "warning: Orlo::Manager: service down [0x89E40134]\n");
    EXPECT_EQ(Run("orlo rpc exit"), "");

    LaunchDaemon();
    Configure({"orlo rpc \"raw one\"", "orlo rpc raw2"});
    EXPECT_THAT(Run(R"(orlo rpc "a\x0Ab")"), HasSubstr("must not contain a control character"));
    Send("event", {{"system", "init"}, {"status", "started"}});
    EXPECT_THAT(daemon_.TakeCommands(), ElementsAre());

    ReportStarted();
    Lines commands = daemon_.TakeCommands();
    std::erase_if(commands, [](auto& command) { return !command.starts_with("raw"); });
    EXPECT_THAT(commands, ElementsAre("raw one", "raw2"));

    daemon_.StopListening();
    EXPECT_THAT(Run("orlo rpc lost"), HasSubstr("failed to send queued RPC request [0x89E40135]"));
    EXPECT_THAT(Run("orlo rpc exit"), HasSubstr("RPC request \"exit\" [0x89E40135]"));
    daemon_.ResumeListening();
}

TEST_F(Lifecycle, DaemonThatCannotBeAskedToExitIsStoppedAnyway)
{
    StartDaemon();
    daemon_.StopListening();

    auto answer = RunAside("no service orlo");
    EXPECT_TRUE(Clock().WaitForSleeper(2000ms));
    Clock().Advance(2000ms);
    EXPECT_EQ(answer.get(), "Orlo::Manager: Telephone service disabled\n");
    EXPECT_EQ(State(), DectStateT::DISABLED);
    EXPECT_THAT(Log(), HasSubstr("unable to stop ORLO in soft way"));
}

TEST_F(Lifecycle, LateEndOfStartUpFromAStoppedDaemonDoesNotSpendTheHeldCommands)
{
    LaunchDaemon();
    Configure({"orlo rpc held"});

    // The report is on its way while the module stops the daemon.
    static std::latch* gate = nullptr;
    std::latch stopped(1);
    gate = &stopped;
    RecordedEvents<Event::SystemReady> const obstacle([](Event::SystemReady const&) {
        gate->wait();
        return std::string();
    });
    Event::Raise(New<Event::SystemReady>());
    daemon_.Send("event", {{"system", "init"}, {"status", "stopped"}});
    Configure({"no service orlo"});
    stopped.count_down();
    Settle();
    EXPECT_THAT(daemon_.TakeCommands(), ElementsAre("exit"));

    Configure({"service orlo"});
    ASSERT_TRUE(daemon_.WaitForRun(Kind::SUPERVISED, 2));
    ReportStarted();
    EXPECT_THAT(daemon_.TakeCommands(), Contains("held"));
}
