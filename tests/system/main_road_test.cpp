/*
 * Follows settings from the typed line through the running configuration into the daemon's file,
 * and on through restarts of daemon and host. Applies tells whether a change led to an apply, so
 * the tests use it both ways: a new value must cause one, a repeated or refused value must not.
 * Time moves only when a test moves it, so a delayed restart stays pending for as long as the test
 * needs.
 */
#include "system/system_test.h"

using testing::HasSubstr;
using testing::Not;

class MainRoad : public SystemTest {};

TEST_F(MainRoad, ATypedSettingReachesTheRestartedDaemonAndSurvivesTheHost)
{
    Configure({"service orlo", "orlo simulate-device-event"});
    ASSERT_TRUE(WaitUntilReady());

    Configure({"orlo sip 1", "login alice", "password s3cret"});
    // Checked before the apply, so that the registration below cannot come from the daemon that
    // ran without the line.
    EXPECT_FALSE(IsDaemonReady());
    ASSERT_TRUE(Applies());
    ASSERT_TRUE(WaitUntilShown("show orlo sip-lines", "<status>registered</status>"));
    EXPECT_THAT(DaemonConfig(), HasSubstr("\nsip.lines[0].login=alice\n"));
    EXPECT_THAT(Run("show orlo report"), HasSubstr("\"restarts\": 1,"));

    // The login is the one already set, so saving it again must not restart the daemon.
    Configure({"login alice", "save"});
    EXPECT_FALSE(Applies());

    Restart();
    EXPECT_EQ(StartMessages(), "");
    // Nothing is typed after the restart; the password in the daemon's file can only come from the
    // saved configuration.
    ASSERT_TRUE(Applies());
    EXPECT_THAT(DaemonConfig(), HasSubstr("\nsip.lines[0].password=s3cret\n"));

    Configure({"orlo simulate-device-event"});
    EXPECT_TRUE(WaitUntilShown("show orlo sip-lines", "<status>registered</status>"));
}

TEST_F(MainRoad, RefusedValueChangesAndRestartsNothing)
{
    // The 9 lies just below the lower bound of 10. The raw strings pass the backslash on as typed:
    // \x0A is a line feed, which in a file of one setting per line would start a second setting,
    // app.loglevel.
    struct {
        std::string line, message;
    } const cases[] = {
        {"reg-timeout 9", "Rule registration timeout is out of range [10..86400] [0x89EB00A8]"},
        {R"(login "a\x0Aapp.loglevel=4")", "Rule login is invalid [0x89EB00A2]"},
        {R"(login "")", "Rule login is empty [0x89EB00A0]"},
        {"digit-map [1-", "Rule digit map is invalid [0x89EB00A2]"}, // by the daemon's own check
    };
    Configure({"service orlo", "orlo sip 1", "login alice"});
    ASSERT_TRUE(Applies());
    Configure({"orlo simulate-device-event"});
    ASSERT_TRUE(WaitUntilReady());

    std::string const before = Run("show running-config");
    for (auto const& [line, message] : cases) {
        EXPECT_EQ(Run(line), "warning: Orlo::Rule: " + message + "\n");
    }
    EXPECT_EQ(Run("show running-config"), before);
    EXPECT_TRUE(IsDaemonReady());
    EXPECT_FALSE(Applies());
}

TEST_F(MainRoad, ANumberIsStoredAsTheNumberThatItIs)
{
    Configure({"service orlo", "orlo simulate-device-event"});
    ASSERT_TRUE(WaitUntilReady());

    // A leading zero must not mean octal: 0600 would then be 384, but 600 is expected, and 007
    // becomes 7.
    Configure({"orlo sip 1", "login alice", "reg-timeout 0600", "qos sip-dscp 007", "exit"});
    ASSERT_TRUE(Applies());
    EXPECT_THAT(DaemonConfig(), HasSubstr("\nsip.lines[0].reg_timeout=600\n"));
    EXPECT_THAT(DaemonConfig(), HasSubstr("\nsip.lines[0].qos.sip.dscp_val=7\n"));
    EXPECT_THAT(Run("show running-config"), HasSubstr("\norlo sip 1 reg-timeout 600\n"));

    ASSERT_TRUE(WaitUntilReady());
    // The same numbers without their zeros equal what is stored, so there is nothing to apply.
    Configure({"orlo sip 1 reg-timeout 600", "orlo sip 1 qos sip-dscp 7"});
    EXPECT_FALSE(Applies());
}

TEST_F(MainRoad, KilledDaemonComesBackAndGetsTheHeldCommands)
{
    Configure({"service orlo", "orlo simulate-device-event"});
    ASSERT_TRUE(WaitUntilReady());

    Configure({"orlo rpc \"sim crash\""});
    ASSERT_TRUE(Eventually([this] { return !IsDaemonReady(); }));
    // The clock stands still, so the daemon stays down while these 40 commands are sent and they
    // have to be held for it.
    for (int call = 0; call < 40; ++call) {
        Configure({"orlo rpc \"sim call in 555" + std::to_string(call) + " 1\""});
    }

    // Advancing before the restart delay has begun would use the time up for nothing, and the
    // delay would then never end.
    ASSERT_TRUE(Clock().WaitForSleeper(1000ms));
    Advance(1000ms);
    EXPECT_TRUE(WaitUntilShown("show orlo report", "\"total_incoming_calls\": 40,"));
    EXPECT_THAT(Run("show orlo report"), HasSubstr("\"fails_restarts\": 1,"));
}

TEST_F(MainRoad, PasswordIsInNoLogOrStatusEvenWhileDebugging)
{
    std::string answers = Configure({"sim key DEBUG 1", "service orlo", "orlo sip 1", "login alice",
                                     "password s3cret", "password s3cret", "save"});
    // Three ways to be refused: 6 + 64 = 70 characters, a tab within quotes, and a second word
    // without quotes. The answer to each must not repeat the value.
    for (std::string const& refused :
         {"password s3cret" + std::string(64, 'x'), std::string(R"(password "s3cret\x09")"),
          std::string("password my s3cret")}) {
        answers += Run(refused);
    }

    Restart();
    Configure({"sim key DEBUG 1"});
    ASSERT_TRUE(Applies());
    Configure({"orlo simulate-device-event"});
    ASSERT_TRUE(WaitUntilShown("show orlo sip-lines", "<status>registered</status>"));
    // Shows that debugging really is on; otherwise a log without the password would prove little.
    EXPECT_THAT(DaemonConfig(), HasSubstr("\nsip.loglevel=4\n"));
    answers += Configure({"show orlo sip-lines", "show orlo status full", "show orlo report",
                          "no orlo sip 1 password"});

    // The host is stopped first, so that what it logs on its way down is searched too.
    Stop();
    EXPECT_THAT(answers, Not(HasSubstr("s3cret")));
    // The change itself is logged, so the value is missing because it is withheld, not because
    // nothing was written.
    EXPECT_THAT(Log(), HasSubstr("set SIP line 1 password"));
    EXPECT_THAT(Log(), Not(HasSubstr("s3cret")));
}
