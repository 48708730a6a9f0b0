/*
 * Checks that the stored handsets and those on the DECT adapter are kept in step, and how the
 * registration and paging buttons behave. The tests speak for the daemon: ReportHandset() lists a
 * handset with its slot, ReportStarted() ends the start-up, and TakeCommands() returns what the
 * module sent in reply. What to forget and what to delete is decided when the start-up ends, by
 * comparing the adapter's serial and its list with the stored records. A button press that comes
 * too early for the daemon is held, and HeldButtonRegistration follows what becomes of it.
 */
#include "manager/manager.h"
#include "module/scripted_test.h"

#include <optional>

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::IsSupersetOf;
using testing::Not;

namespace {

// The user has the handsets A and B, and A rings for the one line.
class Handsets : public ScriptedTest {
protected:
    Handsets()
    {
        Configure({"orlo dect base serial S1", "orlo dect handset A", "name Hall",
                   "profile gigaset-gap", "orlo dect handset B", "name Den", "orlo sip 1",
                   "incoming-mask A"});
        // The daemon runs but has not finished starting, so a test decides itself which handsets
        // are reported before ReportStarted().
        LaunchDaemon();
    }

    // Puts A in slot 1 and B in slot 2, which the commands call hs1 and hs2. The commands of the
    // start-up are thrown away so that a test sees just those it causes.
    void ReportBothAndStart()
    {
        ReportHandset("A", 1);
        ReportHandset("B", 2);
        ReportStarted();
        daemon_.TakeCommands();
    }

    void Crash()
    {
        // The count is taken before the run ends, so a larger one can only come from the
        // successor. Time moves in steps of one second because the successor starts after a
        // back-off.
        size_t const runs = daemon_.Runs(Kind::SUPERVISED).size();
        ASSERT_TRUE(daemon_.EndRun(Kind::SUPERVISED, 1));
        ASSERT_TRUE(Eventually([&] {
            Advance(1s);
            return daemon_.Runs(Kind::SUPERVISED).size() > runs;
        }));
        Settle();
    }

    void ReportRegistration(std::string const& status, std::string const& reason = "")
    {
        Send("event", {{"system", "dect_registration"}, {"status", status}, {"reason", reason}});
    }

    // "Registration" becomes the button DectHandsetRegistrationToggle and "Paging" becomes
    // DectHandsetPagingToggle.
    void Press(std::string const& what) { Configure({"sim button DectHandset" + what + "Toggle"}); }

    // The saved lines that name a handset.
    Lines Saved()
    {
        Lines lines = LinesOf(Run("show running-config"));
        std::erase_if(lines, [](std::string const& line) {
            return !line.starts_with("orlo dect handset") && line.find("-mask") == line.npos;
        });
        return lines;
    }

