/*
 * Plays the daemon's messages to the manager and checks what comes of them: log lines, statistics,
 * the info and handset reports, restarts, commands sent back and the saved configuration. The
 * DaemonFeedback tests find a daemon already started by their fixture and mostly speak through its
 * message helpers. The ReportedValue tests start theirs inside a callback of the test parameter,
 * because some values arrive with the end of start-up. Time moves by explicit steps, so the order
 * of messages, time steps and waits for the daemon's runs matters.
 */
#include "module/scripted_test.h"

#include <filesystem>
#include <map>
#include <sstream>

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

namespace {

class DaemonFeedback : public ScriptedTest {
protected:
    using Counts = std::map<std::string, uint64_t>;

    // The first run begins here, before the body of a test, which is why a restarted daemon is
    // awaited as run 2 below.
    DaemonFeedback() { StartDaemon(); }

    // A message as its items with blanks between them.
    void Say(std::string message)
    {
        // A zero byte ends an item, so "event system=call" goes out as "event", 0, "system=call",
        // 0. An item that itself contains a blank can't be sent this way; such a message has to go
        // through Send.
        std::replace(message.begin(), message.end(), ' ', '\0');
        daemon_.SendRaw(message + '\0');
        Event::Flush();
    }

    std::string LogOf(std::string const& message)
    {
        // Returning only what was added keeps an equal line from an earlier message from
        // satisfying a check.
        size_t const before = Log().size();
        Say(message);
        return Log().substr(before);
    }

    // The statistics that are not 0.
    Counts Statistics()
    {
        std::string const report = Run("show orlo report");
        // The object is cut at the first closing brace, so this works only while the statistics
        // hold no nested object.
        size_t const begin = report.find('{', report.find("\"statistics\"")) + 1;
        std::istringstream members(report.substr(begin, report.find('}', begin) - begin));
        Counts counts;
        std::string name;
        for (std::string value; members >> name >> value;) {
            // A name is read as `"restarts":`, so dropping one character in front and two behind
            // leaves restarts. In a value such as `4,` stoull stops at the comma. The period is
            // skipped even when it is not 0, so that whole maps can be compared.
            if (std::stoull(value) != 0 && name != "\"period\":") {
                counts[name.substr(1, name.size() - 3)] = std::stoull(value);
            }
        }
        return counts;
    }

