/*
 * Checks the configuration text that the manager writes for its daemon: defaults, values that
 * follow from commands, the order of the sections, and what is left after a failed write. A test
 * configures the router, waits for the apply where one is due, and compares what DaemonConfig()
 * returns. The last test lowers the file size limit of the whole process and has to raise it again
 * before the next apply can succeed.
 */
#include "module/scripted_test.h"
#include "product.h"

#include <csignal>

#include <sys/resource.h>

using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

namespace {

class DaemonFile : public ScriptedTest {
protected:
    // Compared as a prefix, so the order of these lines counts. The closing newline lets appended
    // text begin its own line.
    std::string const head_ = "app.os_version=zyks " + Text(Product::VERSION) + R"(
app.hw_version=BR-1800
app.skip_syslog=0
app.input_socket=/var/run/orlo-input.socket
app.server_socket=/var/run/orlo-server.socket
sip.auto_init=0
app.hash_selects_line=1
)";
};

TEST_F(DaemonFile, BeginsWithTheManagersDefaults)
{
    EXPECT_THAT(DaemonConfig(), StartsWith(head_ + R"(app.backtrace=0
app.loglevel=2
dect.pincode=)" + Text(Product::DEFAULT_BASE_PIN) +
                                           R"(
dect.early_encryption=0
dect.encryption=1
dect.repeater=0
app.postdial.key=***
app.postdial.pre_timer=4000
app.postdial.mid_timer=250
app.postdial.post_timer=250
db.pb_max=500
db.pb_match=7
db.pb_surname_first=0
db.locale=en_US.UTF-8
dect.pb_editable=0
phone.parallel.enabled=1
phone.parallel.toggle=R
phone.parallel.hold_resume=R
phone.parallel.accept=R
phone.parallel.reject=#
phone.parallel.release_pas=R0
phone.parallel.release_act=R1
phone.parallel.transfer=*
phone.parallel.outg_int=*
phone.parallel.outg_ext=R
phone.parallel.intercept=R
phone.parallel.replace=R
sip.user_agent=)"));

    Configure({"sim usb add BR-5211"});
    EXPECT_THAT(DaemonConfig(), StartsWith(head_ + "sip.dtmf_feedback=0\napp.backtrace=0\n"));
}

