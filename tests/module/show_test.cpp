#include "module/scripted_test.h"

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

class Show : public ScriptedTest {};

TEST_F(Show, EachCommandAnswersWithItsDocument)
{
    struct {
        std::string command;
        char const* start;
    } const cases[] = {
        {"info", "<info><plugged>false</plugged>"},
        {"handsets", "<handsets><handset><ipui>0123456789</ipui>"},
        {"active-calls", "<active_calls />"},
        {"call-history", "<call_history />"},
        {"call-history status", "<revision>"},
        {"report", "<dect><![CDATA[{\"statistics\": {\"period\": 1,"},
        {"fxs", "<fxs-status>"},
        {"fxs-ports", "<ports>"},
        {"cadences", "<cadences>"},
        {"phonebook", "<phonebook />"},
        {"status", "<status><state>DECT service is disabled</state>"},
    };
    ReportHandset("0123456789", 1);
    Configure({"sim user readonly"});
    for (auto const& [command, start] : cases) {
        EXPECT_THAT(Compact(Configure({"show orlo " + command})), StartsWith(start)) << command;
    }
}

TEST_F(Show, ArgumentsReachTheDaemon)
{
    struct {
        std::string command;
        char const* query;
    } const cases[] = {
        {"call-history 10", "get_history2 T1 8000 10"},
        {"call-history 10 5", "get_history2 T1 5 10"},
        {"phonebook other", "get_sorted_contacts T1 other 8000 0"},
        {"phonebook ln 10 5", "get_sorted_contacts T1 ln 5 10"},
    };
    StartDaemon();
    for (auto const& [command, query] : cases) {
        Configure({"show orlo " + command});
        EXPECT_THAT(daemon_.TakeCommands(), testing::ElementsAre(query));
    }

    for (std::string const argument : {"", " full", " @self-test=1"}) {
        auto answer = RunAside("show orlo status" + argument);
        EXPECT_THAT(daemon_.WaitForCommand("status "),
                    testing::Optional(StartsWith(argument.empty() ? "status /" : "status full /")));
        daemon_.TakeCommands();
        Send("event", {{"system", "status"}, {"status", "failure"}});
    }
}

TEST_F(Show, HelpLeavesOutWhatIsForSupportOnly)
{
    std::string const help = Run("show orlo ?");
    EXPECT_THAT(help, HasSubstr("  handsets  show handset status\n"));
    EXPECT_THAT(help, Not(HasSubstr("  report  ")));
    EXPECT_THAT(help, Not(HasSubstr("  status  ")));
}

class ShowWithoutDect : public ScriptedTest {
protected:
    ShowWithoutDect() : ScriptedTest({.region = "US"}) {}
};

TEST_F(ShowWithoutDect, HelpLeavesOutTheHandsets)
{
    EXPECT_THAT(Run("show orlo ?"),
                testing::AllOf(HasSubstr("  info  "), Not(HasSubstr("handsets"))));
}
