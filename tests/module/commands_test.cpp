#include "module/scripted_test.h"

#include <set>

using testing::Contains;
using testing::HasSubstr;
using testing::IsSupersetOf;
using testing::Not;

namespace {

using Lines = std::vector<std::string>;

// Compared with the whole output, so a refused command may print nothing else.
constexpr char const* DENIED_ = "error: Console: access denied\n";

// Every setting of a SIP line, with a value that changes it: those that have an old path too, and
// those that have not.
Lines const OLD_LINE_SETTINGS_ = {"name home",
                                  "login alice",
                                  "password s3cret",
                                  "domain example.org",
                                  "identity 100",
                                  "display-name \"Front desk\"",
                                  "registration-uri reg.example.org",
                                  "proxy proxy.example.org",
                                  "digit-map x.",
                                  "substitute <8:7>x.",
                                  "incoming-mask A1",
                                  "outgoing-mask A1",
                                  "reg-timeout 60",
                                  "keepalive 30",
                                  "disable-stun",
                                  "melody 2",
                                  "dtmf-mode inband",
                                  "transport tls",
                                  "audio-protocol srtp",
                                  "priority 4",
                                  "selection-id 3",
                                  "session-timer-mode always",
                                  "session-timer 900",
                                  "tls-security-mode sips",
                                  "registration-retry 11",
                                  "registration-first-retry 12",
                                  "codec g722",
                                  "deny-interception",
                                  "deny-pickup",
                                  "lock-codec",
                                  "dnd",
                                  "forward 101",
                                  "forward-if-busy 102",
                                  "forward-if-timeout 103 20",
                                  "dnd-schedule night",
                                  "forward-schedule night",
                                  "forward-if-busy-schedule night",
                                  "forward-if-timeout-schedule night",
                                  "dtmf-flash-signal",
                                  "sdp-nat-rewrite",
                                  "disable-force-registration-retry",
                                  "disable"};
// These work only under the "orlo sip" path. Keep "admin-only" last: the manager test types the
// whole list as a manager, who would be denied whatever came after it.
Lines const NEW_LINE_SETTINGS_ = {
    "cadence 2",         "cadence-rule 1 3 5x.", "disable-extended-keepalive", "blacklist 6x.",
    "whitelist 7x.",     "enable-whitelist",     "enable-whitelist-phonebook", "enable-blacklist",
    "qos sip-so-prio 1", "qos sip-dscp 2",       "qos rtp-so-prio 3",          "qos rtp-dscp 4",
    "admin-only"};

// Skips leading blanks and cuts at the next one: in "  name home" the word starts at 2 and the
// blank is at 6, so 4 characters are taken. A line of one word is taken to its end. The line must
// hold something other than blanks, for substr throws when the start is not found.
std::string FirstWord_(std::string const& line)
{
    size_t const start = line.find_first_not_of(' ');
    return line.substr(start, line.find(' ', start) - start);
}

// Collects the first word of each line that help prints for the path, so tests can compare what is
// offered without regard to order or descriptions.
std::set<std::string> Offered_(TestHost& host, std::string const& path)
{
    std::set<std::string> words;
    for (std::string const& line : LinesOf(host.Run(path + " ?"))) {
        words.insert(FirstWord_(line));
    }
    return words;
}

class Commands : public ScriptedTest {
protected:
    // The schedule and the handset come first because settings in the tables refer to "night" and
    // A1. The line comes last, as its mode has to stay open for the settings that the tests type.
    void SetUp() override { Configure({"schedule night", "orlo dect handset A1", "orlo sip 1"}); }

    // The saved lines of line 1, without their path.
    Lines Saved(std::string const& options = "")
    {
        std::string const path = "orlo sip 1 ";
        Lines settings;
        for (std::string const& line : LinesOf(Run("show running-config " + options))) {
            if (line.starts_with(path)) {
                settings.push_back(line.substr(path.size()));
            }
        }
        return settings;
    }

