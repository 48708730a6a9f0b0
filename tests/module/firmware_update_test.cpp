/*
 * Follows a firmware update from the daemon's complaint to the end of the flashing run. Complain()
 * sends the fatal message that makes the module fetch an image from the test's cloud, while
 * Upload() hands one over directly. Tests then step a controlled clock through the delay and the
 * settling time that come before the run, in that order. The scripted daemon plays the flashing
 * process and hangs unless told otherwise, so a test that needs the run to finish ends it with
 * EndRun().
 */
#include "host/process/process.h"
#include "module/scripted_test.h"
#include "support/maintenance_test.h"

#include <functional>

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

class FirmwareUpdate : public MaintenanceTest<ScriptedTest> {
protected:
    static constexpr char const* DOWNLOAD = "/var/run/orlo-cloud.fwu";
    static constexpr char const* NOT_FOUND = "QOVI request failed (404) [0x89E70085]";

    // A hanging run leaves a test time to inspect its command line and files before ending it.
    FirmwareUpdate() { daemon_.SetExitStatus(Kind::UPDATE, ScriptedDaemon::HANG); }

    void Complain(ScriptedDaemon::Fields fields = {{"dongle", "dect"}, {"required", "0512"}})
    {
        // The caller's fields name the adapter and the version it needs; these fixed ones make the
        // message a fatal version mismatch that reports 0400 as found.
        fields.insert(fields.end(), {{"severity", "fatal"},
                                     {"system", "init"},
                                     {"description", "wrong_dongle_fw_version"},
                                     {"found", "0400"}});
        Send("error", fields);
    }

    // A run whose download ends with that message. Says whether it is tried again at once.
    bool RetriesAfter(std::string const& message = NOT_FOUND)
    {
        // An earlier attempt may have logged the same text. Waiting for one occurrence more than
        // were seen before the complaint ties the wait to this run.
        size_t const seen = CountOf(Log(), message);
        Complain();
        EXPECT_TRUE(Elapse(DECT_DELAY) && WaitForLog(message, seen + 1) && WaitForEndOfUpdate())
            << message;
        return Applies();
    }
};

TEST_F(FirmwareUpdate, FlashesADectAdapterWithTheImageFromTheCloud)
{
    // This is the largest size that is accepted; OnlyAWholeImageIsFlashed refuses one byte more.
    std::string const image(IMAGE_SIZE_MAX, 'x');
    cloud_.Serve(DECT_IMAGE, {.body = image});
    Configure({"sim key DEBUG 1"});
    StartDaemon();

    Complain();
    // The repeated complaint arrives while the first is being handled, which gives the "in
    // progress" error checked below.
    Complain();
    EXPECT_THAT(Log(), HasSubstr("Dongle (dect) firmware not compatible, current version 0400, "
                                 "required 0512, updating from the cloud"));
    EXPECT_THAT(Log(), HasSubstr("firmware update in progress [0xCFFD014C]"));
    // The component is gone from the listing while the update is under way, and the end of the
    // test finds it back.
    EXPECT_THAT(Run("ls dect:"), Not(HasSubstr("dect-firmware")));

    // The daemon is not asked to exit; the supervisor's signal ends it.
    ASSERT_TRUE(Elapse(DECT_DELAY) && Elapse(2s) && Elapse(SETTLING_TIME));
    ASSERT_TRUE(daemon_.WaitForRun(Kind::UPDATE));
    EXPECT_THAT(daemon_.TakeCommands(), IsEmpty());
    EXPECT_THAT(
        daemon_.Runs(Kind::UPDATE),
        ElementsAre(ElementsAre("--config", "/var/run/orlo-updater.conf", "--notify",
                                "/var/run/orlo-notify.fb", "--update", DOWNLOAD, "--force")));
    EXPECT_TRUE(Root().Read(DOWNLOAD) == image);
    EXPECT_EQ(Root().Read("/var/run/orlo-updater.conf"),
              "app.skip_syslog=0\nsip.auto_init=0\ndect.pincode=5286\napp.backtrace=2\n"
              "app.loglevel=4\ndb.locale=en_US.utf8\nfxs.country=RU\n");

    Send("event", {{"system", "fwu"}, {"status", "stopped"}});
    EXPECT_THAT(Log(), HasSubstr("firmware update stopped"));
    // Exit status 0 makes the update a success: the adapter is running again and no further
    // attempt is pending.
    ASSERT_TRUE(daemon_.EndRun(Kind::UPDATE, 0));
    EXPECT_TRUE(WaitFor(DectState::RUNNING));
    EXPECT_FALSE(Applies());
    EXPECT_THAT(Run("ls dect:"), HasSubstr("dect-firmware 0"));
    EXPECT_THAT(TemporaryFiles(), IsEmpty());
}

