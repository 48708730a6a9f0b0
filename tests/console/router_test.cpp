/*
 * Checks that a configuration survives being saved and replayed, and how the module starts and the
 * host's own commands behave. The rule behind the tests of saving is a round trip: what `save`
 * writes must be read back at the next start without a message and give the same configuration. A
 * line too long for that is refused when it is run, measured by its saved form, so that a later
 * save cannot fail over it. Two tests load the module that TestHost::ModulePath names instead of
 * the toy.
 */
#include "console/toy_host.h"
#include "support/failing_allocation.h"
#include "support/module_test.h"

#include <filesystem>
#include <sstream>
#include <thread>

namespace {

using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Not;
using SavedConfiguration = ToyHost;
using HostCommands = ToyHost;

TEST_F(SavedConfiguration, IsOrderedAndSurvivesARestart)
{
    Given({"toy range 4000 through 4100", "toy line 1", "qos mark 2", "locked",
           "name \"Front desk\"", "service toy", "schedule night", "save"});
    std::string const expected = "schedule night\n"
                                 "service toy\n"
                                 "toy line 1\n"
                                 "toy line 1 name \"Front desk\"\n"
                                 "toy line 1 locked\n"
                                 "toy line 1 qos mark 2\n"
                                 "toy range 4000 through 4100\n";
    EXPECT_EQ(Saved(), expected);

    Restart();
    EXPECT_EQ(StartMessages(), "");
    EXPECT_EQ(Configuration(), expected);
    EXPECT_THAT(Root().Log(), HasSubstr("ready with Front desk"));
}

TEST_F(SavedConfiguration, QuotesWhatCouldBeMisread)
{
    Given({"toy line 1"});
    // Each spelling must come back byte for byte. Quotes are needed where a bare word would read
    // as empty, `no`, help, a comment or an option; `@a` without `=` and `a=b?` are plain words.
    for (std::string const spelling :
         {R"("")", R"("no")", R"("?")", R"("!x")", R"("@a=b")", R"("a b")", R"("\"\\")",
          R"("\x00\x09\x0A\x0D\x7F")", R"("\xFF é")", "é", "@a", "a=b?"}) {
        EXPECT_EQ(Run("name " + spelling), "");
        EXPECT_EQ(Configuration(), "toy line 1\ntoy line 1 name " + spelling + "\n");
    }
}

TEST_F(SavedConfiguration, ShowsWhatOptionsAndUserAskForButSavesTheSecrets)
{
    Given({"toy line 1", "name secret"});
    EXPECT_THAT(Run("show running-config @security=public @defaults=yes"),
                HasSubstr("toy line 1 name ********\nno toy line 1 transport\n"));
    // Saving the masked name would overwrite the secret with asterisks, so the options have no say
    // in what is written.
    Given({"save @security=public @defaults=yes", "sim user readonly"});
    EXPECT_EQ(Configuration(), "toy line 1\ntoy line 1 name ********\n");
    EXPECT_EQ(Saved(), "toy line 1\ntoy line 1 name secret\n");
}

TEST_F(SavedConfiguration, IsNeverSavedIncomplete)
{
    Given({"toy line 1", "save", "name \"a name that is long\"", "qos mark 1", "schedule night"});
    std::string const before = Saved();
    std::string const after = Configuration();

    bool happened = true;
    for (size_t nth = 1; happened; ++nth) {
        // Each round starts from the old file, so that afterwards it can be told whether the save
        // replaced it.
        Root().Write("/etc/startup-config", before);
        std::string answer;
        {
            FailingAllocation const failing(nth);
            answer = Run("save");
            happened = failing.Happened();
        }
        // An empty answer promises the complete new file and an error the untouched old one; there
        // is nothing between.
        EXPECT_EQ(Saved(), answer.empty() ? after : before) << nth << answer;
        EXPECT_THAT(answer, testing::AnyOf("", HasSubstr("out of memory")));
    }
    EXPECT_EQ(Saved(), after);
}