    // This takes the other pending commands away as well, so a test that wants to see them has to
    // call TakeCommands() itself.
    Lines Deletions()
    {
        Lines commands = daemon_.TakeCommands();
        std::erase_if(commands, [](auto const& each) { return !each.starts_with("hs_delete"); });
        return commands;
    }
};

TEST_F(Handsets, AChangeIsOneCommandAndNoRestart)
{
    // An empty command means that nothing is sent because nothing changes: the ring is already
    // disabled in the repeated row, and pickup is allowed from the start. The rows build on each
    // other and depend on their order.
    struct {
        std::string line, said, command;
    } const cases[] = {
        {"name \"Back room\"", "set handset info name", "set_hs_name hs2 \"Back room\""},
        {"no name", "reset handset info name", "set_hs_name hs2 \"\""},
        {"disable-continuous-ring", "disabled continuous ring", "set_hs_cadence hs2 1"},
        {"disable-continuous-ring", "disabled continuous ring", ""},
        {"no disable-continuous-ring", "set continuous ring", "set_hs_cadence hs2 0"},
        {"deny-interception", "disabled B handset call interception", "set_hs_interceptable hs2 0"},
        {"no deny-interception", "enabled B handset call interception",
         "set_hs_interceptable hs2 1"},
        {"no deny-pickup", "enabled B handset to pickup", ""},
        {"deny-pickup", "disabled B handset to pickup", "set_hs_pickupable hs2 0"},
    };
    ReportBothAndStart();

    // Opens the block of B, to which the lines of the table then apply.
    EXPECT_EQ(Run("orlo dect handset B"), "");
    for (auto const& [line, said, command] : cases) {
        EXPECT_EQ(Run(line), "Orlo::Manager: " + said + "\n");
        EXPECT_EQ(daemon_.TakeCommands(), command.empty() ? Lines{} : Lines{command}) << line;
    }
    // These settings reach the running daemon as commands, so none of them may call for a restart.
    EXPECT_FALSE(Applies());

    // A command that cannot be delivered gives an error, yet the setting is stored all the same.
    daemon_.StopListening();
    EXPECT_THAT(Run("name Study"), HasSubstr("[0x89E40135]"));
    EXPECT_THAT(Saved(), Contains("orlo dect handset B name Study"));
    daemon_.ResumeListening();
}

TEST_F(Handsets, AStartingDaemonGetsAllSettingsWhenItIsReady)
{
    // The slots run against the order of the stored handsets, A in 3 and B in 1, so a command that
    // used the position instead of the slot would show.
    ReportHandset("A", 3);
    ReportHandset("B", 1);
    Configure(
        {"orlo dect handset B", "deny-pickup", "deny-interception", "disable-continuous-ring"});
    // Until the start-up has ended, changes are stored but not sent.
    EXPECT_THAT(daemon_.TakeCommands(), IsEmpty());

    ReportStarted();
    // The commands come in groups by setting, with A before B in each group. B gets cadence 1 and
    // two zeros for its three changed settings; A gets the defaults.
    EXPECT_THAT(daemon_.TakeCommands(),
                ElementsAre("set_files_path", "set_hs_name hs3 \"Hall\"", "set_hs_name hs1 \"Den\"",
                            "set_hs_cadence hs3 0", "set_hs_cadence hs1 1",
                            "set_hs_interceptable hs3 1", "set_hs_interceptable hs1 0",
                            "set_hs_pickupable hs3 1", "set_hs_pickupable hs1 0"));
    EXPECT_THAT(Saved(),
                ElementsAre("orlo dect handset A", "orlo dect handset A name Hall",
                            "orlo dect handset A profile gigaset-gap", "orlo dect handset B",
                            "orlo dect handset B name Den",
                            "orlo dect handset B disable-continuous-ring",
                            "orlo dect handset B deny-interception",
                            "orlo dect handset B deny-pickup", "orlo sip 1 incoming-mask A"));
}

TEST_F(Handsets, ARefusedCommandChangesAndSendsNothing)
{
    std::string const length = "handset info name length should be in range [2..64] [0x89E401F5]";
    // The length is counted in bytes: 63 letters and one two-byte UTF-8 character are 64
    // characters but 65 bytes, one too many. Raw strings keep the backslashes, so the command line
    // receives them as typed. The timeout 9 is just above the range, and TheBaseIsDrivenByCommands
    // uses 8.
    std::pair<std::string, std::string> const cases[] = {
        {"handset A name x", length},
        {"handset A name " + std::string(63, 'x') + "\xD0\xAF", length},
        {R"(handset A name "a\"b")", "handset name must not contain a double quote"},
        {R"(handset A name "a\x0Aexit")", "handset name must not contain a control character"},
        {"handset C name Attic", "no such handset: C [0x89E401F4]"},
        {"handset C disable-continuous-ring", "no such handset: C [0x89E401F8]"},
        {"handset C deny-interception", "no such handset: C [0x89E40258]"},
        {"handset C deny-pickup", "no such handset: C [0x89E4025A]"},
        {"handset C profile gigaset-gap", "no such handset: C"},
        {"handset A profile other", "is not one of: panasonic-gap, gigaset-gap"},
        {"handset \"\"", "handset ipui not valid [0x89E40133]"},
        {"handset 1", "handset ipui not valid [0x89E40133]"},
        {"base handset-paging C", "handset ipui not valid [0x89E40133]"},
        {"base handset-paging A loud", "timeout value should be integer [0x89E40136]"},
        {"base handset-paging A 9", "timeout value should be in range [0, 8] [0x89E40136]"},
    };
    ReportBothAndStart();
    Lines const saved = Saved();

    for (auto const& [line, refusal] : cases) {
        EXPECT_THAT(Run("orlo dect " + line), HasSubstr(refusal)) << line;
    }
    // The "no" form of handset-delete is accepted without an answer and must not delete A.
    EXPECT_EQ(Run("no orlo dect base handset-delete A"), "");
    EXPECT_EQ(Saved(), saved);
    EXPECT_THAT(daemon_.TakeCommands(), IsEmpty());
}

TEST_F(Handsets, TheBaseIsDrivenByCommands)
{
    struct {
        std::string line, answer, command;
    } const cases[] = {
        {"handset-paging", "Orlo::Manager: start paging handset\n", "paging *"},
        {"handset-paging B", "Orlo::Manager: start paging handset\n", "paging hs2"},
        {"handset-paging A 8", "Orlo::Manager: start paging handset\n", "paging hs1 8"},
        {"no handset-paging", "Orlo::Manager: stop paging handset\n", "paging stop"},
        {"handset-register", "Orlo::Manager: start handset registration\n",
         "hs_registration start"},
        {"no handset-register", "Orlo::Manager: stop handset registration\n",
         "hs_registration stop"},
        {"handset-delete B", "", "hs_delete hs2"},
    };
    ReportBothAndStart();

    // The lines of the table are typed inside this block and need no prefix.
    Configure({"orlo dect base"});
    for (auto const& [line, answer, command] : cases) {
        EXPECT_EQ(Run(line), answer);
        EXPECT_THAT(daemon_.TakeCommands(), ElementsAre(command));
    }
    // Without the service there is no daemon to send to, and the command ends in a warning.
    Configure({"no service orlo"});
    EXPECT_EQ(Run("orlo dect base handset-register"),
              "warning: Orlo::Manager: service down [0x89E40134]\n");
}

TEST_F(Handsets, ADeletedHandsetLeavesTheAdapterTheMasksAndItsProfile)
{
    ReportBothAndStart();

    EXPECT_EQ(Run("no orlo dect handset A"), "Orlo::Manager: deleted handset A info\n");
    EXPECT_THAT(Deletions(), ElementsAre("hs_delete hs1"));
    EXPECT_EQ(Run("orlo dect handset A"), "Orlo::Manager: handset info \"A\" created\n");
    EXPECT_THAT(Saved(), ElementsAre("orlo dect handset A", "orlo dect handset B",
                                     "orlo dect handset B name Den"));
}

TEST_F(Handsets, AProfileIsWrittenForTheSlotThatTheRunningDaemonReported)
{
    // A has a stored profile, but its slot is unknown until the daemon reports it, so nothing can
    // be written for it yet.
    EXPECT_THAT(DaemonConfig(), Not(HasSubstr("dect.hss")));
    ReportBothAndStart();

    Configure({"orlo dect handset A"});
    // Setting the profile that is already stored must not cause an apply.
    EXPECT_EQ(Run("profile gigaset-gap"), "Orlo::Manager: handset profile is the same\n");
    EXPECT_FALSE(Applies());

    EXPECT_EQ(Run("no profile"), "Orlo::Manager: clear handset profile for handset A\n");
    EXPECT_EQ(Run("no profile"), "Orlo::Manager: there is no handset profile for handset A\n");
    EXPECT_EQ(Run("orlo dect handset B profile panasonic-gap"),
              "Orlo::Manager: set handset B profile to panasonic-gap\n");
    ASSERT_TRUE(Applies());
    // A profile takes six lines, and six in total means that nothing is left for A, whose profile
    // was cleared. B is in slot 2, and the file counts from 0, hence dect.hss[1].
    EXPECT_EQ(CountOf(DaemonConfig(), "dect.hss["), 6U);
    EXPECT_THAT(DaemonConfig(), HasSubstr("\ndect.hss[1].no_ringtone_0_hack=1\n"));
}

TEST_F(Handsets, AReportedNameIsStoredOnlyIfItCanBeSavedAndSentBack)
{
    ReportBothAndStart();

    // The user's name for A wins over the reported one. In the name of C the quote and the line
    // feed turn into spaces, giving "a b c". D's single character and E's 65 are outside the range
    // of 2 to 64, so these two are stored without a name, while F's 64 just fit.
    ReportHandset("A", 1, "Its own");
    ReportHandset("C", 3, "a\"b\nc");
    ReportHandset("D", 4, "x");
    ReportHandset("E", 5, std::string(65, 'x'));
    ReportHandset("F", 6, std::string(64, 'x'));

    Lines const saved = Saved();
    EXPECT_THAT(saved,
                IsSupersetOf({"orlo dect handset A name Hall", "orlo dect handset C name \"a b c\"",
                              "orlo dect handset D", "orlo dect handset E"}));
    EXPECT_THAT(saved, Contains("orlo dect handset F name " + std::string(64, 'x')));
    EXPECT_THAT(saved, Not(Contains(HasSubstr("D name"))));
    EXPECT_THAT(saved, Not(Contains(HasSubstr("E name"))));
    EXPECT_THAT(Run("show orlo handsets"), HasSubstr("<name>Hall</name>"));
}

TEST_F(Handsets, OnTheSameAdapterOnlyThoseStayThatBothSidesKnow)
{
    // B is known to both sides. A is stored but not reported and is forgotten; C is reported but
    // not stored and is deleted from slot 3.
    ReportHandset("B", 2);
    ReportHandset("C", 3);
    ReportStarted();

    EXPECT_THAT(Deletions(), ElementsAre("hs_delete hs3"));
    Configure({"orlo dect handset A"}); // would show what is left of it
    EXPECT_THAT(Saved(), ElementsAre("orlo dect handset A", "orlo dect handset B",
                                     "orlo dect handset B name Den"));
    // Dropping records on the same adapter does not write the startup configuration, in contrast
    // to finding another adapter.
    EXPECT_FALSE(Root().Exists("/etc/startup-config"));
}

TEST_F(Handsets, AnotherAdapterStartsWithNoneAndIsSaved)
{
    ReportHandset("A", 1);
    ReportHandset("C", 3);
    // The other serial makes the match on A worthless: both reported handsets are deleted from the
    // adapter, and both stored ones are forgotten.
    ReportStarted("S2");

    EXPECT_THAT(Deletions(), ElementsAre("hs_delete hs1", "hs_delete hs3"));
    EXPECT_THAT(Log(), HasSubstr("found new DECT dongle"));
    // The new serial is saved without a command from the user, together with the removal of the
    // old handsets.
    std::string const startup = Root().Read("/etc/startup-config");
    EXPECT_THAT(startup, HasSubstr("orlo dect base serial S2\n"));
    EXPECT_THAT(startup, Not(HasSubstr("orlo dect handset")));
    Configure({"orlo dect handset A"});
    EXPECT_THAT(Saved(), ElementsAre("orlo dect handset A"));
}

// One that could not be saved would make the adapter new at every start.
TEST_F(Handsets, WithoutASerialThatCanBeKeptNoneIsDeletedOrForgotten)
{
    Lines const saved = Saved();
    struct {
        // Without a value no serial is sent at all; the other row sends one that cannot be kept.
        std::optional<std::string> serial;
        char const* logged;
    } const cases[] = {
        {std::nullopt, "has not reported the dongle serial"},
        {std::string(17000, '\x01'), "reported a value of \"orlo dect base serial\" that would"},
    };
    for (auto const& [serial, logged] : cases) {
        ReportHandset("B", 2);
        ReportHandset("C", 3);
        if (serial) {
            Send("status", {{"system", "runtime"}, {"tel_serial", *serial}});
        }
        // The end of the start-up is sent by hand because ReportStarted() would report a serial
        // along with it.
        Send("event", {{"system", "init"}, {"status", "stopped"}});

        // B is known and gets its settings. C is not, yet there is no hs_delete for it, as the
        // adapter cannot be identified.
        EXPECT_THAT(daemon_.TakeCommands(),
                    ElementsAre("set_files_path", "set_hs_name hs2 \"Den\"", "set_hs_cadence hs2 0",
                                "set_hs_interceptable hs2 1", "set_hs_pickupable hs2 1"));
        EXPECT_THAT(Log(), HasSubstr(logged));
        EXPECT_EQ(Saved(), saved);
        EXPECT_FALSE(Root().Exists("/etc/startup-config"));
        // The next row needs a daemon that has not started up yet.
        Crash();
    }
}

TEST_F(Handsets, AReportThatCouldNotBeReadCostsNoSettings)
{
    Lines const saved = Saved();
    // A report with slot 7 counts as unreadable, which leaves the list incomplete. Missing from it
    // then proves nothing, so A stays.
    ReportHandset("A", 7);
    ReportHandset("B", 2);
    ReportStarted();
    EXPECT_EQ(Saved(), saved);

    Crash();
    // This start-up had no unreadable report, so the missing A is now forgotten. The protection
    // lasts for one start-up.
    ReportStarted();
    EXPECT_THAT(Saved(), Not(Contains("orlo dect handset A")));
}

TEST_F(Handsets, ACrashDuringStartUpCostsNone)
{
    Lines const saved = Saved();
    // The serial and the handset belong to a start-up that never ends. They must be dropped with
    // that daemon, or the next one would be judged by S2 and slot 1 would be cleared for C,
    // although A is in it.
    Send("status", {{"system", "runtime"}, {"tel_serial", "S2"}});
    ReportHandset("C", 1);
    Crash();

    ReportHandset("A", 1);
    ReportHandset("B", 2);
    ReportStarted();
    EXPECT_THAT(Deletions(), IsEmpty());
    EXPECT_EQ(Saved(), saved);
}

TEST_F(Handsets, AStartUpThatWentOnAfterAUsbErrorCostsNone)
{
    Lines const saved = Saved();
    // After the USB error the start-up ends without a single handset reported. Taken at its word,
    // that would cost both A and B.
    Send("error", {{"severity", "fatal"}, {"system", "usb"}});
    ReportStarted();
    EXPECT_EQ(Saved(), saved);
}

TEST_F(Handsets, ADaemonThatStartedOnTheAdapterBeforeIsRestartedAndNotBelieved)
{
    Lines const saved = Saved();
    // The adapter goes away and comes back while the daemon is still starting. What that daemon
    // reports belongs to the adapter it started on: here a foreign serial and no handsets.
    Configure({"no orlo simulate-device-event", "orlo simulate-device-event"});
    ReportStarted("of an FXS adapter");
    EXPECT_EQ(Saved(), saved);

    ASSERT_TRUE(Applies());
    // The second run is the restarted daemon, and its report is the one that counts.
    ASSERT_TRUE(daemon_.WaitForRun(Kind::SUPERVISED, 2));
    ReportBothAndStart();
    EXPECT_TRUE(IsDaemonReady());
    EXPECT_EQ(Saved(), saved);
}

TEST_F(Handsets, ARecordLeftOfTheOldAdapterDoesNotCostTheHandsetInItsSlot)
{
    ReportBothAndStart();
    Crash();
    // The adapter S2 takes the place of the first one, and its handset C then registers in slot 1,
    // which A had before.
    ReportStarted("S2");
    ReportHandset("C", 1);

    Crash();
    // Leaves just the commands of the coming start-up for the check on deletions.
    daemon_.TakeCommands();
    ReportHandset("C", 1);
    ReportStarted("S2");
    EXPECT_THAT(Deletions(), Not(Contains("hs_delete hs1")));
    EXPECT_THAT(Saved(), Contains("orlo dect handset C"));
}

TEST_F(Handsets, OnlyTheButtonPutsANewHandsetOnEveryLine)
{
    ReportBothAndStart();

    // A registration that was typed adds C without putting it on a line.
    Configure({"orlo dect base handset-register"});
    ReportRegistration("started");
    ReportHandset("C", 3);
    daemon_.TakeCommands();

    Press("Registration");
    ReportRegistration("started");
    // The second press ends the registration that the first one opened, so D arrives outside a
    // button's registration and gets no line.
    Press("Registration");
    ReportRegistration("stopped", "command");
    ReportHandset("D", 4);

    Press("Registration");
    ReportRegistration("started");
    ReportHandset("E", 5);
    // The registration serves one handset: E has used it up, and F gets no line.
    ReportHandset("F", 6);

    EXPECT_THAT(daemon_.TakeCommands(), ElementsAre("hs_registration start", "hs_registration stop",
                                                    "hs_registration start"));
    EXPECT_THAT(Saved(),
                IsSupersetOf({"orlo sip 1 incoming-mask E", "orlo sip 1 outgoing-mask E"}));
    // The three masks are the incoming one of A from the fixture and the two of E.
    EXPECT_EQ(CountOf(Run("show running-config"), "-mask"), 3U);
}

TEST_F(Handsets, AButtonPressThatWasNotSentStartsNothing)
{
    ReportBothAndStart();
    daemon_.StopListening();
    Press("Registration");
    daemon_.ResumeListening();

    // The lost press must not leave a mark behind, or this typed registration would pass for the
    // button's and put C on the line.
    Configure({"orlo dect base handset-register"});
    ReportHandset("C", 3);
    EXPECT_THAT(Saved(), Not(Contains(HasSubstr("-mask C"))));
}

TEST_F(Handsets, AButtonPressedDuringStartUpIsForTheNewHandsetNotForThoseListed)
{
    // The press is held until the start-up ends. A and B are listed before that and are not new,
    // so they must not use it up.
    Press("Registration");
    ReportBothAndStart();
    ReportRegistration("started");
    ReportHandset("C", 3);

    EXPECT_THAT(Saved(), Contains("orlo sip 1 outgoing-mask C"));
    // The outgoing mask is the one to look at, since A has an incoming mask from the fixture
    // anyway.
    EXPECT_THAT(Saved(), Not(Contains("orlo sip 1 outgoing-mask A")));
}

TEST_F(Handsets, OneThatRegistersWhileARestartIsPendingIsKept)
{
    ReportBothAndStart();
    Press("Registration");
    ReportRegistration("started");
    // The repeater setting calls for a restart, which is still outstanding when C registers.
    Configure({"orlo dect base repeater"});
    ReportHandset("C", 3);

    EXPECT_THAT(Saved(), IsSupersetOf({"orlo dect handset C", "orlo sip 1 incoming-mask C"}));
}

TEST_F(Handsets, ThePagingButtonTogglesAndBothAreIgnoredWhileTheServiceIsDown)
{
    ReportBothAndStart();

    Press("Paging");
    // The second press sends a stop because the daemon has said that paging is on.
    Send("event", {{"system", "paging"}, {"status", "started"}});
    Press("Paging");
    EXPECT_THAT(daemon_.TakeCommands(), ElementsAre("paging *", "paging stop"));

    Configure({"no service orlo"});
    Press("Paging");
    Press("Registration");
    EXPECT_EQ(CountOf(Log(), "service down, button ignored"), 2U);
}

// The button is pressed while a restart is pending, so its start waits for the next daemon.
struct HeldPress {
    char const* name;
    std::vector<std::string> meanwhile = {}; // before the restart
    bool nextFails = false;     // the first daemon after the restart ends before its start-up does
    bool opens = false;         // the next daemon opens a registration for the button
    char const* ends = nullptr; // how that registration ends, if not by a new handset
    // The daemon before the restart ends its start-up before the change that makes the restart
    // pending, or after it: before or after the press.
    enum { BEFORE_CHANGE, BEFORE_PRESS, AFTER_PRESS } startUp = BEFORE_CHANGE;

