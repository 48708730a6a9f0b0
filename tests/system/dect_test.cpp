#include "system/system_test.h"

using testing::HasSubstr;
using testing::Not;

namespace {

// The user's adapter, with a handset that was registered by the button and has a name.
class Dect : public SystemTest {
protected:
    void SetUp() override
    {
        Configure({"orlo sip 1", "login alice", "service orlo"});
        // The line's settings are applied before the adapter appears, so that the wait for
        // readiness below concerns the daemon with both.
        Advance(APPLY_DELAY);
        Configure({"sim usb add dect"});
        ASSERT_TRUE(WaitUntilReady());

        // The button opens registration first; the simulated handset then registers under the ipui
        // that the later commands use.
        Configure({"sim button DectHandsetRegistrationToggle", "orlo rpc \"sim register 0A1B\""});
        ASSERT_TRUE(WaitUntilShown("show orlo handsets", "<ipui>0A1B</ipui>"));
        Configure({"orlo dect handset 0A1B name Kitchen"});
    }

    void ExpectTheHandsetRings()
    {
        ASSERT_TRUE(WaitUntilReady());
        // The closing bracket ends the number, so that a mask such as 12 does not match.
        ASSERT_TRUE(WaitUntilShown("show orlo status", "line0 in mask: 1<"));
        // After adapters swapped in a race, the name reaches the daemon, though not always by the
        // time the masks do.
        EXPECT_TRUE(WaitUntilShown("show orlo status full", "hs1 name: Kitchen"));
        EXPECT_THAT(Run("show orlo status full"), HasSubstr("refused commands: 0"));
    }

    void Unplug()
    {
        Configure({"sim usb remove"});
        // Waiting here keeps a later readiness check from being met by the daemon that is about to
        // go.
        ASSERT_TRUE(Eventually([this] { return !IsDaemonReady(); }));
    }
};

TEST_F(Dect, AHandsetIsPagedMakesACallAndSurvivesTheHost)
{
    ExpectTheHandsetRings();
    Configure({"orlo dect base handset-paging 0A1B"});
    EXPECT_TRUE(WaitUntilShown("show orlo info", "<paging>0A1B</paging>"));
    Configure({"sim button DectHandsetPagingToggle"});
    // With the two closing tags side by side nothing follows the codecs, so the paging entry is
    // gone.
    EXPECT_TRUE(WaitUntilShown("show orlo info", "</supported_codecs></info>"));

    Configure({"orlo rpc \"sim active out 555\""});
    EXPECT_THAT(Run("show orlo active-calls"), HasSubstr("<number>555</number>"));
    Configure({"orlo rpc \"sim call out 555 30\""});
    EXPECT_TRUE(WaitUntilShown("show orlo report", "\"total_outgoing_calls\": 1,"));
    EXPECT_THAT(Run("show orlo report"), HasSubstr("\"total_external_duration\": 30,"));

    Configure({"save"});
    // Taken after the save and compared at the very end, so it also shows that plugging in and
    // registering again changes no setting.
    std::string const saved = Run("show running-config");
    Restart();
    EXPECT_EQ(StartMessages(), "");
    Advance(APPLY_DELAY);
    Configure({"sim usb add dect"});
    ExpectTheHandsetRings();
    EXPECT_EQ(Run("show running-config"), saved);
}

TEST_F(Dect, AHandsetSurvivesACrashASecondAdapterAndAnUnplug)
{
    Configure({"orlo rpc \"sim crash\""});
    ASSERT_TRUE(WaitUntilShown("show orlo report", "\"fails_restarts\": 1,"));
    // Asked before the clock moves on by the second after which the daemon is expected back, so
    // the name must outlast the crash itself.
    EXPECT_THAT(Run("show orlo handsets"), HasSubstr("<name>Kitchen</name>"));
    Advance(1s);
    ExpectTheHandsetRings();

    // The second adapter is turned down with a log line, and taking it away again must leave the
    // first one working.
    Configure({"sim usb add BR-5211", "sim usb remove"});
    EXPECT_THAT(Log(), HasSubstr("multiple DECT dongles not supported"));
    ExpectTheHandsetRings();

    Unplug();
    Advance(5s);
    EXPECT_THAT(Run("show orlo status"), HasSubstr("DECT dongle is not plugged"));
    EXPECT_THAT(Run("show orlo handsets"), HasSubstr("<status>offline</status>"));
    Configure({"sim usb add dect"});
    ExpectTheHandsetRings();
    EXPECT_THAT(Run("show orlo handsets"), HasSubstr("<status>registered</status>"));
}

TEST_F(Dect, AHandsetSurvivesAdaptersThatAreSwappedWhileTheDaemonStarts)
{
    Clock().Release(); // which delays and time-outs it takes depends on how the races end
    for (int swap = 0; swap < 10; ++swap) {
        // Each round ends with the DECT adapter plugged in, so whichever start wins, the handset
        // has a base to return to.
        Configure({"sim usb remove", "sim usb add BR-5211", "sim usb remove", "sim usb add dect"});
    }
    ExpectTheHandsetRings();
}

TEST_F(Dect, AHandsetThatWasDeletedWhileTheServiceWasOffIsUnregisteredLater)
{
    // The handset is deleted while no service runs to carry it out, so the removal has to wait for
    // the service to return. The log and the status know the handset by its number, 1 and hs1, the
    // configuration by its ipui.
    Configure({"no service orlo", "no orlo dect handset 0A1B", "service orlo"});
    ASSERT_TRUE(WaitForLog("handset id \"1\" removed"));
    EXPECT_THAT(Run("show orlo status"), Not(HasSubstr("hs1")));
    EXPECT_THAT(Run("show running-config"), Not(HasSubstr("0A1B")));
}

} // namespace
