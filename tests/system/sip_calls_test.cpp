/*
 * Checks that the settings of two SIP lines reach the daemon and stay with their line while its
 * number there changes. Lines a and b are set up before the service starts, then changed while it
 * runs. One set of expectations is checked three times: after that change, after a crash of the
 * daemon, and after b has moved in front of a.
 */
#include "system/system_test.h"

using testing::HasSubstr;

class SipCalls : public SystemTest {
protected:
    [[nodiscard]] bool WaitUntilDaemonHas(std::string const& detail)
    {
        return WaitUntilShown("show orlo status", "<details>" + detail + "</details>");
    }
};

TEST_F(SipCalls, LiveSettingsFollowTheirLineThroughAReorderingAndACrash)
{
    Configure({"schedule night", "orlo sip a", "orlo sip b", "forward 300"});
    Advance(APPLY_DELAY);
    Configure({"service orlo", "sim usb add BR-5211"});
    ASSERT_TRUE(WaitUntilDaemonHas("line1 forward: 300"));

    Configure({"forward-schedule night", "digit-map 2x.", "substitute (8>7)x.", "outgoing-mask 2",
               "orlo sip a outgoing-mask 1"});
    // The unclosed group must be refused without loss: expectLines still looks for the earlier
    // map, 2x.
    EXPECT_THAT(Run("digit-map (2"), HasSubstr("Rule digit map is invalid"));
    EXPECT_FALSE(Applies());

    auto const expectLines = [this](std::string const& a, std::string const& b) {
        for (std::string const& detail : {b + " name: b", b + " out mask: B", b + " digit map: 2x.",
                                          b + " substitute: (8&gt;7)x.", b + " forward: -",
                                          a + " out mask: A", a + " digit map: -"}) {
            ASSERT_TRUE(WaitUntilDaemonHas(detail)) << detail;
        }
        EXPECT_THAT(Run("show orlo try-dial 2 200"), HasSubstr("<line_id>b</line_id>"));
        EXPECT_EQ(Run("show orlo try-dial 2 100"), "");
        EXPECT_THAT(Compact(Run("show orlo try-dial-ext 100")),
                    HasSubstr("<name>phone 1</name><line><id>a</id><name>a</name>"));
    };
    expectLines("line0", "line1");

    // The daemon comes back with a file that has none of it.
    Configure({"orlo rpc \"sim crash\""});
    ASSERT_TRUE(Eventually([this] { return !IsDaemonReady(); }));
    Advance(1000ms);
    expectLines("line0", "line1");

    // The command context is still line b, which thereby moves from line1 to line0; the arguments
    // of expectLines swap with it.
    Configure({"priority 1"});
    ASSERT_TRUE(Applies());
    expectLines("line1", "line0");
    Configure({"sim schedule night start"});
    EXPECT_TRUE(WaitUntilDaemonHas("line0 forward: 300"));
    EXPECT_TRUE(WaitUntilDaemonHas("line1 forward: -"));
}
