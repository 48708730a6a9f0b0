/*
 * Runs firmware updates from the daemon's complaint to the flashed adapter, against a test server
 * that stands for the cloud. A test plugs in an adapter with Start, makes its firmware old with
 * AgeFirmware, and takes each update through BeginRun, which waits for the download request and
 * then lets the delay before the run pass. After that it expects either a failure or a daemon that
 * is ready with the required version. The helpers must be called in this order, as each waits for
 * what the one before has set off.
 */
#include "support/maintenance_test.h"
#include "system/system_test.h"

#include <algorithm>

using testing::HasSubstr;
using testing::IsEmpty;

class Maintenance : public MaintenanceTest<SystemTest> {
protected:
    static constexpr char const* RIGHT_IMAGE = "orlo-firmware dect 0512\n";

    void Start(std::string const& model)
    {
        Configure({"sim usb add " + model, "service orlo"}); // no daemon from before the plug
        ASSERT_TRUE(WaitUntilReady());
    }

    // The daemon ends, and finds the old firmware when it is restarted.
    void AgeFirmware()
    {
        Configure({"orlo rpc \"sim firmware 0.1\""});
        ASSERT_TRUE(Elapse(1s));
    }

    // Up to the start of the run that the next complaint brings about.
    void BeginRun(Time::Span delay = DECT_DELAY)
    {
        // The log keeps the lines of earlier runs, so the nth call waits for the nth such line;
        // the first for one, the second for two.
        ASSERT_TRUE(WaitForLog("downloading", ++runs_));
        ASSERT_TRUE(Eventually([] { return State() != DectState::RUNNING; }));
        // The clock is moved directly, because Advance would also wait for the host to settle,
        // which work that waits for the clock can hold up.
        Clock().Advance(delay);
    }

    void ExpectFailure(std::string const& message, size_t times = 1)
    {
        // As the log is never emptied here, a message that has occurred before needs a higher
        // count to be waited for.
        ASSERT_TRUE(WaitForLog(message, times)) << Log();
        ASSERT_TRUE(WaitForEndOfUpdate());
        EXPECT_THAT(TemporaryFiles(), IsEmpty());
    }

    void ExpectReadyWith(std::string const& version)
    {
        ASSERT_TRUE(WaitUntilReady()) << Log();
        EXPECT_THAT(Run("show orlo info"), HasSubstr("<tel_fw_version>" + version + "<"));
        EXPECT_THAT(TemporaryFiles(), IsEmpty());
    }

    void ExpectNextDectRunToSucceed()
    {
        // The image has to be on the server before the run begins, or the download would meet
        // whatever was served last.
        cloud_.Serve(DECT_IMAGE, {.body = RIGHT_IMAGE});
        BeginRun();
        ASSERT_TRUE(Elapse(SETTLING_TIME));
        ExpectReadyWith("0512");
    }

    // The adapter may come up before the update has ended, and then an apply starts the daemon.
    void ExpectNextFxsRunToSucceed(std::string const& version)
    {
        // Counted before the run starts: with one such line from an earlier model, the wait below
        // is for the second.
        size_t const flashed = CountOf(Log(), "firmware update stopped");
        BeginRun(FXS_DELAY);
        ASSERT_TRUE(WaitForLog("firmware update stopped", flashed + 1) && WaitForEndOfUpdate())
            << Log();
        Advance(APPLY_DELAY);
        ExpectReadyWith(version);
    }

private:
    // Counts on through a whole test, also across changes of adapter.
    size_t runs_ = 0;
};

TEST_F(Maintenance, ADectAdapterGetsTheFirmwareThatTheDaemonAsksFor)
{
    Start("dect");
    AgeFirmware();
    ExpectNextDectRunToSucceed();
    EXPECT_FALSE(Applies());
}

TEST_F(Maintenance, EveryFxsModelGetsItsOwnFirmware)
{
    struct {
        std::string model, version, path;
    } const cases[] = {
        {"BR-5210", "1.4.0", "/download/BR-5210/EFM32HG310_1.4.0.bin"},
        {"BR-5211", "2.1.0", "/download/BR-5211/br5211-2.1.0.bin"},
        {"HB-5211", "2.1.0", "/download/HB-5211/hb5211-2.1.0.bin"},
    };
    for (auto const& [model, version, path] : cases) {
        cloud_.Serve(path, {.body = "orlo-firmware " + model + " " + version + "\n"});
        Start(model);
        AgeFirmware();
        // A fatal failure inside a helper only leaves the helper, so this macro is what ends the
        // test.
        ASSERT_NO_FATAL_FAILURE(ExpectNextFxsRunToSucceed(version)) << model;
        // Service and adapter both go, so the next model starts without a daemon that knows the
        // previous one.
        Configure({"no service orlo", "sim usb remove"});
    }
}

TEST_F(Maintenance, AnUploadedImageIsFlashedAndAWrongOneMendedFromTheCloud)
{
    Start("dect");
    EXPECT_EQ(Upload("orlo-firmware dect 0600\n"), "");
    // The waits run in turn, and the first that fails ends the chain and the test.
    ASSERT_TRUE(Elapse(DECT_DELAY) && Elapse(2s) && Elapse(SETTLING_TIME));
    // The uploaded 0600 is flashed although it is not the version wanted; the daemon then
    // complains, and the next run brings 0512.
    ASSERT_TRUE(WaitForLog("current version 0600, required 0512"));
    ExpectNextDectRunToSucceed();
}