TEST_F(FirmwareUpdate, FlashesAnFxsAdapterThroughItsSerialPortAtOnce)
{
    // The path is built from the model and the version it requires: required_br5211 "2_a-1.0"
    // leads to br5211-2_a-1.0.bin.
    cloud_.Serve("/download/BR-5211/br5211-2_a-1.0.bin", {.body = "image", .unannounced = true});
    Configure({"sim usb add BR-5211 boot"});

    // Versions for two models are named, and the one for the plugged BR-5211 is taken; the "1" for
    // the BR-5210 has no effect.
    Complain({{"dongle", "fxs"}, {"required_br5210", "1"}, {"required_br5211", "2_a-1.0"}});
    Complain({{"dongle", "fxs"}, {"required_br5211", "3"}});
    EXPECT_THAT(Log(), HasSubstr("Dongle (fxs) firmware not compatible, required 2_a-1.0, "
                                 "updating from the cloud"));
    EXPECT_THAT(Log(), HasSubstr("firmware update in progress [0xCFFD0174]"));
    // Unlike the DECT case, no settling time has to pass after the delay before the run starts.
    ASSERT_TRUE(Elapse(FXS_DELAY));
    EXPECT_THAT(daemon_.WaitForRun(Kind::UPDATE),
                testing::Optional(ElementsAre("--config", "/var/run/orlo-updater.conf", "--notify",
                                              "/var/run/orlo-notify.fb", "--update", DOWNLOAD,
                                              "--force", "--device", "/dev/ttyACM0")));
}

TEST_F(FirmwareUpdate, AComplaintThatNamesNoImageStartsNothing)
{
    // The first row gives versions for the BR-5210 and the HB-5211 while a BR-5211 is plugged in,
    // so the version for that model is empty. The later rows fail on the version's form: empty, a
    // double dot, a question mark or a slash.
    struct {
        ScriptedDaemon::Fields fields;
        char const* message;
    } const cases[] = {
        {{{"dongle", "fxs"}, {"required_br5210", "1"}, {"required_hb5211", "3"}},
         "Firmware not compatible for FXS dongle, dongle reported: fxs, current version reported: "
         "0400, required version for BR-5210: 1, required version for BR-5211: , required version "
         "for HB-5211: 3"},
        {{{"dongle", "isdn"}},
         "Firmware not compatible for unknown dongle type, dongle reported: isdn, current version "
         "reported: 0400"},
        {{{"dongle", "dect"}}, "invalid required firmware version: \"\""},
        {{{"dongle", "dect"}, {"required", "1..2"}}, "invalid required firmware version: \"1..2\""},
        {{{"dongle", "dect"}, {"required", "1?a"}}, "invalid required firmware version: \"1?a\""},
        {{{"dongle", "fxs"}, {"required_br5211", "a/b"}},
         "invalid required firmware version: \"a/b\""},
    };
    Configure({"sim usb add BR-5211 boot"});
    for (auto const& [fields, message] : cases) {
        Complain(fields);
        EXPECT_THAT(Log(), HasSubstr(message));
    }
    // An accepted upload returns an empty string. One is accepted here, which shows that none of
    // the complaints above left an update running.
    EXPECT_EQ(Upload("image"), "") << "an update is in progress";

    // Nor does one that comes while an update runs; none of them is a fault of the module.
    Complain();
    EXPECT_THAT(Log(), HasSubstr("firmware update in progress [0xCFFD014C]"));
    EXPECT_THAT(Log(), Not(HasSubstr("failed to handle a message")));
}

TEST_F(FirmwareUpdate, OnlyAWholeImageIsFlashed)
{
    std::string const tooLarge(IMAGE_SIZE_MAX + 1, 'x');
    constexpr char const* BROKEN = "failed to download FWU file [0xCFFD0084]";
    // The sizes aim at separate checks. 2097153 is one byte above the limit and is sent
    // unannounced, so it must be noticed while reading. 4294967297 would shrink to 1 in 32 bits
    // and then match the one-byte body. "half" delivers 4 of 8 announced bytes.
    struct {
        HttpServer::Reply reply;
        char const* message;
    } const cases[] = {
        {{.status = 503}, "QOVI request failed (503) [0x89E70085]"},
        {{.body = tooLarge, .unannounced = true},
         "firmware image is too large, 2097153 Bytes exceeds maximum 2097152 Bytes [0x89E70086]"},
        {{.body = "x", .announced = (uint64_t{1} << 32) + 1}, "too large, 4294967297 Bytes"},
        {{.body = "half", .announced = 8}, BROKEN},
        {{.body = ""}, BROKEN},
    };
    for (auto const& [reply, message] : cases) {
        cloud_.Serve(DECT_IMAGE, reply);
        EXPECT_TRUE(RetriesAfter(message)) << message;
        EXPECT_THAT(TemporaryFiles(), IsEmpty()) << message;
        // Changing the WAN wipes the count of failures. Without it the third row would be the
        // third failure in a row and would not be retried at once.
        Configure({"sim wan ISP 192.0.2.1"});
    }
    EXPECT_THAT(daemon_.Runs(Kind::UPDATE), IsEmpty());
}

