/*
 * Follows a typed line from its words through the command tree to its answer, with the modes,
 * aliases, access rights, help and `no` forms on the way. Lines go through the fixture's one
 * session, whose mode and user carry over, so their order within a list matters. Tests that need a
 * second user or a fresh state make a Command::Session of their own. What a line did is read from
 * its answer, the prompt and the running configuration.
 */
#include "console/toy_host.h"
#include "support/failing_allocation.h"
#include "support/printing.h"

#include <future>

namespace {

using testing::HasSubstr;
using testing::Not;
using Sessions = ToyHost;

TEST_F(Sessions, WordsAreSplitAndUnquoted)
{
    // Outside quotes a backslash is an ordinary character, and quoted and bare parts without a
    // space between them make one word. Words such as `@c=d` are options and do not reach `echo`
    // unless quoted; `no` and `!` matter only at the start of a line.
    Expect({
        {" \techo   plain ", "plain\n"},
        {R"(echo "a \"b\" \\ \x41\xc3\xA9")", "a \"b\" \\ A\xC3\xA9\n"},
        {R"(echo a"b c"\d)", "ab c\\d\n"},
        {R"(echo "")", "\n"},
        {R"(echo "?")", "?\n"},
        {R"(echo "@a=b" @c=d @e=)", "@a=b\n"},
        {"echo no", "no\n"},
        {"echo !", "!\n"},
        {"  ! a comment with an open \"", ""},
        {"", ""},
    });
}

TEST_F(Sessions, MalformedLinesAreRefusedAndChangeNothing)
{
    std::string const badEscape = Error(R"(a backslash inside quotes must begin \", \\ or \xNN)");
    Given({"toy line 1", "exit"});
    // Among the numbers, 4294967296 is 2^32 and just too large. An option does not count as an
    // argument, a quoted `no` is a plain word, and `no toy line` takes only ids that exist, here
    // 1.
    Expect({
        {"toy line 1 name \"secret", Error("unterminated quote")},
        {R"(toy line 1 name "\n")", badEscape},
        {R"(toy line 1 name "\x4")", badEscape},
        {R"(toy line 1 name "\)", badEscape},
        {"toy line 1 name my secret", Error("too many arguments")},
        {"toy line 1 name", Error("missing argument \"value\"")},
        {"toy line 1 name @a=b", Error("missing argument \"value\"")},
        {"toy line 1 nam x", Error("unknown command \"nam\"")},
        {"toy line 1 transport sctp", Error("\"sctp\" is not one of: udp, tcp, tls")},
        {"toy range 1 to 2", Error("expected \"through\"")},
        {"toy range 1 through 4294967296", Error("\"4294967296\" is not a 32-bit number")},
        {"toy line 1 name " + std::string(65536, 'x'),
         Error("the line is longer than 65536 bytes")},
        {"toy line bad", "warning: Toy: invalid line id [0x80010001]\n"},
        {"service", Error("incomplete command")},
        {"no", Error("incomplete command")},
        {"no service", Error("incomplete command")},
        {"@a=b", Error("incomplete command")},
        {"\"no\" service toy", Error("unknown command \"no\"")},
        {"no toy", Error(R"("toy" has no "no" form)")},
        {"no toy line 2", Error("\"2\" is not one of: 1")},
        {"no toy line 1 nam", Error("unknown command \"nam\"")},
        {"no toy line 1 name x", Error("too many arguments")},
    });
    EXPECT_EQ(GetSession().Prompt(), "");
    EXPECT_EQ(Configuration(), "toy line 1\n");
    // The text after the open quote is a secret, so a refused line must not be quoted in the log.
    EXPECT_THAT(Root().Log(), Not(HasSubstr("secret")));
}

TEST_F(Sessions, OnlyTheLastCommandRunsAndIsNegated)
{
    Given({"toy line 2 name ghost", "toy line 1", "name a", "transport tcp", "no toy line 1 name"});
    EXPECT_EQ(Configuration(), "toy line 1\ntoy line 1 transport tcp\n");
    Given({"exit", "no toy line 1"});
    EXPECT_EQ(Configuration(), "");
    EXPECT_EQ(GetSession().Prompt(), "");
}