TEST_F(Maintenance, AfterThreeBadDownloadsTheDaemonComesBackAMinuteLater)
{
    // The first image is one byte over the limit, 2097152 + 1 = 2097153. The second announces 1000
    // bytes but its body has 24, so it ends early. The third is not there at all.
    struct {
        HttpServer::Reply reply;
        char const* message;
    } const cases[] = {
        {{.body = std::string(IMAGE_SIZE_MAX + 1, 'x')},
         "firmware image is too large, 2097153 Bytes exceeds maximum 2097152 Bytes"},
        {{.body = RIGHT_IMAGE, .announced = 1000}, "failed to download FWU file"},
        {{.status = 404}, "QOVI request failed (404)"},
    };
    Start("dect");
    AgeFirmware();
    for (auto const& [reply, message] : cases) {
        cloud_.Serve(DECT_IMAGE, reply);
        BeginRun();
        ASSERT_NO_FATAL_FAILURE(ExpectFailure(message));
        // Brings the daemon back, whose new complaint starts the next attempt.
        Advance(APPLY_DELAY);
    }
    // The loop has already let APPLY_DELAY pass since the third failure, so this stops one
    // millisecond short of the back-off. The daemon must still be off then, and the last
    // millisecond brings it back.
    Advance(BACK_OFF - APPLY_DELAY - 1ms);
    EXPECT_EQ(State(), DectState::NOT_CONFIGURED);
    Advance(1ms);
    ExpectNextDectRunToSucceed();
}

TEST_F(Maintenance, WithoutInternetTheUpdateGoesOnWhenItReturns)
{
    Start("dect");
    Configure({"sim internet down"});
    AgeFirmware();
    BeginRun();
    ExpectFailure("no internet connection");
    // Without a connection the daemon is not started again, as it would only ask for the same
    // download.
    EXPECT_FALSE(Applies());

    Configure({"sim internet up"});
    EXPECT_THAT(Log(), HasSubstr("Internet connection established, start Orlo to continue FWU"));
    // The return of the connection schedules a start, and the daemon's complaint after it leads to
    // the next run.
    Advance(APPLY_DELAY);
    ExpectNextDectRunToSucceed();
}

TEST_F(Maintenance, AHangingFlashIsEndedAndTriedAgain)
{
    cloud_.Serve(DECT_IMAGE, {.body = RIGHT_IMAGE});
    Start("dect");
    // Sent while the daemon still runs, so that it is in place before the update is set off.
    Configure({"orlo rpc \"sim flash hang\""});
    AgeFirmware();
    BeginRun();
    // The 120 seconds pass only after the flash is logged as started, so they count against its
    // time-out and not against an earlier wait.
    ASSERT_TRUE(Elapse(SETTLING_TIME) && WaitForLog("firmware update started") && Elapse(120s));
    ExpectFailure("FWU process timed out [0xCFFD00C5]");
    Advance(APPLY_DELAY);
    ExpectNextDectRunToSucceed();
}

TEST_F(Maintenance, AFailingFlashIsTriedAgainFromTheBootloader)
{
    cloud_.Serve("/download/BR-5210/EFM32HG310_1.4.0.bin",
                 {.body = "orlo-firmware BR-5210 1.4.0\n"});
    Start("BR-5210");
    Configure({"orlo rpc \"sim flash fail\""});
    AgeFirmware();
    BeginRun(FXS_DELAY);
    ExpectFailure("FWU process exited (code: 1) [0xCFFD00D4]");
    Advance(APPLY_DELAY);
    // The server still offers the same image, so the second run differs from the first only in
    // that the flash no longer fails.
    ExpectNextFxsRunToSucceed("1.4.0");
}

TEST_F(Maintenance, CallsReachTheExportAndTheReport)
{
    Configure({"orlo sip 1", "orlo sip 1 domain example.org", "sim key NTP_CLIENT 2"});
    Advance(APPLY_DELAY);
    Start("dect");
    Configure({"orlo rpc \"sim call in 5551234 30\"", "orlo rpc \"sim call out 5550001 12\"",
               "orlo rpc \"sim call out 5550002 45\"", "copy dect:call-history.csv flash:"});
    std::string const history = Root().Read("/flash/call-history.csv");
    // The three calls and one line besides.
    EXPECT_EQ(LinesOf(history).size(), 4U);
    EXPECT_THAT(history, HasSubstr(",5551234,,30,"));
    EXPECT_THAT(TemporaryFiles(), IsEmpty());

    Configure({"sim notify dr1 \"<report delay='90s' reports='orlo'/>\""});
    // One millisecond past the 90 seconds that the notification asks for.
    Advance(90001ms);
    // A copy of its own, which keeps the iterator found below valid.
    auto const requests = cloud_.Requests();
    auto const report =
        std::ranges::find(requests, "/report/orlo.json", &HttpServer::Request::path);
    ASSERT_NE(report, requests.end());
    // The durations add up to 30 + 12 + 45 = 87, and the longest is 45. No handset was registered,
    // hence the empty list.
    for (char const* const part :
         {"\"uptime\": 90,", "\"total_external_duration\": 87,", "\"max_duration\": 45,",
          "\"total_outgoing_calls\": 2,", "\"total_incoming_calls\": 1,",
          "\"handsets\": [],\"lines\": [{\"domain\": \"example.org\"}]}"}) {
        EXPECT_THAT(Compact(report->body), HasSubstr(part));
    }
    // The clock has not moved since the report was sent, so even the uptime is the same.
    EXPECT_THAT(Run("show orlo report"), HasSubstr(report->body));
}