// A raw control byte is saved as \xNN, a bare backslash as \\, and a line typed in a mode or
// through an old path is saved with its whole new path: the line that a save would write is
// measured, not the one typed.
TEST_F(SavedConfiguration, TakesOnlyWhatItCanReadBackOnceSaved)
{
    // Saved as `toy line 1 name "\x01...xx"`, 65536 bytes.
    std::string const controls = std::string(16379, '\x01') + "xx";
    // Each of the 16379 control bytes takes four characters, 65516 in all; `xx`, two quotes and
    // the 16 characters before the value make it 65536, just within the limit.
    Given({"toy line 1", "save"});
    EXPECT_EQ(Run("name " + controls), "");
    Given({"exit", "save"});
    std::string const saved = Saved();
    ASSERT_EQ(saved.size(), std::string("toy line 1\n").size() + Command::Line::MAX_LENGTH + 1);

    struct {
        char const* mode;
        std::string line;
    } const cases[] = {
        {"", "toy line 1 name " + controls + 'x'},
        {"", "toy line 1 name " + std::string(40000, '\\')},
        {"", "toy line " + std::string(17000, '\x7F')},
        {"", "toy line " + std::string(17000, '\x7F') + " qos mark 1"},
        {"toy line 1", "name " + std::string(Command::Line::MAX_LENGTH - 15, 'x')},
        {"", "old line 1 title \"" + std::string(16380, '\x02') + '"'},
        {"", "schedule " + std::string(17000, '\xFF')},
    };
    for (auto const& [mode, line] : cases) {
        // As typed the line fits, so the refusal can only come from its saved form.
        ASSERT_LE(line.size(), Command::Line::MAX_LENGTH);
        Given({mode});
        EXPECT_EQ(Run(line), Error("the line would be longer than 65536 bytes once saved"))
            << line.substr(0, 20);
        EXPECT_EQ(Run("save"), "");
        // An unchanged file shows that the refused line left nothing behind, not even the `toy
        // line` that it names.
        EXPECT_EQ(Saved(), saved);
        Given({"exit"});
    }

    Restart();
    EXPECT_EQ(StartMessages(), "");
    EXPECT_EQ(Configuration(), saved);
}

// A `no` form is measured by the line that the save writes after it: `no` and its path for a
// switch that is on by default, and nothing for one that removes the command's line.
TEST_F(SavedConfiguration, MeasuresAnUndoByTheLineThatItLeaves)
{
    // Saved as `toy line "\x7F…x"`, 65528 bytes, and one byte longer.
    std::string const line = "toy line " + std::string(16379, '\x7F') + 'x';
    std::string const longer = line + 'x';
    Given({line.c_str(), longer.c_str(), (longer + " name x").c_str()});
    // The first is saved as it stands, 3 + 65528 + 5 = 65536 bytes, and the second takes one more.
    // The third would need 65537 too, but removing a name leaves no line to be measured.
    struct {
        std::string line;
        std::string answer;
    } const cases[] = {
        {"no " + line + " ring", ""},
        {"no " + longer + " ring", Error("the line would be longer than 65536 bytes once saved")},
        {"no " + longer + " name", ""},
    };
    for (auto const& [undo, answer] : cases) {
        EXPECT_EQ(Run(undo), answer) << undo.substr(undo.size() - 10);
    }
    Given({"save"});
    // The expected line is spelled out here, four characters for each \x7F byte, and fills the
    // limit exactly.
    std::string spelled = "no toy line \"";
    for (size_t count = 0; count < 16379; ++count) {
        spelled += "\\x7F";
    }
    spelled += "x\" ring";
    ASSERT_EQ(spelled.size(), Command::Line::MAX_LENGTH);
    std::string const saved = Saved();
    EXPECT_THAT(saved, HasSubstr('\n' + spelled + '\n'));
    EXPECT_THAT(saved, Not(HasSubstr(" name ")));
    EXPECT_EQ(Configuration(), saved);

    Restart();
    EXPECT_EQ(StartMessages(), "");
    EXPECT_EQ(Configuration(), saved);
}

