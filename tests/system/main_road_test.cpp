#include "system/system_test.h"

using testing::HasSubstr;
using testing::Not;

class MainRoad : public SystemTest {};

TEST_F(MainRoad, ATypedSettingReachesTheRestartedDaemonAndSurvivesTheHost)
{
    Configure({"service orlo", "orlo simulate-device-event"});
    ASSERT_TRUE(WaitUntilReady());

    Configure({"orlo sip 1", "login alice", "password s3cret"});
    EXPECT_FALSE(IsDaemonReady());
    ASSERT_TRUE(Applies());
    ASSERT_TRUE(WaitUntilShown("show orlo sip-lines", "<status>registered</status>"));
    EXPECT_THAT(DaemonConfig(), HasSubstr("\nsip.lines[0].login=alice\n"));
    EXPECT_THAT(Run("show orlo report"), HasSubstr("\"restarts\": 1,"));

    Configure({"login alice", "save"});
    EXPECT_FALSE(Applies());

    Restart();
    EXPECT_EQ(StartMessages(), "");
    ASSERT_TRUE(Applies());
    EXPECT_THAT(DaemonConfig(), HasSubstr("\nsip.lines[0].password=s3cret\n"));
    EXPECT_THAT(Log(), Not(HasSubstr("s3cret")));
}