TEST_F(Sessions, ModesAreEnteredReplacedAndLeft)
{
    struct {
        char const* line;
        char const* prompt;
    } const steps[] = {
        {"toy line 1", "(toy-line)"},
        {"range 1 through 2", "(toy-line)"},
        {"line 2", "(toy-line)"},
        {"qos", "(toy-qos)"},
        {"mark 5", "(toy-qos)"},
        {"name two", "(toy-qos)"},
        {"exit", "(toy-line)"},
        {"exit", ""},
        {"exit", ""},
        {"toy", "(toy)"},
        {"line 1 qos", "(toy-qos)"},
        {"line 3", "(toy-line)"},
        {"exit", "(toy)"},
        {"toy line 3", "(toy-line)"},
        {"exit", ""},
    };
    for (auto const& [line, prompt] : steps) {
        EXPECT_EQ(Run(line), "") << line;
        EXPECT_EQ(GetSession().Prompt(), prompt) << line;
    }
    EXPECT_EQ(Configuration(), "toy line 1\n"
                               "toy line 2\n"
                               "toy line 2 name two\n"
                               "toy line 2 qos mark 5\n"
                               "toy line 3\n"
                               "toy range 1 through 4100\n");

    Given({"toy line 1 qos"});
    Expect({{"range 1", Error("missing argument \"through\"")}});
}

TEST_F(Sessions, AliasesRunTheirTargets)
{
    Given({"toy line 1", "exit", "old line 1 title a", "old line 1 mark 3"});
    Expect({
        {"old line 1 transport tcp", Error("unknown command \"transport\"")},
        {"old line 7 id", "<7>\n"},
        {"old line 7 own-id 8", "<8>\n"},
        {"old", ""},
        {"line 1 transport tcp", ""},
        {"line 2", ""},
        {"title b", ""},
        {"transport udp", ""},
        {"id", "<2>\n"},
    });
    EXPECT_EQ(GetSession().Prompt(), "(toy-line)");
    EXPECT_EQ(Configuration(), "toy line 1\n"
                               "toy line 1 name a\n"
                               "toy line 1 transport tcp\n"
                               "toy line 1 qos mark 3\n"
                               "toy line 2\n"
                               "toy line 2 name b\n"
                               "toy line 2 transport udp\n");
}

TEST_F(Sessions, AccessIsCheckedAlongTheWholePath)
{
    std::string const denied = Error("access denied");
    Given({"toy line 2", "toy line 1", "locked", "qos", "sim user manager"});
    Expect({
        {"mark 1", denied},
        {"toy line 1 qos mark 1", denied},
        {"old line 1 mark 1", denied},
        {"no toy line 1", denied},
        {"no old line 1", denied},
        {"no toy line 1 locked", denied},
        {"no old line 1 title", ""},
        {"old line 2 mark 1", ""},
        {"no toy line 2", ""},
        {"sim user readonly", ""},
        {"name a", denied},
        {"toy", denied},
        {"save", denied},
        {"show toy status", "<>\n"},
        {"exit", ""},
        {"sim user admin", ""},
        {"qos mark 1", ""},
    });
    EXPECT_EQ(Configuration(), "toy line 1\ntoy line 1 locked\ntoy line 1 qos mark 1\n");
}

