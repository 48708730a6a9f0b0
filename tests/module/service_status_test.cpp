#include "module/scripted_test.h"
#include "support/unprivileged.h"

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

class ServiceStatus : public ScriptedTest {
protected:
    static constexpr char const* FILE = "/var/run/orlo.status";

    void Answer(std::string const& status)
    {
        Send("event", {{"system", "status"}, {"status", status}});
    }

    // Gives the command, once its sender waits for the answer.
    Lines TakeRequest()
    {
        EXPECT_TRUE(daemon_.WaitForCommand("status"));
        EXPECT_TRUE(Clock().WaitForSleeper(8000ms));
        return daemon_.TakeCommands();
    }

    static std::string Running(std::string const& details)
    {
        return "<status><state>DECT service is running</state>" + details + "</status>";
    }
};

TEST_F(ServiceStatus, InfoHoldsTheLastVersionRecord)
{
    StartDaemon();
    Send("status",
         {{"system", "runtime"}, {"tel_name", "<a&b>"}, {"app_name", "orlo"}, {"unknown", "x"}});

    EXPECT_EQ(Compact(Run("show orlo info")),
              "<info><app_name>orlo</app_name><tel_name>&lt;a&amp;b&gt;</tel_name>"
              "<plugged>true</plugged>"
              "<supported_codecs>g711u,g711a,g726,g722</supported_codecs></info>");
}

TEST_F(ServiceStatus, ADaemonThatDoesNotRunIsNotAsked)
{
    EXPECT_EQ(Compact(Run("show orlo status full")),
              "<status><state>DECT service is disabled</state></status>");
    EXPECT_EQ(Compact(Run("show orlo active-calls")), "<active_calls />");
    EXPECT_THAT(daemon_.TakeCommands(), IsEmpty());
}

TEST_F(ServiceStatus, ActiveCallsAreAskedOfTheDaemon)
{
    StartDaemon();
    daemon_.AnswerQuery({.lines = {"in\t0\tactive\ths1\t1\t555\t100\t7\tBob"}});
    EXPECT_EQ(Compact(Run("show orlo active-calls")),
              "<active_calls><call><type>in</type><index>0</index><status>active</status>"
              "<hs>hs1</hs><line>1</line><number>555</number><start_time>100</start_time>"
              "<duration>7</duration><matched_name>Bob</matched_name></call></active_calls>");

    daemon_.StopServingQueries();
    EXPECT_THAT(Run("show orlo active-calls"), HasSubstr("[0xCFFD0491]"));
}

TEST_F(ServiceStatus, ConcurrentRequestsTakeTurnsAndEachGetsItsOwnFile)
{
    StartDaemon();
    auto first = RunAside("show orlo status");
    EXPECT_THAT(TakeRequest(), ElementsAre("status /var/run/orlo.status"));
    auto second = RunAside("show orlo status full");

    // No event tells that it waits, so it gets the time in which it would otherwise have asked.
    EXPECT_EQ(second.wait_for(50ms), std::future_status::timeout);
    EXPECT_THAT(daemon_.TakeCommands(), IsEmpty());

    Root().Write(FILE, "one\ntwo\n");
    Answer("success");
    EXPECT_EQ(Compact(first.get()), Running("<details>one</details><details>two</details>"));

    EXPECT_THAT(TakeRequest(), ElementsAre("status full /var/run/orlo.status"));
    Root().Write(FILE, "three\n");
    Answer("success");
    EXPECT_EQ(Compact(second.get()), Running("<details>three</details>"));
    EXPECT_FALSE(Root().Exists(FILE));
}

TEST_F(ServiceStatus, ARequestThatFailsLeavesTheWayFreeForTheNext)
{
    StartDaemon();

    daemon_.StopListening();
    EXPECT_THAT(Run("show orlo status"), HasSubstr("[0x89E40135]"));
    daemon_.ResumeListening();

    auto answer = RunAside("show orlo status");
    TakeRequest();
    Clock().Advance(8000ms);
    EXPECT_EQ(answer.get(), "error: Orlo::Manager: timed out [0xCFFD0540]\n");
    Answer("success"); // too late, and not for the next one

    for (auto const& [status, error] :
         {std::pair("failure", "[0xCFFD0546]"), std::pair("success", "there is no state file")}) {
        answer = RunAside("show orlo status");
        TakeRequest();
        Answer(status);
        EXPECT_THAT(answer.get(), HasSubstr(error));
    }
}

TEST_F(ServiceStatus, AReportThatCannotBeReadIsNoStateFile)
{
    StartDaemon();
    std::string const path = Root().Path(FILE);
    auto const expectNone = [this] {
        auto answer = RunAside("show orlo status");
        TakeRequest();
        Answer("success");
        EXPECT_THAT(answer.get(), HasSubstr("there is no state file for reading [0xCFFD0067]"));
    };

    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    expectNone();
    std::filesystem::remove(path);

    // Root reads a file whatever its mode, so root has the case shown to a user who may not.
    if (geteuid() == 0) {
        EXPECT_EQ(RunThisTestUnprivileged(), 0);
        return;
    }
    Root().Write(FILE, "one\n");
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    expectNone();
}

} // namespace