    friend void PrintTo(HeldPress const& row, std::ostream* out) { *out << row.name; }
};

class HeldButtonRegistration : public Handsets, public testing::WithParamInterface<HeldPress> {
protected:
    // The info document names handset_registration while one is open and also while a press is
    // held.
    bool ShownActive() { return CountOf(Run("show orlo info"), "handset_registration") > 0; }

    // The prefix covers both the start and the stop of a registration; the other commands taken
    // here are dropped.
    Lines RegistrationCommands()
    {
        Lines commands = daemon_.TakeCommands();
        std::erase_if(commands, [](auto const& each) { return !each.starts_with("hs_reg"); });
        return commands;
    }
};

// Rows without .opens expect the press to come to nothing. The lambda turns the row's name into
// part of the test's name, so the names must be unique and contain no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    , HeldButtonRegistration,
    testing::Values(
        HeldPress{.name = "Kept", .opens = true},
        HeldPress{.name = "StartedUpBefore", .opens = true, .startUp = HeldPress::BEFORE_PRESS},
        HeldPress{.name = "StartedUpAfter", .opens = true, .startUp = HeldPress::AFTER_PRESS},
        HeldPress{
            .name = "AlsoTyped", .meanwhile = {"orlo dect base handset-register"}, .opens = true},
        HeldPress{
            .name = "TypedAndStopped",
            .meanwhile = {"orlo dect base handset-register", "no orlo dect base handset-register"}},
        HeldPress{.name = "TimedOut", .opens = true, .ends = "timeout"},
        HeldPress{.name = "ToggledOff", .meanwhile = {"sim button DectHandsetRegistrationToggle"}},
        HeldPress{.name = "Stopped", .meanwhile = {"no orlo dect base handset-register"}},
        HeldPress{.name = "Unplugged",
                  .meanwhile = {"no orlo simulate-device-event", "orlo simulate-device-event"}},
        HeldPress{.name = "Disabled", .meanwhile = {"no service orlo", "service orlo"}},
        HeldPress{.name = "NextFails", .nextFails = true}),
    [](auto const& each) { return each.param.name; });