// The module keeps a handset's IPUI, the history's filter text and a schedule's name as typed,
// and each would be saved four times as long.
TEST(SavedModuleConfiguration, TakesNoValueThatWouldStopTheNextSave)
{
    TestHost host({.module = TestHost::ModulePath()});
    // Typed it is far below the limit, but saved each byte becomes \xFF: 4 × 17000 = 68000
    // characters.
    std::string const bytes(17000, '\xFF');
    struct {
        std::string refused;
        std::vector<char const*> later;
        char const* saved;
    } const cases[] = {
        {"orlo dect handset " + bytes,
         {"orlo dect handset 0123456789", "name Kitchen", "exit"},
         "\norlo dect handset 0123456789 name Kitchen\n"},
        {"orlo call-history filter * * in " + bytes,
         {"orlo call-history filter * * in Anna"},
         "\norlo call-history filter * * in Anna\n"},
        {"schedule " + bytes, {"schedule night"}, "schedule night\n"},
    };
    for (auto const& [refused, later, saved] : cases) {
        EXPECT_EQ(host.Run(refused),
                  "error: Console: the line would be longer than 65536 bytes once saved\n")
            << saved;
        for (char const* const line : later) {
            EXPECT_THAT(host.Run(line), Not(ContainsRegex("error|warning"))) << line;
        }
        EXPECT_EQ(host.Run("save"), "") << saved;
        EXPECT_THAT(host.Root().Read("/etc/startup-config"), HasSubstr(saved));
    }
    std::string const configuration = host.Run("show running-config");
    EXPECT_EQ(host.Root().Read("/etc/startup-config"), configuration);

    host.Restart();
    EXPECT_EQ(host.StartMessages(), "");
    EXPECT_EQ(host.Run("show running-config"), configuration);
}

// At the limit. A filter typed without its text is saved with an empty one, and what was taken can
// be undone, although a saved `no` line as long would not fit: undoing it leaves no line.
TEST(SavedModuleConfiguration, AtTheLimitTakesWhatItCanSaveAndUndo)
{
    TestHost host({.module = TestHost::ModulePath()});
    // `orlo call-history filter "0…1 Jan 1970 00:00:00" "0…1 Jan 2000 00:00:00" in`, padded.
    auto const filter = [](size_t length) {
        // Leading zeros make the day number longer without changing the date.
        std::string const from = std::string(30000, '0') + "1 Jan 1970 00:00:00";
        // Its size tells how many zeros the second date needs to bring the whole line to `length`
        // bytes; a smaller `length` would wrap the subtraction around.
        std::string const shortest =
            "orlo call-history filter \"" + from + "\" \"1 Jan 2000 00:00:00\" in";
        return "orlo call-history filter \"" + from + "\" \"" +
               std::string(length - shortest.size(), '0') + "1 Jan 2000 00:00:00\" in";
    };
    std::string const schedule = "schedule " + std::string(16381, '\xFF'); // 65535 bytes saved
    std::string const handset = "orlo dect handset " + std::string(16379, '\xFF'); // 65536
    // Its line takes 65524 bytes, and that of `deny-pickup` in it 65536.
    std::string const denying = "orlo dect handset " + std::string(16376, '\xFF');
    // The missing text of a filter is saved as a space and two quotes: 65533 typed bytes become
    // 65536, while 65534 become 65537 and are refused. `no ` in front of the handset's 65536 would
    // not fit either, but undoing it writes no line.
    struct {
        std::vector<std::string> lines; // the last one is measured
        size_t saved;                   // 0: refused
        std::vector<std::string> undo;
    } const cases[] = {
        {{filter(Command::Line::MAX_LENGTH - 2)}, 0, {}},
        {{filter(Command::Line::MAX_LENGTH - 3)},
         Command::Line::MAX_LENGTH,
         {"no orlo call-history filter"}},
        {{schedule}, Command::Line::MAX_LENGTH - 1, {"no " + schedule}},
        {{handset}, Command::Line::MAX_LENGTH, {"no " + handset}},
        {{denying, denying + " deny-pickup"},
         Command::Line::MAX_LENGTH,
         {"no " + denying + " deny-pickup", "no " + denying}},
    };
    auto const longest = [&host] {
        std::istringstream saved(host.Root().Read("/etc/startup-config"));
        size_t length = 0;
        for (std::string line; std::getline(saved, line);) {
            length = std::max(length, line.size());
        }
        return length;
    };
    ASSERT_EQ(host.Run("save"), "");
    // What the module saves with nothing set; each case that is taken must return to it.
    std::string const before = host.Root().Read("/etc/startup-config");
    for (auto const& [lines, saved, undo] : cases) {
        for (size_t at = 0; at + 1 < lines.size(); ++at) {
            EXPECT_THAT(host.Run(lines[at]), Not(ContainsRegex("error|warning"))) << saved;
        }
        if (saved == 0) {
            EXPECT_EQ(host.Run(lines.back()),
                      "error: Console: the line would be longer than 65536 bytes once saved\n");
            continue;
        }
        EXPECT_THAT(host.Run(lines.back()), Not(ContainsRegex("error|warning"))) << saved;
        EXPECT_EQ(host.Run("save"), "") << saved;
        EXPECT_EQ(longest(), saved);
        // The undo thus works on what the replay read back, not on what was typed.
        host.Restart();
        EXPECT_EQ(host.StartMessages(), "") << saved;
        EXPECT_EQ(host.Run("show running-config"), host.Root().Read("/etc/startup-config"));

        for (std::string const& line : undo) {
            EXPECT_THAT(host.Run(line), Not(ContainsRegex("error|warning"))) << line.substr(0, 30);
            EXPECT_EQ(host.Run("save"), "") << saved;
            // Each undo must shorten the longest line: without `deny-pickup`, the handset's own
            // 65524 bytes are left.
            EXPECT_LT(longest(), saved) << line.substr(0, 30);
        }
        EXPECT_EQ(host.Root().Read("/etc/startup-config"), before) << saved;
    }
}

