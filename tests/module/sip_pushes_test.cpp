#include "host/event/dispatcher.h"
#include "host/event/events.h"
#include "module/scripted_test.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

// Keeps everything that is raised or arrives meanwhile from being delivered, behind an event that
// waits for this object's lock.
class HeldEvents {
public:
    HeldEvents() : lock_(mutex_)
    {
        EXPECT_TRUE(Event::Subscribe(IDENT, Event::Bind<&HeldEvents::On_>(*this, mutex_)));
        Event::Raise(std::make_unique<Event::DbKey>());
    }
    ~HeldEvents() { Event::Unsubscribe(IDENT); }

private:
    static constexpr CString IDENT = "HeldEvents";

    void On_(Event::DbKey const& /*event*/) {}

    Mutex mutex_{1};
    Lock const lock_;
};

// What reaches a running daemon as commands, which name a line by its position.
class SipPushes : public ScriptedTest {
protected:
    SipPushes() { Configure({"schedule night", "orlo sip a", "orlo sip b"}); }

    // The commands about lines since the last call.
    Lines Pushed()
    {
        Settle();
        Lines commands = daemon_.TakeCommands();
        std::erase_if(commands, [](auto const& each) { return CountOf(each, " line") == 0; });
        return commands;
    }

    Lines Pushed(Lines const& lines)
    {
        Configure(lines);
        return Pushed();
    }

    // Up to a new daemon that has reported nothing yet.
    void Apply()
    {
        size_t const runs = daemon_.Runs(Kind::SUPERVISED).size();
        ASSERT_TRUE(Applies());
        ASSERT_TRUE(daemon_.WaitForRun(Kind::SUPERVISED, runs + 1));
    }

    void StartWithBothLines()
    {
        StartDaemon();
        ReportLine(0);
        ReportLine(1);
        Pushed();
    }

    std::string Status() { return Compact(Run("show orlo sip-lines")); }
};

TEST_F(SipPushes, ALineGetsItsMasksAndRulesWhenItIsFirstReported)
{
    StartDaemon();
    ReportHandset("0011223344", 3);
    EXPECT_THAT(Pushed({"digit-map 8x.", "substitute 9x.", "outgoing-mask 0011223344"}), IsEmpty());

    ReportLine(1);
    EXPECT_THAT(Pushed(), ElementsAre("set_in_mask line1 ", "set_out_mask line1 3",
                                      "set_digit_map line1 8x.", "set_substitute line1 9x."));
    ReportLine(1);
    EXPECT_THAT(Pushed(), IsEmpty());
}

TEST_F(SipPushes, AChangeNamesTheLineByItsPresentPosition)
{
    StartWithBothLines();
    EXPECT_THAT(Pushed({"digit-map 1x.", "digit-map 1x.", "substitute 2x."}),
                ElementsAre("set_digit_map line1 1x.", "set_substitute line1 2x."));

    EXPECT_THAT(Pushed({"priority 1", "digit-map 3x."}), IsEmpty());
    Apply();
    ReportStarted();
    ReportLine(0);
    EXPECT_THAT(Pushed({"digit-map 4x."}),
                ElementsAre("set_in_mask line0 ", "set_out_mask line0 ", "set_digit_map line0 3x.",
                            "set_substitute line0 2x.", "set_digit_map line0 4x."));
}

TEST_F(SipPushes, AMaskHoldsThePhonesThatAreThere)
{
    StartDaemon();
    ReportHandset("00000000AA", 1);
    ReportHandset("00000000BB", 2);
    ReportLine(1);
    Configure({"incoming-mask 00000000BB", "incoming-mask 1"}); // no FXS port is there
    Pushed();

    EXPECT_THAT(Pushed({"incoming-mask 00000000AA", "incoming-mask 00000000AA"}),
                ElementsAre("set_in_mask line1 21", "set_out_mask line1 "));
    Send("status", {{"system", "hs"}, {"change", "new"}, {"ipui", "00000000BB"}, {"id", "hs5"}});
    EXPECT_THAT(Pushed(), ElementsAre("set_in_mask line1 51", "set_out_mask line1 "));
    EXPECT_THAT(Pushed({"no incoming-mask 00000000AA"}),
                ElementsAre("set_in_mask line1 5", "set_out_mask line1 "));
    Send("status", {{"system", "hs"}, {"change", "deleted"}, {"ipui", "00000000BB"}, {"id", "5"}});
    EXPECT_THAT(Pushed(), testing::Contains("set_in_mask line1 "));
}