    std::string Info() { return Compact(Run("show orlo info")); }
    std::string Handsets() { return Compact(Run("show orlo handsets")); }
};

TEST_F(DaemonFeedback, EachCounterCountsItsOwn)
{
    // The calls and actions are repeated 1 to 6 times, a different number for each kind, so a
    // message added to the wrong counter changes a total.
    std::pair<char const*, int> const messages[] = {
        {"event system=call status=finished type=outgoing duration=100 num_par_calls=4", 1},
        {"event system=call status=finished type=incoming duration=20 num_par_calls=1", 2},
        {"event system=call status=finished type=internal duration=3 num_par_calls=2", 3},
        {"event system=call status=action action=forward", 4},
        {"event system=call status=action action=transfer", 5},
        {"event system=call status=action action=dnd", 6},
        {"error severity=fatal system=sip", 2},
        {"error severity=fatal system=init", 3},
        {"error severity=fatal system=runtime", 4},
        {"error severity=fatal system=assert", 5},
        {"error severity=fatal system=usb description=claim_interface", 2},
    };
    for (auto const& [message, times] : messages) {
        for (int time = 0; time < times; ++time) {
            Say(message);
        }
    }
    EXPECT_THAT(Run("orlo dect base handset-paging"), HasSubstr("start paging"));

    ASSERT_TRUE(daemon_.EndRun(Kind::SUPERVISED, 1));
    ASSERT_TRUE(Eventually([this] { return Statistics().contains("fails_restarts"); }));
    EXPECT_FALSE(Statistics().contains("restarts"));
    Advance(1s);
    ASSERT_TRUE(daemon_.WaitForRun(Kind::SUPERVISED, 2));
    // Uptime is in whole seconds of the current run: 7.9 s gives 7. Had the second before the
    // restart been included, it would be 8.
    Advance(7900ms);
    EXPECT_EQ(Statistics()["uptime"], 7U);

    // The exit status is 1 as before, but after a no_device error the end is counted under
    // restarts and not under fails_restarts.
    Say("error severity=fatal system=usb description=no_device");
    ASSERT_TRUE(daemon_.EndRun(Kind::SUPERVISED, 1));
    ASSERT_TRUE(Eventually([this] { return Statistics().contains("restarts"); }));
    EXPECT_THAT(Run("show orlo status"), HasSubstr("DECT service is not configured"));

    // The external total is 100 + 2 * 20 = 140 and the internal one 3 * 3 = 9. Three fatal USB
    // errors were sent, yet 1 is expected, so the two with claim_interface do not add up here.
    EXPECT_EQ(Statistics(), (Counts{{"restarts", 1},
                                    {"fails_restarts", 1},
                                    {"total_external_duration", 140},
                                    {"total_internal_duration", 9},
                                    {"max_duration", 100},
                                    {"max_parallel_calls", 4},
                                    {"total_outgoing_calls", 1},
                                    {"total_incoming_calls", 2},
                                    {"total_internal_calls", 3},
                                    {"total_forwarded_calls", 4},
                                    {"total_transfered_calls", 5},
                                    {"total_dnd_calls", 6},
                                    {"total_usb_fatal_errors", 1},
                                    {"total_sip_fatal_errors", 2},
                                    {"total_init_fatal_errors", 3},
                                    {"total_runtime_fatal_errors", 4},
                                    {"total_assert_fatal_errors", 5}}));
}

TEST_F(DaemonFeedback, AMalformedMessageIsLoggedAndCountsOnlyWhatCouldBeRead)
{
    // A message is used up to the item that fails. Duration -5 is refused before its 9 parallel
    // calls are looked at, while 4294967295 has already raised the maximum when "x" fails. With
    // the unknown type, the 2 parallel calls count but no total does. Handset ids 0 and 7 lie just
    // outside the accepted range.
    std::pair<char const*, char const*> const cases[] = {
        {"event system=call status=ringing", "unknown ORLO call event status: \"ringing\""},
        {"event system=call status=action", "unknown ORLO call action: \"\""},
        {"event system=call status=finished type=outgoing duration=-5 num_par_calls=9",
         "failed to parse ORLO call event duration: \"-5\""},
        {"event system=call status=finished type=outgoing duration=4294967295 num_par_calls=x",
         "failed to parse ORLO call event parallel calls: \"x\""},
        {"event system=call status=finished type=%1 duration=7 num_par_calls=2",
         "unknown ORLO call event type: \"%1\""},
        {"error severity=fatal system=radio", "unknown system in ORLO fatal error: \"radio\""},
        {"status system=hs change=deleted ipui=A id=4", "handset id \"4\" not found"},
        {"status system=hs change=new ipui=A id=0", "0xCFFD1795"},
        {"status system=hs change=new ipui=A id=7", "0xCFFD1795"},
        {"status system=hs change=new ipui=A", "0xCFFD1795"},
        {"status system=hs change=new id=1", "0xCFFD1795"},
        {"status system=hs change=new ipui=1 id=1", "0xCFFD1795"},
    };
    std::string const saved = Run("show running-config");

    for (auto const& [message, logged] : cases) {
        EXPECT_THAT(LogOf(message), HasSubstr(logged));
    }
    EXPECT_EQ(Statistics(), (Counts{{"max_duration", 4294967295}, {"max_parallel_calls", 2}}));
    EXPECT_EQ(Handsets(), "");
    EXPECT_EQ(Run("show running-config"), saved);
}

TEST_F(DaemonFeedback, WhatIsNotForTheManagerChangesNothing)
{
    std::string const info = Info();
    // Some of these differ from a real request in one word: "notice" in place of "event", or no
    // leading word at all, must not cause a restart.
    for (char const* const message :
         {"", "event", "=", "notice system=reboot status=required", "status system=call",
          "event system=runtime", "system=reboot status=required",
          "event system=reboot status=done", "event system=paging status=paused",
          "status system=set_digit_map", "status system=hs change=status ipui=A status=lost",
          "error severity=low system=usb"}) {
        EXPECT_EQ(LogOf(message), "") << message;
    }
    EXPECT_EQ(Info(), info);
    EXPECT_EQ(Handsets(), "");
    EXPECT_THAT(Statistics(), IsEmpty());
    EXPECT_FALSE(Applies());
}

TEST_F(DaemonFeedback, ARestartRequestIsAnApplyAndOnlyTheEndOfStartUpEndsIt)
{
    EXPECT_THAT(LogOf("event system=reboot status=required"), HasSubstr("ORLO need to restart"));
    ASSERT_TRUE(Applies());
    ASSERT_TRUE(daemon_.WaitForRun(Kind::SUPERVISED, 2));

    // This message alone does not make the daemon ready.
    Say("event system=init status=started");
    EXPECT_FALSE(IsDaemonReady());
    ReportStarted();
    EXPECT_TRUE(IsDaemonReady());
}

// The end of start-up comes once per daemon; a repeat of it is no new daemon to bring up to date.
TEST_F(DaemonFeedback, ASecondEndOfStartUpChangesNothing)
{
    Configure({"sim wan ISP 192.0.2.1"});
    ReportHandset("IPUI1", 1);
    // Drops what the first start-up caused to be sent, so the check below sees only the effect of
    // the repeat.
    daemon_.TakeCommands();

    ReportStarted();
    EXPECT_TRUE(IsDaemonReady());
    EXPECT_THAT(daemon_.TakeCommands(), IsEmpty());

    Configure({"orlo call-history length 600"});
    ReportStarted();
    EXPECT_FALSE(IsDaemonReady()) << "it is about to be restarted";
    EXPECT_THAT(daemon_.TakeCommands(), IsEmpty());
}

// A daemon that an apply is ending takes nothing more, also one that ended its start-up while the
// apply was due: what is meant for it waits for the next daemon.
TEST_F(DaemonFeedback, ADaemonThatIsToldToExitIsSentNothingMore)
{
    // With HANG the daemon stays after it is told to exit, until EndRun ends it. That holds open
    // the time in which the storage is mounted.
    daemon_.SetExitStatus(Kind::SUPERVISED, ScriptedDaemon::HANG);
    Configure({"orlo call-history directory USB:/calls", "orlo call-history length 600"});
    ASSERT_TRUE(Applies());
    ASSERT_TRUE(daemon_.WaitForRun(Kind::SUPERVISED, 2));
    Configure({"orlo call-history length 700"});
    ReportStarted();
    daemon_.TakeCommands();

    // The storage comes while the apply waits for the daemon to go.
    Clock().Advance(APPLY_DELAY);
    // The mount must come after the exit command; earlier, the daemon could still rightly be told
    // of the directory.
    ASSERT_TRUE(daemon_.WaitForCommand("exit"));
    std::filesystem::create_directories(Root().Path("/media/USB/calls"));
    ASSERT_FALSE(GetRouter().GetServices().repository->Mount("USB:", "/media/USB", true).Failed());
    ASSERT_TRUE(daemon_.EndRun(Kind::SUPERVISED, 0));
    ASSERT_TRUE(daemon_.WaitForRun(Kind::SUPERVISED, 3));
    Settle();
    // Neither the directory nor a second exit may have been sent to either daemon.
    EXPECT_THAT(daemon_.TakeCommands(), ElementsAre("exit"));
    EXPECT_THAT(Log(), Not(HasSubstr("service is down")));

    ReportStarted();
    EXPECT_THAT(daemon_.TakeCommands(), testing::Contains(HasSubstr("set_files_path")));
}

TEST_F(DaemonFeedback, DebugModeLogsMinorErrorsAndStatusAnswers)
{
    Configure({"sim key DEBUG 1"});

    EXPECT_THAT(
        LogOf("error severity=low system=usb code=3 description=slow"),
        HasSubstr(R"(DECT error, severity "low", system "usb", code "3", description "slow")"));
    EXPECT_THAT(LogOf("error severity=medium"), Not(HasSubstr("DECT error")));
    EXPECT_THAT(LogOf("event system=status status=failure type=full filename=f error=28"),
                HasSubstr(R"(ORLO write status error, type "full", filename "f", )"
                          R"(status "failure", system "status", errno "28")"));
}

TEST_F(DaemonFeedback, ARegistrationIsShownUntilTheDaemonEndsIt)
{
    std::pair<std::string, char const*> const reasons[] = {
        {"success", "handset registered"},
        {"command", "handset registration interrupted"},
        {"timeout", "handset registration timeout"},
        {"failure", "handset registration failed"},
    };
    for (auto const& [reason, logged] : reasons) {
        Configure({"orlo dect base handset-register"});
        // The closing tag follows directly, so no duration is shown before the daemon has
        // confirmed the start.
        EXPECT_THAT(Info(),
                    HasSubstr("<handset_registration>active</handset_registration></info>"));

        Say("event system=dect_registration status=started");
        Advance(12700ms);
        // This only asks for the end: the registration is still shown, with 12.7 s cut to 12,
        // until the daemon reports that it stopped.
        Configure({"no orlo dect base handset-register"});
        EXPECT_THAT(Info(), HasSubstr("<registration_duration>12</registration_duration>"));

        EXPECT_THAT(LogOf("event system=dect_registration status=stopped reason=" + reason),
                    HasSubstr(logged));
        EXPECT_THAT(Info(), Not(HasSubstr("registration")));
    }
}

TEST_F(DaemonFeedback, PagedHandsetsAreShownByIpuiInTheDaemonsOrder)
{
    ReportHandset("A", 1);
    ReportHandset("B", 2);

    // The number after "hs" is the handset id. Nobody has reported id 5, so it is left out and
    // "hs2 hs5 hs1" becomes B,A. The blanks in dest are why Say is not used.
    Send("event", {{"system", "paging"}, {"status", "started"}, {"dest", "hs2 hs5 hs1"}});
    EXPECT_THAT(Info(), HasSubstr("<paging>B,A</paging>"));
    Say("event system=paging status=started");
    EXPECT_THAT(Info(), HasSubstr("<paging>*</paging>"));
    Say("event system=paging status=stopped");
    EXPECT_THAT(Info(), Not(HasSubstr("paging")));
}

TEST_F(DaemonFeedback, AHandsetRecordFollowsItsReports)
{
    EXPECT_THAT(LogOf("status system=hs change=new ipui=A id=2 status=registered model=M1 nemo=1"),
                HasSubstr("handset id \"2\" registered"));
    // A later report updates the record: the model is replaced and the name added, but the status
    // "unknown" does not displace "registered".
    Say("status system=hs change=new ipui=A id=2 status=unknown model=M2 name=Den");
    EXPECT_EQ(Handsets(),
              "<handsets><handset><ipui>A</ipui><id>2</id><status>registered</status>"
              "<name>Den</name><manic /><modic /><catiq1 /><catiq20 /><catiq21 /><melodies />"
              "<nemo /><model>M2</model></handset></handsets>");
    EXPECT_THAT(daemon_.TakeCommands(), ElementsAre("poll"));
    EXPECT_THAT(Run("show dashboard"), HasSubstr("DECT_HANDSETS 1\n"));
    EXPECT_THAT(Run("show orlo report"), HasSubstr("\"model\": \"M2\""));

    Say("status system=hs change=status ipui=A status=away");
    // A report without a status leaves the last one in place.
    Say("status system=hs change=status ipui=A");
    EXPECT_THAT(Handsets(), HasSubstr("<status>away</status>"));
    daemon_.TakeCommands();

    EXPECT_THAT(LogOf("status system=hs change=deleted ipui=A id=2"),
                HasSubstr("handset id \"2\" removed"));
    EXPECT_EQ(Handsets(), "");
    EXPECT_THAT(daemon_.TakeCommands(), IsEmpty());
    EXPECT_THAT(Run("show dashboard"), HasSubstr("DECT_HANDSETS 0\n"));
}

TEST_F(DaemonFeedback, ACrashKeepsOnlyTheHandsetsAndAStopNotEvenThose)
{
    ReportHandset("A", 1);
    Say("event system=paging status=started");
    Say("event system=dect_registration status=started");

    ASSERT_TRUE(daemon_.EndRun(Kind::SUPERVISED, 1));
    ASSERT_TRUE(Eventually([this] { return !IsDaemonReady(); }));
    // The whole text is compared, so paging and registration must both be gone.
    EXPECT_EQ(Info(), "<info><plugged>true</plugged>"
                      "<supported_codecs>g711u,g711a,g726,g722</supported_codecs></info>");
    EXPECT_THAT(Handsets(), HasSubstr("<ipui>A</ipui>"));

    Advance(1s);
    ASSERT_TRUE(daemon_.WaitForRun(Kind::SUPERVISED, 2));
    ReportStarted();
    Configure({"no service orlo"});
    Settle();
    EXPECT_EQ(Handsets(), "");
    EXPECT_THAT(Run("show dashboard"), HasSubstr("DECT_HANDSETS 0\n"));
}

// A value that the daemon reports, and how far the longest saved line that it would stand in goes
// beyond it.
class ReportedValue;
// One row of the table below. The callbacks are plain function pointers, so they capture nothing
// and receive the fixture as an argument, which needs the declaration above.
struct Reported {
    char const* setting; // as the warning names it
    size_t room;
    void (*report)(ReportedValue& test, std::string const& value);
    char const* kept; // shows in the saved configuration only if the value was kept
    bool savedAtOnce; // as a new adapter is
    friend void PrintTo(Reported const& reported, std::ostream* out) { *out << reported.setting; }
};

// The callbacks are not members, so the using declarations make the inherited helpers public for
// them. The bool of the parameter tells whether the value just fits.
class ReportedValue : public ScriptedTest,
                      public testing::WithParamInterface<std::tuple<Reported, bool>> {
public:
    using ScriptedTest::Advance;
    using ScriptedTest::APPLY_DELAY;
    using ScriptedTest::Configure;
    using ScriptedTest::daemon_;
    using ScriptedTest::LaunchDaemon;
    using ScriptedTest::ReportHandset;
    using ScriptedTest::ReportStarted;
    using ScriptedTest::StartDaemon;

    static constexpr char const* LONG_LINE =
        "orlo sip abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ01";

    void PressRegistration()
    {
        Configure({"sim button DectHandsetRegistrationToggle"});
        Send("event", {{"system", "dect_registration"}, {"status", "started"}});
    }

    // Its quoted spelling takes `length` bytes.
    static std::string Spelled(size_t length)
    {
        // Two bytes go to the quotes, four to each \x01 as it is written out, and x fills the
        // rest. For 12 bytes that is 2 * 4 + 2 + 2. A length below 2 would wrap around.
        return std::string((length - 2) / 4, '\x01') + std::string((length - 2) % 4, 'x');
    }
};

// The room is the length of the line without the value. "orlo dect base serial " has 22 bytes, so
// under a limit of 65536 the spelled value may take 65514. Two blanks in a row mark where a value
// stands in the middle.
Reported const REPORTED_[] = {
    {"orlo dect base serial", std::string("orlo dect base serial ").size(),
     [](ReportedValue& test, std::string const& value) {
         test.LaunchDaemon();
         test.ReportStarted(value);
     },
     "orlo dect base serial \"\\x01", true},
    {"orlo fxs serial", std::string("orlo fxs serial ").size(),
     [](ReportedValue& test, std::string const& value) {
         test.Advance(ReportedValue::APPLY_DELAY);
         test.Configure({"service orlo", "sim usb add BR-5211"});
         ASSERT_TRUE(test.daemon_.WaitForRun(ScriptedDaemon::Kind::SUPERVISED));
         test.ReportStarted(value);
     },
     "orlo fxs serial \"\\x01", true},
    {"orlo dect handset", std::string("orlo dect handset  disable-continuous-ring").size(),
     [](ReportedValue& test, std::string const& value) {
         test.StartDaemon();
         test.ReportHandset(value, 1, "Kitchen");
     },
     "orlo dect handset \"\\x01", false},
    {"orlo dect handset name", std::string("orlo dect handset  name Kitchen").size(),
     [](ReportedValue& test, std::string const& value) {
         test.StartDaemon();
         // The name line leaves 11 bytes more for the value than the disable-continuous-ring line
         // of the row above. Configured beforehand, the handset is already known, and only its
         // name is at stake.
         test.Configure({"orlo dect handset " + value});
         test.ReportHandset(value, 1, "Kitchen");
     },
     " name Kitchen", false},
    {"orlo sip incoming-mask",
     std::string(ReportedValue::LONG_LINE).size() + std::string("  incoming-mask").size(),
     [](ReportedValue& test, std::string const& value) {
         test.Configure({ReportedValue::LONG_LINE});
         test.StartDaemon();
         test.PressRegistration();
         test.ReportHandset(value, 1, "Kitchen");
     },
     "incoming-mask \"\\x01", false},
};

// One that could not be read back once saved would stop every later save, so it is refused, and all
// the rest goes on. A daemon that reports such a serial is taken for one that reported none.
TEST_P(ReportedValue, IsKeptOnlyIfTheLinesThatItWouldStandInCanBeSaved)
{
    auto const& [reported, fits] = GetParam();
    std::string const value = Spelled(Command::Line::MAX_LENGTH - reported.room + (fits ? 0 : 1));
    Configure({"orlo phonebook length 100"});
    reported.report(*this, value);
    EXPECT_EQ(CountOf(Log(), "ORLO has reported a value of \"" + std::string(reported.setting) +
                                 "\" that would be longer than 65536 bytes once saved"),
              fits ? 0U : 1U);

    // Configure alone does not write this file, so it exists here only if the report itself caused
    // a save.
    EXPECT_EQ(Root().Exists("/etc/startup-config"), fits && reported.savedAtOnce);
    if (fits && reported.savedAtOnce) {
        EXPECT_THAT(Root().Read("/etc/startup-config"), HasSubstr(reported.kept));
    }

    Configure({"orlo postdial key 123"});
    EXPECT_EQ(Run("save"), "");
    std::string const saved = Root().Read("/etc/startup-config");
    EXPECT_THAT(saved, HasSubstr("\norlo phonebook length 100\n"));
    EXPECT_THAT(saved, HasSubstr("\norlo postdial key 123\n"));
    EXPECT_EQ(saved.find(reported.kept) != std::string::npos, fits);

    // Reading the saved file back must give no complaint and the same configuration, also with a
    // line of exactly the greatest length.
    Restart();
    EXPECT_EQ(StartMessages(), "");
    EXPECT_EQ(Run("show running-config"), saved);
}

INSTANTIATE_TEST_SUITE_P(EachOne, ReportedValue,
                         testing::Combine(testing::ValuesIn(REPORTED_), testing::Bool()));

} // namespace