TEST_F(SavedConfiguration, ThatCannotBeWrittenIsNeverReportedAsDone)
{
    Given({"schedule night", "save"});
    std::filesystem::remove(Root().Path("/etc/startup-config"));
    // A directory that is not empty takes the place of the file, so that it cannot be written.
    std::filesystem::create_directories(Root().Path("/etc/startup-config/in-the-way"));
    std::string const unable = "unable to write /etc/startup-config: Is a directory";

    EXPECT_EQ(Run("save"), Error(unable));
    // The module's request gets no answer, so its failure shows only in the log, as the second
    // entry counted below.
    EXPECT_EQ(Run("toy ask-for-save"), "");
    EXPECT_EQ(CountOf(Root().Log(), "Console: " + unable), 2U);
    EXPECT_EQ(CountOf(Root().Log(), "saved the configuration"), 1U);
}

TEST_F(SavedConfiguration, LastOfManySavesHoldsTheLastState)
{
    {
        // Each jthread is joined at the end of the block, so the saves are over before the file is
        // read.
        std::vector<std::jthread> users;
        for (char const* const id : {"1", "2", "3", "4"}) {
            users.emplace_back([id] {
                Command::Session session;
                Run(session, std::string("toy line ") + id);
                for (int round = 0; round < 5; ++round) {
                    Run(session, "qos mark " + std::to_string(round));
                    // Rounds 0, 2 and 4 save by the host's command, 1 and 3 at the module's
                    // request. Each user ends with a save after the last change, so whichever save
                    // is last must hold the state of all four.
                    EXPECT_EQ(Run(session, round % 2 == 0 ? "save" : "ask-for-save"), "");
                }
            });
        }
    }
    EXPECT_THAT(Saved(), HasSubstr("toy line 3 qos mark 4\n"));
    EXPECT_EQ(Saved(), Configuration());
}

TEST(Replay, ReportsRefusedLinesByNumberAndRunsTheRest)
{
    TestHost host({.module = TOY_MODULE,
                   .startupConfig = "! comment\r\n"
                                    "toy line 1\r\n"
                                    "name not-a-full-path\n"
                                    "toy line bad\n"
                                    "toy line 1 name " +
                                    std::string(70000, 'x') +
                                    "\n"
                                    "show toy 1\n"
                                    "service toy"});
    EXPECT_EQ(host.StartMessages(),
              "error: Console: /etc/startup-config, line 3: unknown command \"name\"\n"
              "warning: Console: /etc/startup-config, line 4: invalid line id [0x80010001]\n"
              "error: Console: /etc/startup-config, line 5: the line is longer than 65536 bytes\n");
    EXPECT_EQ(host.Run("show running-config"), "service toy\ntoy line 1\n");
}

