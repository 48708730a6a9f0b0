#include "module/scripted_test.h"

using testing::ElementsAre;

class Lifecycle : public ScriptedTest {};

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