TEST_F(SipPushes, FxsPortsAreLettersAndADisabledLineGetsNothing)
{
    Configure({"incoming-mask 2", "incoming-mask 1", "outgoing-mask 2", "orlo sip a disable"});
    Advance(APPLY_DELAY);
    Configure({"service orlo", "sim usb add BR-5211"});
    ASSERT_TRUE(daemon_.WaitForRun(Kind::SUPERVISED));
    ReportStarted();
    ReportLine(0);
    ReportLine(1);

    EXPECT_THAT(Pushed(), ElementsAre("set_in_mask line0 BA", "set_out_mask line0 B"));
}

TEST_F(SipPushes, ALineReportedDuringStartUpIsServedAtItsEnd)
{
    LaunchDaemon();
    ReportLine(1);
    EXPECT_THAT(Pushed({"digit-map 1x."}), IsEmpty());

    ReportStarted();
    EXPECT_THAT(Pushed(), ElementsAre("set_in_mask line1 ", "set_out_mask line1 ",
                                      "set_digit_map line1 1x."));
}

// Line a has no digit map, so nothing would ever take b's from it again.
TEST_F(SipPushes, NothingMeantForOneDaemonReachesTheNext)
{
    Configure({"digit-map 1x.", "forward 200", "forward-schedule night"});
    LaunchDaemon();
    ReportLine(1);
    Configure({"sim schedule night start", "no forward-schedule", "priority 1"});

    Apply();
    ReportStarted();
    EXPECT_THAT(Pushed(), IsEmpty());
}

TEST_F(SipPushes, ADaemonThatStartedWithAnotherOrderIsNeitherToldNorBelieved)
{
    Configure({"digit-map 1x.", "forward 200", "forward-schedule night"});
    LaunchDaemon();

    for (char const* const reordering : {"orlo sip a disable", "no orlo sip b"}) {
        SCOPED_TRACE(reordering);
        Configure({reordering});
        ReportStarted();
        ReportLine(0);
        EXPECT_THAT(Pushed({"sim schedule night start"}), IsEmpty());
        EXPECT_THAT(Log(), Not(HasSubstr("\" registered")));
        EXPECT_THAT(Status(), Not(HasSubstr("<code>")));
        Apply();
    }
}

TEST_F(SipPushes, AFailedPushIsReportedAndTheValueKept)
{
    Configure({"dnd", "dnd-schedule night"});
    StartWithBothLines();
    daemon_.StopListening();

    std::pair<char const*, char const*> const cases[] = {
        {"digit-map 1x.", "failed to set_digit_map for line \"b\" [0x89E50103]"},
        {"substitute 2x.", "failed to set_substitute for line \"b\" [0x89E50104]"},
        {"outgoing-mask 1", "failed to set_in_mask for line \"b\" [0x89E500C6]"},
    };
    for (auto const& [command, message] : cases) {
        EXPECT_THAT(Run(command), HasSubstr(message));
        EXPECT_THAT(Run("show running-config"), HasSubstr(command));
    }

    // Only a restart can put the setting back in force.
    Configure({"no schedule night"});
    EXPECT_TRUE(WaitForLog("delete SIP schedule \"night\", ORLO should be restarted"));
    daemon_.ResumeListening();
    EXPECT_TRUE(Applies());
}

TEST_F(SipPushes, ARegistrationIsShownUntilTheDaemonGoes)
{
    Configure({"domain example.org", "orlo sip c", "disable"});
    StartDaemon();
    ReportLine(1);
    EXPECT_THAT(Log(), HasSubstr("line \"b\": \"example.org\" registered"));

    for (char const* const status : {"failed", "unregistered"}) {
        Send("event", {{"system", "sip_registration"},
                       {"account", "line1"},
                       {"code", "403"},
                       {"status", status},
                       {"description", "Forbidden"}});
    }
    ReportLine(3);
    EXPECT_THAT(Log(), HasSubstr("line \"3\" not found"));
    EXPECT_THAT(Status(), HasSubstr("<name>a</name><status>unavailable</status>"));
    EXPECT_THAT(Status(), HasSubstr("<name>b</name><code>403</code><status>failed</status>"
                                    "<description>Forbidden</description>"));
    EXPECT_THAT(Status(), HasSubstr("<name>c</name><status>disabled</status>"));
    EXPECT_THAT(Run("show dashboard"), HasSubstr("DECT_SIP_LINES 1\n"));

    Configure({"no service orlo"});
    Settle();
    EXPECT_THAT(Status(), HasSubstr("<name>b</name><status>unplugged</status>"));
    EXPECT_THAT(Run("show dashboard"), HasSubstr("DECT_SIP_LINES 0\n"));
}