TEST_F(FirmwareUpdate, ARunThatCannotBePreparedIsRetriedToo)
{
    cloud_.Serve(DECT_IMAGE, {.body = "image"});
    // A directory in the place of the file makes writing the image fail.
    std::filesystem::create_directory(Root().Path(DOWNLOAD));
    EXPECT_TRUE(RetriesAfter("failed to close FWU file [0xCFFD008D]"));

    std::filesystem::remove(Root().Path("/var/run/orlo-updater.conf"));
    std::filesystem::create_directory(Root().Path("/var/run/orlo-updater.conf"));
    EXPECT_TRUE(RetriesAfter("[0xCFFD0202]"));
}

TEST_F(FirmwareUpdate, ARunThatCannotStartIsNoSuccess)
{
    // With no program at this path the process cannot start, which is reported as exit code -1 and
    // must not count as a success.
    ASSERT_TRUE(Io::SetProgramPath("orlo", Root().Path("/missing")));
    EXPECT_EQ(Upload("image"), "");
    ASSERT_TRUE(Elapse(DECT_DELAY) && Elapse(SETTLING_TIME) && WaitForEndOfUpdate());
    EXPECT_THAT(Log(), HasSubstr("FWU process exited (code: -1) [0xCFFD00D4]"));
    EXPECT_THAT(TemporaryFiles(), IsEmpty());
    EXPECT_TRUE(Applies());
}

TEST_F(FirmwareUpdate, TheThirdFailureInARowBacksOff)
{
    // Three events wipe the count of failures: a change of the WAN, a daemon that starts up, and
    // an update that succeeds.
    std::function<void()> const freshStarts[] = {
        [this] { Configure({"sim wan down"}); },
        [this] { ReportStarted(); },
        [this] {
            EXPECT_EQ(Upload("image"), "");
            EXPECT_TRUE(Elapse(DECT_DELAY) && Elapse(SETTLING_TIME) &&
                        daemon_.EndRun(Kind::UPDATE, 0) && WaitForEndOfUpdate());
        },
    };
    // Failures one and two are retried at once, three and four are not. The next round expects the
    // same again, so it also proves that the fresh start worked.
    for (auto const& startAfresh : freshStarts) {
        EXPECT_TRUE(RetriesAfter());
        EXPECT_TRUE(RetriesAfter());
        EXPECT_FALSE(RetriesAfter());
        EXPECT_FALSE(RetriesAfter());
        startAfresh();
    }

    // A run without a connection neither counts nor wipes the count.
    EXPECT_TRUE(RetriesAfter());
    Configure({"sim internet down"});
    EXPECT_FALSE(RetriesAfter("no internet connection [0x89E70084]"));
    Configure({"sim internet up"});
    // The failure before the outage was the first, so this one is the second and is still retried
    // at once; the next is the third.
    EXPECT_TRUE(RetriesAfter());
    EXPECT_FALSE(RetriesAfter());
}

TEST_F(FirmwareUpdate, UnloadingEndsItAtEveryStage)
{
    // The stages are: waiting for the delay, waiting for the settling time, flashing, and
    // downloading.
    std::function<bool()> const stages[] = {
        [this] { return Upload("image").empty(); },
        [this] {
            // Waiting for the sleeper makes sure that the module has entered the settling time
            // before it is unloaded.
            return Upload("image").empty() && Elapse(DECT_DELAY) &&
                   Clock().WaitForSleeper(SETTLING_TIME);
        },
        [this] {
            return Upload("image").empty() && Elapse(DECT_DELAY) && Elapse(SETTLING_TIME) &&
                   daemon_.WaitForRun(Kind::UPDATE);
        },
        [this] {
            // Four of eight announced bytes arrive and the connection then hangs, so the file
            // exists while the download is unfinished.
            cloud_.Serve(DECT_IMAGE, {.body = "half", .announced = 8, .hangs = true});
            Complain();
            return Elapse(DECT_DELAY) && Eventually([this] { return Root().Exists(DOWNLOAD); });
        },
    };
    for (auto const& reach : stages) {
        ASSERT_TRUE(reach());
        Restart();
        EXPECT_THAT(TemporaryFiles(), IsEmpty());
    }
    EXPECT_THAT(Log(), HasSubstr("FWU process interrupted [0xCFFD00C0]"));
    // Just one of the four stages gets as far as a run.
    EXPECT_EQ(daemon_.Runs(Kind::UPDATE).size(), 1U);
}