    static Lines AllLineSettings()
    {
        Lines all = OLD_LINE_SETTINGS_;
        all.insert(all.end(), NEW_LINE_SETTINGS_.begin(), NEW_LINE_SETTINGS_.end());
        return all;
    }
};

TEST_F(Commands, EverySettingOfALineIsSavedAsTypedAndComesBack)
{
    Configure(AllLineSettings());
    // A superset is enough, as the saved lines may include some that the tables do not set.
    EXPECT_THAT(Saved(), IsSupersetOf(AllLineSettings()));

    std::string const before = Run("show running-config");
    Configure({"save"});
    Restart();
    EXPECT_EQ(StartMessages(), "");
    EXPECT_EQ(Run("show running-config"), before);
}

TEST_F(Commands, NoFormTakesASettingOffItsLine)
{
    // Taken before any setting is typed. Each round must return to exactly this list, so a setting
    // that leaves something behind, or takes a default line with it, fails.
    Lines const fresh = Saved();
    for (std::string const& setting : AllLineSettings()) {
        std::string const word = FirstWord_(setting);
        if (word.ends_with("-mask") || word == "cadence-rule" || word == "lock-codec") {
            continue; // their `no` forms are not resets
        }
        // The first word is enough for `no`, whatever values followed it. Only qos needs its
        // second word as well: "qos rtp-dscp 4" is cut at the last blank, giving "no qos
        // rtp-dscp".
        Configure(
            {setting, "no " + (word == "qos" ? setting.substr(0, setting.rfind(' ')) : word)});
        EXPECT_EQ(Saved(), fresh) << setting;
    }
}

TEST_F(Commands, OptionDefaultsChoosesBetweenStoredAndDefaultValues)
{
    Configure({"login alice", "reg-timeout 60", "transport tcp", "registration-retry 30",
               "qos rtp-dscp 46"});
    // Joins the watched lines into one text in their saved order. The qos lines are matched by
    // their start, since all four share the same first word.
    auto const saved = [this](std::string const& option) {
        std::set<std::string> const words = {"login",         "reg-timeout",        "transport",
                                             "session-timer", "registration-retry", "disable-stun"};
        std::string text;
        for (std::string const& line : Saved(option)) {
            if (words.contains(FirstWord_(line)) || line.starts_with("qos rtp-dscp")) {
                text += line + ", ";
            }
        }
        return text;
    };

    // The login and the registration timeout are shown as stored under each option, even when only
    // defaults are asked for.
    std::string const always = "login alice, reg-timeout 60, ";
    EXPECT_EQ(saved(""), always + "transport tcp, registration-retry 30, qos rtp-dscp 46, ");
    // An unknown value of the option counts as no option.
    EXPECT_EQ(saved("@defaults=perhaps"), saved(""));
    // Stored values stay and defaults fill in what was not set, here the session timer of 1800.
    // The watched "disable-stun" appears under no option, as it was not typed.
    EXPECT_EQ(saved("@defaults=yes"),
              always +
                  "transport tcp, session-timer 1800, registration-retry 30, qos rtp-dscp 46, ");
    // Defaults replace the stored values here: the transport goes back from tcp to udp, the retry
    // from 30 to 120 and the DSCP from 46 to 0.
    EXPECT_EQ(saved("@defaults=only"),
              always +
                  "transport udp, session-timer 1800, registration-retry 120, qos rtp-dscp 0, ");
}

TEST_F(Commands, PasswordIsShownOnlyToThoseWhoMayChangeItAndAlwaysSaved)
{
    // Two things hide the password: a user who may not change the line, and the public option,
    // which hides it even from an administrator. The manager's right depends on the line's mode.
    struct {
        std::string line, user, option;
        bool shown;
    } const cases[] = {
        {"no admin-only", "admin", "", true},
        {"no admin-only", "admin", "@security=public", false},
        {"no admin-only", "manager", "", true},
        {"no admin-only", "readonly", "", false},
        {"admin-only", "admin", "", true},
        {"admin-only", "manager", "", false},
    };
    Configure({"password s3cret"});
    for (auto const& [line, user, option, shown] : cases) {
        // Goes back to the administrator first, because the row before may have left a user who
        // cannot change the mode. The row's own user is set last, for the output that follows.
        Configure({"sim user admin", line, "sim user " + user});
        EXPECT_THAT(Saved(option), Contains(shown ? "password s3cret" : "password ********"))
            << line << ", " << user << " " << option;
    }

    // The last row leaves a manager who sees only asterisks, and that user's save must still write
    // the real password to the file.
    Configure({"save"});
    EXPECT_THAT(Root().Read("/etc/startup-config"), HasSubstr("orlo sip 1 password s3cret\n"));
}

TEST_F(Commands, ManagerCannotChangeAnAdminOnlyLineByAnyPath)
{
    // Forms that the tables cannot produce: deleting the line, the `no` commands, the old path
    // with its own name for the identity, and the bare qos. The settings of both paths are added
    // below.
    Lines lines = {"no orlo sip 1",         "no dect sip 1",
                   "dect sip 1 id 200",     "no dect sip 1 id",
                   "no admin-only",         "no orlo sip 1 login",
                   "no dect sip 1 dnd",     "no qos rtp-dscp",
                   "no cadence-rule 1",     "no codec",
                   "no incoming-mask A1",   "no dnd-schedule",
                   "no forward-if-timeout", "qos"};
    std::set<std::string> tried;
    for (std::string const& setting : AllLineSettings()) {
        lines.push_back("orlo sip 1 " + setting);
        tried.insert(FirstWord_(setting));
    }
    for (std::string const& setting : OLD_LINE_SETTINGS_) {
        lines.push_back("dect sip 1 " + setting);
    }
    // Compares the table with what help offers, so a setting added to the module cannot miss this
    // check. Help leaves out hidden settings such as qos, so a new hidden one has to be added by
    // hand.
    EXPECT_THAT(tried, IsSupersetOf(Offered_(*this, "orlo sip 1"))) << "a new setting needs a row";

    EXPECT_EQ(Run("admin-only"), "lib::libzykOrlo: set SIP line \"1\" to admin-only mode\n");
    EXPECT_EQ(Run("sim user manager"), "");
    EXPECT_EQ(Run("orlo sip 1"), "") << "its mode is open";
    for (std::string const& line : lines) {
        EXPECT_EQ(Run(line), DENIED_) << line;
    }
    Configure({"orlo sip 2", "login bob", "no orlo sip 2", "orlo sip-common udp-port 5070"});

    Configure({"sim user admin"});
    EXPECT_EQ(Run("no orlo sip 1 admin-only"),
              "lib::libzykOrlo: set SIP line \"1\" to free mode\n");
    // With the mode lifted, the manager can type each setting that was refused above, "admin-only"
    // included.
    Configure({"sim user manager", "orlo sip 1"});
    Configure(AllLineSettings());
}

TEST_F(Commands, DebuggingIsForAdministrators)
{
    Configure({"service orlo"});
    // Both the current and the old paths are listed, since an alias with a weaker access rule
    // would let these users in.
    for (std::string const line :
         {"orlo rpc poll", "dect rpc poll", "orlo add-to-config a=1", "dect add-to-config a=1",
          "no orlo add-to-config", "orlo simulate-device-event", "no orlo simulate-device-event"}) {
        for (std::string const user : {"manager", "readonly"}) {
            Configure({"sim user " + user});
            EXPECT_EQ(Run(line), DENIED_) << user << ": " << line;
        }
    }
}

TEST_F(Commands, HelpLeavesOutHiddenCommandsAndOldPaths)
{
    using Words = std::set<std::string>;

    // An exact set, so a hidden command or an old path that shows up fails as much as a missing
    // one. "orlo base" and "orlo handset" still work, as the alias test shows, but are not listed.
    EXPECT_EQ(Offered_(*this, "orlo"), (Words{"call-history", "dect", "fxs", "parallel", "phone",
                                              "phonebook", "postdial", "sip", "sip-common"}));
    EXPECT_EQ(Offered_(*this, "service"), Words{"orlo"});
    EXPECT_THAT(Offered_(*this, "orlo sip 1"), Not(Contains("qos")));
    // Spelling out the hidden word does not make help reveal what follows it.
    EXPECT_THAT(Run("orlo sip 1 qos ?"), Not(HasSubstr("dscp")));
    EXPECT_THAT(Run("dect sip 1 ?"), Not(HasSubstr("SIP line ID")));
}

TEST_F(Commands, OldNameOfTheIdentitySetsIt)
{
    // The old path has its own word for the identity, but the setting is saved under the current
    // path and name, so no "dect sip" line is written.
    Configure({"dect sip 1", "id 200"});
    EXPECT_THAT(Saved(), Contains("identity 200"));
    EXPECT_THAT(Run("show running-config"), Not(HasSubstr("dect sip")));

    Configure({"no id"});
    EXPECT_THAT(Saved(), Not(Contains("identity 200")));
    // Settings from the second table do not exist under the old path.
    EXPECT_THAT(Run("dect sip 1 cadence 2"), HasSubstr("unknown command \"cadence\""));
}

TEST(Region, DecidesWhetherDectIsOffered)
{
    for (std::string const region : {"EA", "KZ", "RU", "UA", "EU", "ru"}) {
        // The region is compared with its case: "RU" offers the DECT commands and "ru" does not.
        bool const allowed = region != "EU" && region != "ru";
        TestHost host({.module = TestHost::ModulePath(), .region = region});
        EXPECT_EQ(Offered_(host, "orlo").contains("dect"), allowed) << region;
        EXPECT_EQ(Offered_(host, "show orlo").contains("handsets"), allowed) << region;
        // Only the offer depends on the region. The command itself is accepted in each of them,
        // including those where help leaves it out.
        EXPECT_THAT(host.Run("orlo dect base repeater"), Not(HasSubstr("error"))) << region;
    }
}

class Aliases : public ScriptedTest {
protected:
    struct Pair {
        std::string old, current;
    };