TEST(Replay, PutsOffASaveUntilItsEnd)
{
    // The request stands before `service toy`; a save made at once would write a file without that
    // line.
    TestHost host({.module = TOY_MODULE, .startupConfig = "toy ask-for-save\nservice toy\n"});
    EXPECT_EQ(host.Root().Read("/etc/startup-config"), "service toy\n");
}

TEST(Replay, UnreadableFileIsNoEmptyConfiguration)
{
    TestHost host({.boot = false});
    // The link leads nowhere: the file is there but cannot be read, which must not pass for having
    // no configuration.
    std::filesystem::create_symlink("lost", host.Root().Path("/etc/startup-config"));
    EXPECT_FALSE(host.Boot());
    EXPECT_THAT(host.StartMessages(), HasSubstr("unable to read /etc/startup-config"));
}

TEST(Start, HalfInitialisedModuleLeavesNothingBehind)
{
    TestHost host({.module = TOY_MODULE, .boot = false});
    for (size_t nth = 1;; ++nth, host.Restart()) {
        // After a failed start the toy's commands must be gone again.
        ASSERT_THAT(host.Run("toy"), HasSubstr("unknown command")) << nth;
        FailingAllocation const failing(nth);
        if (!host.Module().Initialize().Failed()) {
            // A start may call itself successful only if no allocation failed; that ends the
            // search.
            EXPECT_FALSE(failing.Happened());
            break;
        }
    }
    EXPECT_EQ(host.Run("old line 1 id"), "<1>\n");
}

// Until the module has seen system-ready it takes a command for part of the saved configuration.
TEST(Start, EndsOnceSystemReadyIsDelivered)
{
    TestHost host(
        {.module = TOY_MODULE, .startupConfig = "toy line 1 name saved\n", .boot = false});
    ASSERT_TRUE(host.Boot());
    // Looked for without any wait, so the event must have been delivered when Boot returns.
    EXPECT_THAT(host.Root().Log(), HasSubstr("ready with saved"));
}

TEST_F(HostCommands, SimulationReturnsOnceItsEventIsDelivered)
{
    Given({"schedule night"});
    for (auto const& [line, noted] : std::initializer_list<Exchange>{
             {"sim wan eth0 192.0.2.7", "wan <eth0> <192.0.2.7>"},
             {"sim wan down", "destroyed eth0"},
             {"sim internet down", "internet 0"},
             {"sim internet up", "internet 1"},
             {"sim key LEVEL -3", "key LEVEL -3"},
             {"sim storage mount USB1", "fs USB1: 0"},
             {"sim storage unmount USB1", "fs USB1: 2"},
             {"sim notify news <a/>", "notify news"},
             {"sim schedule night start", "schedule night 0"},
             {"no schedule night", "schedule night 3"},
             {"sim usb add BR-5210 boot", "device 1"},
             {"sim usb remove", "device 2"},
         }) {
        // The note must be new, so that the check after the line cannot match an earlier one.
        EXPECT_THAT(Root().Log(), Not(HasSubstr("Toy: " + noted)));
        Given({line.c_str()});
        EXPECT_THAT(Root().Log(), HasSubstr("Toy: " + noted)) << line;
    }
    EXPECT_THAT(Run("show log"), HasSubstr("Toy: wan <> <>"));
}

TEST_F(HostCommands, RefuseWhatMakesNoSense)
{
    // 2147483648 is one more than the greatest signed 32-bit number, while -3 is taken above.
    Expect({
        {"sim storage mount ../etc", Error("\"../etc\" is not a name of letters, digits and -_.")},
        {"sim wan eth0 nowhere", Error("\"nowhere\" is not an IP address")},
        {"sim wan eth0", Error("missing argument \"address\"")},
        {"sim key A 2147483648", Error("2147483648 is out of range")},
        {"sim notify a <a>", Error("the notification is not an XML document")},
        {"sim button none", Error("\"none\" is not one of: (none)")},
        {"sleep -1", Error("-1 is out of range")},
    });
}

TEST_F(HostCommands, HandleFiles)
{
    Root().Write("/tmp/a", "12345");
    Given({"copy /tmp/a flash:b"});
    EXPECT_EQ(Run("ls flash:"), "b 5\n");
    Given({"erase flash:b"});
    EXPECT_EQ(Run("ls flash:"), "");
}

} // namespace