TEST_F(DaemonFile, HasEverySettingOfTheManagerInItsPlace)
{
    Configure({"orlo simulate-device-event",
               "sim key DEBUG 1",
               "orlo dect base",
               "pin 1234",
               "handset-poll-interval 7000",
               "early-encryption",
               "no encryption",
               "repeater",
               "orlo phone",
               "offhook-timer 1100",
               "dial-digit-timer 1200",
               "postdial key 12#",
               "postdial pre-timer 301",
               "postdial mid-timer 302",
               "postdial post-timer 303",
               "phonebook length 40",
               "phonebook match-length 5",
               "phonebook last-name-first",
               "phonebook handset-edit",
               "parallel disable",
               "parallel toggle R2",
               "no parallel hold-resume"});
    ASSERT_TRUE(Applies());
    // A cleared key keeps its line with an empty value, as hold_resume shows; accept was not
    // touched and still has R.
    EXPECT_THAT(DaemonConfig(), StartsWith(head_ + R"(app.ext_to_int=0
sip.dtmf_feedback=1
app.backtrace=2
app.loglevel=4
sip.loglevel=4
dect.pincode=1234
app.poll_interval=7000
phone.offhook_timer=1100
phone.dial_digit_timer=1200
dect.early_encryption=1
dect.encryption=0
dect.repeater=1
app.postdial.key=12#
app.postdial.pre_timer=301
app.postdial.mid_timer=302
app.postdial.post_timer=303
db.pb_max=40
db.pb_match=5
db.pb_surname_first=1
db.locale=en_US.UTF-8
dect.pb_editable=1
phone.parallel.enabled=0
phone.parallel.toggle=R2
phone.parallel.hold_resume=
phone.parallel.accept=R
)"));
}

TEST_F(DaemonFile, SectionsFollowEachOtherAndExtraLinesComeLast)
{
    StartDaemon();
    // The index in the file is the handset id less one: id 6 gives dect.hss[5] and id 2 gives
    // dect.hss[1]. C3 is configured but never reported, and gets no lines.
    ReportHandset("A1", 6);
    ReportHandset("B2", 2);
    Configure({"orlo dect handset A1 profile panasonic-gap",
               "orlo dect handset B2 profile gigaset-gap", "orlo dect handset C3",
               "profile gigaset-gap", "orlo add-to-config \"z=1 2\"", "orlo add-to-config a=3",
               "orlo sip 1"});
    ASSERT_TRUE(Applies());

    std::string const file = DaemonConfig();
    size_t at = 0;
    for (char const* const key : {"\nphone.parallel.replace=", "\nsip.udp_port=", "\nsip.lines[0].",
                                  "\ndb.history_max=", "\nfxs.", "\nphone.cadences[0]."}) {
        // For a missing key find() returns npos, which is greater than any position and would pass
        // the comparison, so presence is checked first.
        EXPECT_THAT(file, HasSubstr(key));
        EXPECT_GT(file.find(key), at) << key;
        at = file.find(key);
    }
    // Runs from the end of the intercom cadence line to the end of the file, so a stray line
    // anywhere after it fails the test.
    EXPECT_EQ(file.substr(file.find('\n', file.find("phone.intercom_cadence="))), R"(
dect.hss[5].max_calls=2
dect.hss[5].clip_12_chars_hack=1
dect.hss[5].no_ringtone_0_hack=1
dect.hss[5].clip_on_alert_hack=1
dect.hss[5].busy_for_cong_hack=1
dect.hss[5].hs_poll=0
dect.hss[1].max_calls=2
dect.hss[1].clip_12_chars_hack=1
dect.hss[1].cong_for_offh_hack=1
dect.hss[1].cnip_in_clip=1
dect.hss[1].hs_poll=0
z=1 2
a=3
)");
    EXPECT_THAT(Run("show running-config"), Not(HasSubstr("add-to-config")));

    Configure({"no orlo add-to-config"});
    ASSERT_TRUE(Applies());
    EXPECT_THAT(DaemonConfig(), Not(EndsWith("a=3\n")));
    Configure({"no orlo add-to-config"});
    EXPECT_FALSE(Applies());
}

TEST_F(DaemonFile, FailedWriteKeepsTheOldFileAndTheNextChangeMendsIt)
{
    StartDaemon();
    std::string const before = DaemonConfig();
    Configure({"orlo sip 1", "login alice"});

    // As if the disk were full.
    rlimit unlimited{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    // The new text is longer than the old one, so a limit of the old size stops the write before
    // its end. The hard limit is kept, since an unprivileged process could not raise it again.
    rlimit const tight = {before.size(), unlimited.rlim_max};
    // By default SIGXFSZ ends the process; when it is ignored, the write returns an error instead.
    auto const handler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    Advance(APPLY_DELAY);
    setrlimit(RLIMIT_FSIZE, &unlimited);
    signal(SIGXFSZ, handler);

    EXPECT_EQ(DaemonConfig(), before);
    EXPECT_THAT(Log(), HasSubstr("0xCFFD114A"));
    EXPECT_THAT(Run("show orlo status"), HasSubstr("DECT service is not configured"));

    // The login from the failed apply is still configured, so changing another setting is enough
    // to get both written.
    Configure({"domain example.org"});
    ASSERT_TRUE(Applies());
    EXPECT_THAT(DaemonConfig(), HasSubstr("\nsip.lines[0].login=alice\n"));
    EXPECT_TRUE(daemon_.WaitForRun(Kind::SUPERVISED, 2));
}

} // namespace