TEST_F(Sessions, QuestionMarkListsWhatMayComeNext)
{
    Given({"toy line \"a b\"", "exit"});
    // An existing id is listed with the quotes it needs when typed. After `no` come only commands
    // with such a form, and nothing after `name`, as an undo takes no value; `old` lists nothing
    // although its commands run.
    Expect({
        {"toy ?", "  line  configure a line\n  range  set a value\n"},
        {"toy line ?", "  {id}  configure a line\n  \"a b\"  configure a line\n"},
        {"toy line 1 qos mark ?", "  {0..7}  set a value\n"},
        {"toy range 1 ?", "  through  set a value\n"},
        {"old line 1 title ?", "  {value}  set a value\n"},
        {"show toy ?", "  {offset}  do something\n  status  do something\n"},
        {"ls ?", "  {directory}  list the files of a directory\n"
                 "  flash:  list the files of a directory\n"},
        {"no ?", "  schedule  define a schedule\n  service  enable a service\n"
                 "  toy  configure the toy\n"},
        {"no toy line 1 name ?", ""},
        {"old ?", ""},
        {"toy lin ?", Error("unknown command \"lin\"")},
    });
    Given({"toy line 1 qos"});
    EXPECT_THAT(Run("?"),
                testing::AllOf(testing::StartsWith("  mark  set a value\n  name  "),
                               HasSubstr("  range  "), HasSubstr("  exit  "), HasSubstr("  no  "),
                               Not(HasSubstr("locked")), Not(HasSubstr("old"))));
}

TEST_F(Sessions, DocumentFollowsTheMessages)
{
    // The offset is signed and the count is not: -1 and the largest unsigned 32-bit number must
    // both come through unchanged.
    Expect({
        {"show toy", ""},
        {"show toy status", "<>\n"},
        {"show toy -1 4294967295", "Toy: a page\n"
                                   "<response>\n"
                                   "    <offset>-1</offset>\n"
                                   "    <count>4294967295</count>\n"
                                   "</response>\n"},
    });
}

TEST_F(Sessions, UnfinishedCommandIsContinuedWhileOthersRun)
{
    auto slow = std::async(std::launch::async, [] {
        Command::Session session;
        return Run(session, "show toy slow");
    });
    // The command sleeps for 100 ms before it is continued; the clock may only move once it
    // sleeps, or it could sleep on after the last advance.
    EXPECT_TRUE(Clock().WaitForSleeper(100ms));
    Expect({{"echo meanwhile", "meanwhile\n"}});
    Advance(100ms);
    EXPECT_TRUE(Clock().WaitForSleeper(100ms));
    Advance(900ms);
    EXPECT_EQ(slow.get(), "<response>\n    <done>true</done>\n</response>\n");
}

TEST_F(Sessions, SettingLineAllocatesNothing)
{
    Given({"toy line 1", "toy line 1 name alice"});
    Command::Answer answer;
    FailingAllocation const failing(1);
    GetSession().Run("toy line 1 name carol", answer);
    EXPECT_FALSE(failing.Happened());
}

TEST_F(Sessions, LackOfMemoryIsReportedOrHarmless)
{
    Given({"toy line a-line-with-a-long-id", "name \"a name that is long\"", "exit"});
    for (char const* const line :
         {"toy line a-line-with-a-long-id qos", "show toy 1 2", "show running-config", "toy ?",
          "sim notify an-id-that-is-rather-long <a/>",
          "sim wan an-interface-with-a-long-name ::1"}) {
        Command::Session reference;
        std::string const whole = Run(reference, line);

        // Each round fails a later allocation in a new session, and the first round without a
        // failure ends the loop.
        for (size_t nth = 1;; ++nth) {
            Command::Session session;
            std::string answer;
            {
                FailingAllocation const failing(nth);
                answer = Run(session, line);
                if (!failing.Happened()) {
                    break;
                }
            }
            // A failure may pass unreported only if the answer and the mode are those of the
            // undisturbed run.
            bool const harmless = answer == whole && session.Prompt() == reference.Prompt();
            EXPECT_TRUE(harmless || answer.find("out of memory") != std::string::npos)
                << line << ", allocation " << nth << ": " << answer;
        }
    }
}

TEST_F(Sessions, TreeRefusesUnknownPathsAndTakenWords)
{
    EXPECT_FALSE(Command::Action("toy nowhere", "x", 1, "", 0).Register());
    EXPECT_FALSE(Command::Action("toy", "line", 1, "", 0).Register());
    EXPECT_FALSE(Command::Obsolete("old", "x", "toy nowhere").Register());
    // The refused entries are gone by now and must not have taken the real `toy line` with them.
    Given({"toy line 1"});
}

} // namespace