    // Types one side of each pair into a fresh module, and gives all that came of each line.
    Lines Play(std::vector<Pair> const& pairs, std::string Pair::*side)
    {
        // The module is stopped before its saved configuration is emptied, and started after, so
        // that it begins the round with nothing set. Both rounds must begin alike, or their
        // effects would differ for reasons other than the path.
        Stop();
        Root().Write("/etc/startup-config", ""); // the last round may have saved
        Restart();
        StartDaemon();
        ReportHandset("A1", 1);
        Configure({"schedule night", "sim storage mount USB"});

        Lines effects;
        // Counts the daemon's runs so far, so that a restart below can be awaited as the next run
        // and not be confused with an earlier one.
        size_t runs = daemon_.Runs(Kind::SUPERVISED).size();
        for (Pair const& pair : pairs) {
            // The line before may have opened a mode, and the pairs are written as paths from the
            // top.
            GetSession().LeaveAllModes();
            // Taken before the line is typed, to tell the lines it adds from those already there.
            Lines const before = LinesOf(Run("show running-config"));
            // A change that the daemon takes at a restart gets one, so that what the next line
            // sends is not held back.
            if (!IsDaemonReady() && Applies()) {
                EXPECT_TRUE(daemon_.WaitForRun(Kind::SUPERVISED, ++runs));
                ReportHandset("A1", 1);
                ReportStarted();
            }
            Settle();
            // Drops what earlier lines and the restart sent, so that the effect holds only the
            // commands of this line.
            daemon_.TakeCommands();

            // Picks the old or the current text of the pair through the member pointer. The effect
            // starts with the printed output, and the prompt added after it shows which mode was
            // opened.
            std::string effect = Run(pair.*side);
            Settle();
            effect += Text(GetSession().Prompt());
            for (std::string const& command : daemon_.TakeCommands()) {
                effect += "\nsent " + command;
            }
            for (std::string const& line : LinesOf(Run("show running-config"))) {
                // Only lines that were not there before are added. A value set twice would show no
                // saved line the second time, and a removed line does not show at all.
                effect += std::ranges::count(before, line) == 0 ? "\nsaves " + line : "";
            }
            if ((pair.*side).find("add-to-config") != std::string::npos && Applies()) {
                effect += LinesOf(DaemonConfig()).back(); // it shows nowhere else
            }
            effects.push_back(effect);
        }
        return effects;
    }
};

TEST_F(Aliases, EachDoesWhatItsTargetDoes)
{
    // A group that opens no mode can only be shown by its members.
    struct {
        // The two paths are put before each member, so "dect sip 1" with "dnd" is compared with
        // "orlo sip 1 dnd". An empty member types the path alone, which shows the mode it opens.
        Pair group;
        Lines members;
    } const groups[] = {
        {{"dect", "orlo"}, {""}},
        {{"dect handset A1", "orlo dect handset A1"},
         {"", "name Hall", "disable-continuous-ring", "deny-interception", "deny-pickup"}},
        {{"dect sip 1", "orlo sip 1"}, {""}},
        {{"dect sip 1", "orlo sip 1"}, OLD_LINE_SETTINGS_},
        {{"dect sip-common", "orlo sip-common"},
         {"", "stun-server stun.example.org", "outbound-proxy out.example.org", "agent phone",
          "rtp-port 4000 through 4100", "udp-port 5071", "tcp-port 5072", "tls-port 5073",
          "tcp-keepalive 21", "tls-keepalive 22", "sdp rtcp", "sdp tias",
          "g726-dynamic-payload 100", "unescape-hash-char"}},
        {{"dect call-history", "orlo call-history"},
         {"clear", "filter * * missed", "delete-call 000A", "directory USB:", "dump", "length 50",
          "handset-edit"}},
        {{"dect parallel", "orlo parallel"},
         {"disable", "toggle R2", "hold-resume R3", "accept R4", "reject R5", "release-passive R6",
          "release-active R7", "replace R8", "transfer R9", "intercept R*", "call-internal R#",
          "call-external R0"}},
        {{"dect phonebook", "orlo phonebook"},
         {"length 40", "handset-edit", "last-name-first", "match-length 5"}},
        {{"dect postdial", "orlo postdial"},
         {"key 12#", "pre-timer 301", "mid-timer 302", "post-timer 303"}},
        {{"dect base", "orlo dect base"},
         {"", "pin 1234", "handset-paging", "handset-register", "handset-delete A1", "serial S2"}},
    };
    constexpr size_t GROUPS_WITHOUT_A_MODE = 5;

    std::vector<Pair> pairs;
    for (auto const& [group, members] : groups) {
        for (std::string const& member : members) {
            pairs.push_back({group.old + " " + member, group.current + " " + member});
        }
    }
    // These change more than the start of the path, or move a setting to another mode. Timers get
    // a new value in each row, such as 1001 and then 1002, since repeating one would save no new
    // line to compare.
    pairs.insert(pairs.end(),
                 {{"orlo handset B2", "orlo dect handset B2"},
                  {"orlo base", "orlo dect base"},
                  {"dect early-encryption", "orlo dect base early-encryption"},
                  {"no orlo early-encryption", "no orlo dect base early-encryption"},
                  {"orlo dect early-encryption", "orlo dect base early-encryption"},
                  {"dect sip-common local-port 5074", "orlo sip-common udp-port 5074"},
                  {"dect base dial-digit-timer 1001", "orlo phone dial-digit-timer 1001"},
                  {"orlo base dial-digit-timer 1002", "orlo phone dial-digit-timer 1002"},
                  {"dect base offhook-timer 1003", "orlo phone offhook-timer 1003"},
                  {"orlo base offhook-timer 1004", "orlo phone offhook-timer 1004"},
                  {"dect base handset-poll-timer 5", "orlo dect base handset-poll-interval 5"},
                  {"orlo base handset-poll-timer 6", "orlo dect base handset-poll-interval 6"},
                  {"orlo phone online-poll-timer 7", "orlo dect base handset-poll-interval 7"},
                  {"orlo dect handset-poll-interval 8", "orlo dect base handset-poll-interval 8"},
                  {"dect rpc poll", "orlo rpc poll"},
                  {"no service dect", "no service orlo"},
                  {"dect add-to-config a=1", "orlo add-to-config a=1"}});
    // The groups give 96 pairs and the list above 17, so 113, and the 5 make 118. A row that is
    // added or lost stops the test here until the number is changed with it.
    ASSERT_EQ(pairs.size() + GROUPS_WITHOUT_A_MODE, 118U);

    // The current paths give the expected effects, and the old ones are then played from the same
    // start.
    Lines const expected = Play(pairs, &Pair::current);
    Lines const effects = Play(pairs, &Pair::old);
    for (size_t row = 0; row < pairs.size(); ++row) {
        SCOPED_TRACE(pairs[row].old);
        EXPECT_NE(expected[row], "");
        // Without this check, a pair whose two sides fail with the same message would pass as
        // equal.
        EXPECT_THAT(expected[row], Not(testing::ContainsRegex("(warning|error): ")));
        EXPECT_EQ(effects[row], expected[row]);
    }
}

} // namespace