TEST_P(HeldButtonRegistration, OpensOnTheNextDaemonAsTheButtonsOrNotAtAll)
{
    HeldPress const& row = GetParam();
    if (row.startUp == HeldPress::BEFORE_CHANGE) {
        ReportBothAndStart();
    }
    // This makes a restart pending. The press below then has to wait, even if the current daemon
    // is ready or becomes ready.
    Configure({"orlo dect base repeater"});
    if (row.startUp == HeldPress::BEFORE_PRESS) {
        ReportBothAndStart();
    }
    Press("Registration");
    if (row.startUp == HeldPress::AFTER_PRESS) {
        ReportBothAndStart();
    }
    Configure(row.meanwhile);
    // A held press is shown if it will open a registration later, and also if it is to be lost
    // with a failing daemon, because that has not happened yet. In the remaining rows the commands
    // in between have cancelled it.
    bool const held = row.opens || row.nextFails;
    EXPECT_EQ(ShownActive(), held);

    ASSERT_TRUE(Applies());
    ASSERT_TRUE(daemon_.WaitForRun(Kind::SUPERVISED, 2));
    // The new daemon runs but has not finished starting, so the press is still held.
    EXPECT_EQ(ShownActive(), held);
    if (row.nextFails) {
        // The daemon that the press was waiting for ends first, and the press goes with it instead
        // of passing on to the one after.
        Crash();
        EXPECT_FALSE(ShownActive());
    }
    daemon_.TakeCommands();
    ReportHandset("A", 1);
    ReportHandset("B", 2);
    ReportStarted();
    // The button's message appears once, for the press itself; opening the registration later does
    // not log it again.
    EXPECT_EQ(CountOf(Log(), "toggle a DECT handset registration: on"), 1U);
    // A single start is expected, also in the row where the same registration was typed as well.
    EXPECT_EQ(RegistrationCommands(), row.opens ? Lines{"hs_registration start"} : Lines{});
    EXPECT_EQ(ShownActive(), row.opens);

    if (row.opens) {
        ReportRegistration("started");
    }
    if (row.ends != nullptr) {
        ReportRegistration("stopped", row.ends);
        EXPECT_FALSE(ShownActive());
    }
    ReportHandset("C", 3);
    // Two masks, incoming and outgoing, show that the registration counted as the button's. After
    // a timeout C comes too late and gets none.
    bool const masks = row.opens && row.ends == nullptr;
    EXPECT_EQ(CountOf(Run("show running-config"), "-mask C"), masks ? 2U : 0U);
    EXPECT_FALSE(ShownActive());

    // What the button says next is what it does.
    Press("Registration");
    // A start shows that the module no longer believes a registration to be open, or this press
    // would have sent a stop.
    EXPECT_THAT(daemon_.TakeCommands(), ElementsAre("hs_registration start"));
    EXPECT_EQ(CountOf(Log(), "toggle a DECT handset registration: on"), 2U);
}

} // namespace