TEST_F(SipPushes, AScheduleSwitchesWhatIsBoundToIt)
{
    Configure({"dnd", "forward 201", "forward-if-busy 202", "forward-if-timeout 203 15"});
    StartDaemon();

    struct {
        std::string binding, on, off;
    } const cases[] = {
        {"dnd-schedule", "set_dnd line1 1", "set_dnd line1 0"},
        {"forward-schedule", "set_fwd_uncond line1 201", "set_fwd_uncond line1"},
        {"forward-if-busy-schedule", "set_fwd_busy line1 202", "set_fwd_busy line1"},
        {"forward-if-timeout-schedule", "set_fwd_timeout line1 203 15000", "set_fwd_timeout line1"},
    };
    for (auto const& [binding, on, off] : cases) {
        // Line a has nothing to switch.
        EXPECT_THAT(Pushed({"orlo sip a " + binding + " night"}), IsEmpty());
        EXPECT_THAT(Pushed({binding + " night"}), ElementsAre(off));
        EXPECT_THAT(Pushed({"sim schedule night start", "sim schedule night stop"}),
                    ElementsAre(on, off));
        EXPECT_THAT(Pushed({"no " + binding}), ElementsAre(on));
    }
    EXPECT_FALSE(Applies());
}

TEST_F(SipPushes, ANewDaemonLearnsTheStateOfEverySchedule)
{
    Configure({"schedule day", "sim schedule day start", "forward 200", "forward-schedule night",
               "orlo sip a dnd", "orlo sip a dnd-schedule day"});
    StartWithBothLines();

    Configure({"priority 1"});
    Apply();
    ReportStarted();
    EXPECT_THAT(Pushed(), ElementsAre("set_fwd_uncond line0", "set_dnd line1 1"));

    EXPECT_THAT(Pushed({"no schedule night"}), ElementsAre("set_fwd_uncond line0 200"));
    EXPECT_THAT(Run("show running-config"), Not(HasSubstr("night")));
    EXPECT_FALSE(Applies());
}

TEST_F(SipPushes, ANumberThatWouldPassForTwoArgumentsIsNotSent)
{
    Configure({"forward-if-timeout \"1 2\" 15"});
    StartDaemon();

    EXPECT_THAT(Run("no forward-if-timeout-schedule"),
                HasSubstr("failed to set forward-if-timeout for line b on schedule [0x89E5017A]"));
    EXPECT_THAT(Pushed(), IsEmpty());
}

// Each of the two numbers would pass for two arguments, and line a's comes before line b's dnd.
TEST_F(SipPushes, ABindingThatCannotBeSwitchedHoldsUpNoOther)
{
    Configure({"orlo sip a forward-if-timeout \"555 1\" 20",
               "orlo sip a forward-if-timeout-schedule night", "dnd", "dnd-schedule night",
               "forward-if-timeout \"555 2\" 20", "forward-if-timeout-schedule night",
               "sim schedule night start"});
    auto const failures = [this] {
        return std::pair{CountOf(Log(), "failed to set forward-if-timeout for line a on schedule"),
                         CountOf(Log(), "failed to set forward-if-timeout for line b on schedule")};
    };

    // For a new daemon each of the three bindings has the schedule synchronised.
    LaunchDaemon();
    ReportStarted();
    EXPECT_THAT(Pushed(), ElementsAre("set_dnd line1 1", "set_dnd line1 1", "set_dnd line1 1"));
    EXPECT_EQ(failures(), std::pair(size_t{3}, size_t{3}));

    EXPECT_THAT(Pushed({"sim schedule night stop"}),
                ElementsAre("set_fwd_timeout line0", "set_dnd line1 0", "set_fwd_timeout line1"));
    EXPECT_THAT(Pushed({"sim schedule night start"}), ElementsAre("set_dnd line1 1"));
    EXPECT_EQ(failures(), std::pair(size_t{4}, size_t{4}));
    EXPECT_THAT(Run("show running-config"), HasSubstr("forward-if-timeout \"555 1\" 20"));
}

// The schedule goes while the new daemon's end of start-up waits to be handled.
TEST_F(SipPushes, AScheduleThatIsGoneLeavesTheOthersToBeSynchronised)
{
    Configure({"schedule gone", "orlo sip a dnd", "orlo sip a dnd-schedule gone", "dnd",
               "dnd-schedule night"});
    LaunchDaemon();
    Send("status", {{"system", "runtime"}, {"tel_serial", SERIAL}});
    {
        HeldEvents const held;
        daemon_.Send("event", {{"system", "init"}, {"status", "stopped"}});
        Event::FeedbackBarrier const barrier;
        EXPECT_FALSE(GetRouter().GetServices().schedules->Remove("gone").Failed());
    }
    EXPECT_THAT(Pushed(), ElementsAre("set_dnd line0 1", "set_dnd line1 0"));
    EXPECT_THAT(Log(), HasSubstr("no such dnd schedule for line a: gone"));
}
