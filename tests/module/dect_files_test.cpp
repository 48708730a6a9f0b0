/*
 * Lists, copies and erases the files under dect:, the firmware image that is written and the call
 * history that is read. The tests check what is refused, when an update starts, and that failures
 * leave no temporary files. Some need no daemon, while the history is listed and exported only
 * with one that has started.
 */
#include "module/scripted_test.h"
#include "support/maintenance_test.h"

#include <csignal>

#include <sys/resource.h>

using testing::HasSubstr;
using testing::IsEmpty;
using testing::SizeIs;

class DectFiles : public MaintenanceTest<ScriptedTest> {};

TEST_F(DectFiles, AreListedOnlyWhileTheyCanBeUsed)
{
    EXPECT_EQ(Run("ls dect:"), "");
    LaunchDaemon();
    Settle();
    EXPECT_EQ(Run("ls dect:"), "dect-firmware 0\n");
    // Until this report the daemon runs but offers no call history; the firmware entry is there
    // from launch.
    ReportStarted();
    EXPECT_EQ(Run("ls dect:"), "dect-firmware 0\ncall-history.csv 0\n");
    EXPECT_EQ(Run("ls dect:other"), "");
}

TEST_F(DectFiles, RefuseWhatTheyAreNotFor)
{
    struct {
        char const* command;
        char const* message;
    } const cases[] = {
        {"erase dect:dect-firmware", "\"dect-firmware\" can not be erased [0x803B0136]"},
        {"erase dect:call-history.csv", "\"call-history.csv\" can not be erased [0x803B0136]"},
        {"erase dect:x", "no such file: \"x\" [0x803B012C]"},
        {"copy flash:file dect:call-history.csv", "is read-only"},
        {"copy flash:file dect:x", "no such file"},
    };
    Root().Write("/flash/file", "text");
    for (auto const& [command, message] : cases) {
        EXPECT_THAT(Run(command), HasSubstr(message)) << command;
    }

    // Both copies go through a cache file in /tmp, so this comes after the table, whose commands
    // are tested with the directory in place.
    std::filesystem::remove_all(Root().Path("/tmp"));
    EXPECT_THAT(Upload("image"), HasSubstr("unable to create a DECT firmware file cache: No such "
                                           "file or directory [0xCFFD0078]"));
    EXPECT_THAT(Run("copy dect:call-history.csv flash:"),
                HasSubstr("unable to create a DECT call history file cache: No such file or "
                          "directory [0xCFFD00A6]"));
}

TEST_F(DectFiles, OnlyAWrittenImageOfAFitSizeStartsAnUpdate)
{
    Configure({"sim usb add dect", "copy dect:dect-firmware flash:"});
    // These sizes lie just outside the range at both ends; IMAGE_SIZE_MAX itself is accepted
    // below.
    for (size_t const size : {size_t{0}, IMAGE_SIZE_MAX + 1}) {
        EXPECT_THAT(Upload(std::string(size, 'x')), HasSubstr("error: Orlo::Fs: ")) << size;
    }
    EXPECT_THAT(TemporaryFiles(), IsEmpty());

    EXPECT_EQ(Upload(std::string(IMAGE_SIZE_MAX, 'x')), "");
    EXPECT_THAT(Upload("second"),
                testing::AllOf(HasSubstr("firmware update in progress"), HasSubstr("error: ")));
    EXPECT_THAT(TemporaryFiles(), SizeIs(1));
}

TEST_F(DectFiles, AnImageThatDoesNotFitOnTheDiskIsNotFlashed)
{
    // Written before the limit is set, since 100000 bytes would not fit under 50000 either.
    Root().Write("/flash/image", std::string(100000, 'x'));

    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit const tight{50000, before.rlim_max};
    auto const handler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    std::string const answer = Run("copy flash:image dect:dect-firmware");
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, handler);

    EXPECT_THAT(answer, HasSubstr("firmware image is incomplete"));
    EXPECT_THAT(TemporaryFiles(), IsEmpty());
}

TEST_F(DectFiles, AFailedExportLeavesNothingAndFreesTheFile)
{
    StartDaemon();
    daemon_.StopListening();
    // The second attempt must meet the same error, which shows that the first did not leave the
    // file in use.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_THAT(Run("copy dect:call-history.csv flash:"),
                    HasSubstr("unable to export a DECT call history [0xCFFD00B3]"));
    }
    daemon_.ResumeListening();
    EXPECT_THAT(TemporaryFiles(), IsEmpty());
    EXPECT_FALSE(Root().Exists("/flash/call-history.csv"));
}