// An update takes the adapter away from the daemon that the start waits for, also when none runs.
TEST_F(Handsets, AnUpdateEndsAButtonStartThatWaitsForADaemon)
{
    ReportBothAndStart();
    ASSERT_TRUE(daemon_.EndRun(Kind::SUPERVISED, 1)); // its successor waits out a back-off
    // In the state STARTING the successor is still waiting out its back-off, so the press below
    // finds no daemon at all.
    ASSERT_TRUE(Eventually(
        [] { return Orlo::Manager::Gptr()->DectState() == Orlo::State::DectStateT::STARTING; }));
    Settle();
    Press("Registration");
    EXPECT_THAT(Run("show orlo info"), HasSubstr("handset_registration"));
    {
        // The guard stands for an update as long as it lives, and the inner block ends it. The
        // press held from before must be gone as soon as it exists.
        Orlo::Manager::FirmwareUpdateGuard const update(*Orlo::Manager::Gptr());
        EXPECT_THAT(Run("show orlo info"), Not(HasSubstr("handset_registration")));
    }
    // The message says "on" a second time, which proves that the first press was dropped; had it
    // survived, this one would have switched it off.
    Press("Registration");
    EXPECT_EQ(CountOf(Log(), "toggle a DECT handset registration: on"), 2U);
}
