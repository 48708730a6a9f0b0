#include "manager/manager.h"
#include "module/scripted_test.h"
#include "sip/sip.h"

using std::string;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::IsSupersetOf;
using testing::Not;
using testing::StartsWith;

// Shares one scripted host per test and the full lists COMMON and LINE, which serve both as input
// without a prefix and as the expected saved text. A setting added to one of them therefore has to
// be typed exactly as the running config prints it.
class SipSettings : public ScriptedTest {
protected:
    SipSettings() { Configure({"orlo sip 1"}); }

    // What follows the prefix in each line that begins with it.
    static Lines Behind(string const& prefix, string const& text)
    {
        // Keeps the order of the text, which the exact comparisons depend on. With the prefix
        // "sip.", the line "sip.lines[0].id=0" becomes "lines[0].id=0", and lines without the
        // prefix are dropped.
        Lines found;
        for (string const& line : LinesOf(text)) {
            if (line.starts_with(prefix)) {
                found.push_back(line.substr(prefix.size()));
            }
        }
        return found;
    }

    // The wait must come before the read, or the file would still hold the state from before the
    // latest commands.
    Lines Written(string const& prefix)
    {
        Advance(APPLY_DELAY);
        return Behind(prefix, DaemonConfig());
    }

    // The prefix need not end at a word: "orlo sip 1 c" turns "orlo sip 1 cadence 1" into "adence
    // 1". The options go to the show command unchanged, for example "@defaults=only".
    Lines Saved(string const& prefix, string const& options = "")
    {
        return Behind(prefix, Run("show running-config " + options));
    }

    // The ids, by position in the daemon's file.
    string Order()
    {
        // Behind leaves "0].name=2" for the first line. Without its digit this starts with
        // "].name=", seven characters long, so the id begins at position 8. This needs an index of
        // one digit, which ten lines never exceed, and lines without a configured name, since the
        // name then defaults to the id.
        string order;
        for (string const& key : Written("sip.lines[")) {
            order += key.substr(1).starts_with("].name=") ? key.substr(8) : "";
        }
        return order;
    }

    // Proves that a line is refused with the given message, leaves the running config as it was
    // and causes no apply.
    void ExpectRefused(string const& line, string const& message)
    {
        // Lets the changes of earlier commands take effect first. Otherwise an apply that they had
        // still pending would be counted against the refused line.
        Advance(APPLY_DELAY);
        string const before = Run("show running-config");
        EXPECT_THAT(Run(line), HasSubstr(message)) << line;
        EXPECT_EQ(Run("show running-config"), before) << line;
        EXPECT_FALSE(Applies()) << line;
    }

    void ConfigureEverything()
    {
        // The schedule has to exist before LINE refers to it in its four schedule settings. The
        // section commands then open the place for the bare settings that follow them.
        Configure({"schedule night", "orlo sip-common"});
        Configure(COMMON);
        Configure({"orlo sip 1"});
        Configure(LINE);
    }

    // Every setting away from its default, as it is saved.
    Lines const COMMON = LinesOf(R"(stun-server stun.example
outbound-proxy out.example
agent "My agent"
rtp-port 4000 through 4100
udp-port 5070
tcp-port 5071
tls-port 5072
disable-dns-srv
tcp-keepalive 91
tls-keepalive 92
sdp rtcp
sdp tias
qos sip-so-prio 1
qos sip-dscp 11
qos rtp-so-prio 2
qos rtp-dscp 12
td-timeout 20000
disable-tls-validation
g726-dynamic-payload 100
unescape-hash-char)");
    // The order matters, because the saved text is compared element by element. Masks 2 and 1,
    // cadence rules 2 and 0, and codecs g726 and g711a are not in ascending order, so a config
    // that sorted them would fail the comparison.
    Lines const LINE = LinesOf(R"(name Desk
login alice
password s3cret
domain example.org
identity 100
display-name "Front desk"
registration-uri reg.example
proxy proxy.example
digit-map 8x.
substitute (8>7)x.
incoming-mask 2
incoming-mask 1
outgoing-mask 1
reg-timeout 300
keepalive 30
disable-stun
melody 3
dtmf-mode inband
transport tls6
audio-protocol srtp
priority 7
selection-id 4
cadence 2
session-timer-mode always
session-timer 900
tls-security-mode sips
cadence-rule 2 3 2x.
cadence-rule 0 4 0x.
disable-extended-keepalive
registration-retry 60
registration-first-retry 61
qos sip-so-prio 3
qos sip-dscp 13
qos rtp-so-prio 4
qos rtp-dscp 14
blacklist 666
whitelist 777
enable-blacklist
enable-whitelist
enable-whitelist-phonebook
codec g726
codec g711a
deny-interception
deny-pickup
lock-codec
dnd
forward 201
forward-if-busy 202
forward-if-timeout 203 20
dnd-schedule night
forward-schedule night
forward-if-busy-schedule night
forward-if-timeout-schedule night
dtmf-flash-signal
sdp-nat-rewrite
disable-force-registration-retry)");
};

TEST_F(SipSettings, NumbersAreTakenUpToTheirLimits)
{
    // The command is given without "orlo", and the description is the wording used in the refusal,
    // which can differ from the command: "selection-id" is reported as "selection id".
    struct {
        string command, description;
        int64_t min, max;
    } const cases[] = {
        {"sip-common udp-port", "UDP port", 0, 65534},
        {"sip-common tcp-port", "TCP port", 0, 65534},
        {"sip-common tls-port", "TLS port", 0, 65534},
        {"sip-common td-timeout", "wait time for response retransmissions", 10000, 100000},
        {"sip-common g726-dynamic-payload", "G726 dynamic payload", 96, 127},
        {"sip-common tcp-keepalive", "TCP keepalive", 0, 600},
        {"sip-common tls-keepalive", "TLS keepalive", 0, 600},
        {"sip-common qos sip-dscp", "Default SIP ToS/DSCP (Type of Service)", 0, 63},
        {"sip-common qos rtp-so-prio", "Default RTP CoS (Class of Service)", 0, 7},
        {"sip 1 qos rtp-dscp", "Default RTP ToS/DSCP (Type of Service)", 0, 63},
        {"sip 1 qos sip-so-prio", "Default SIP CoS (Class of Service)", 0, 7},
        {"sip 1 selection-id", "selection id", 0, 9},
        {"sip 1 reg-timeout", "registration timeout", 10, 86400},
        {"sip 1 keepalive", "keepalive", 0, 3600},
        {"sip 1 melody", "melody", 0, 8},
        {"sip 1 session-timer", "session timer", 90, 86400},
        {"sip 1 registration-retry", "registration retry", 0, 1800},
        {"sip 1 registration-first-retry", "registration first retry", 0, 1800},
        {"sip 1 forward-if-timeout 100", "forward timeout", 1, 60},
    };
    for (auto const& [command, description, min, max] : cases) {
        // Appends the value as the last word, so a command may already carry an argument. For the
        // forward timeout this gives "orlo sip 1 forward-if-timeout 100 61", where 100 is the
        // target and 61 is one above the limit.
        auto const with = [line = "orlo " + command + " "](int64_t value) {
            return line + std::to_string(value);
        };
        string const message = "Rule " + description + " is out of range [" + std::to_string(min) +
                               ".." + std::to_string(max) + "]";
        // Both ends must be accepted. The maximum stays set, so the refusals below also show that
        // a bad value does not replace a good one. For the registration timeout, 10 and 86400 are
        // taken, then 86401 and 9 are refused.
        Configure({with(min), with(max)});
        ExpectRefused(with(max + 1), message);
        // A range that starts at 0 has no lower neighbour without a minus sign, so just its upper
        // end is tried.
        if (min > 0) {
            ExpectRefused(with(min - 1), message);
        }
    }
    // This is 2^32 - 1, the largest value of an unsigned 32-bit number. Reading it back shows that
    // it is neither cut nor turned negative on the way.
    Configure({"orlo sip 1 priority 4294967295"});
    EXPECT_THAT(Saved("orlo sip 1 priority "), ElementsAre("4294967295"));
}

TEST_F(SipSettings, TextsAreTakenUpToTheirLimits)
{
    struct {
        string command, description;
        size_t max;
    } const cases[] = {
        {"sip-common agent", "user agent", 100},
        {"sip-common stun-server", "STUN server", 100},
        {"sip-common outbound-proxy", "outbound proxy", 96},
        {"sip 1 name", "line name", 100},
        {"sip 1 login", "login", 64},
        {"sip 1 password", "password", 64},
        {"sip 1 domain", "domain", 100},
        {"sip 1 identity", "identity", 100},
        {"sip 1 display-name", "display name", 100},
        {"sip 1 registration-uri", "registration URI", 95},
        {"sip 1 proxy", "proxy URI", 95},
        {"sip 1 digit-map", "digit map", 250},
        {"sip 1 blacklist", "blacklist", 600},
        {"sip 1 whitelist", "whitelist", 600},
        {"sip 1 substitute", "substitute", 100},
        {"sip 1 forward", "unconditional forward", 100},
        {"sip 1 forward-if-busy", "forward if busy", 100},
    };
    for (auto const& [command, description, max] : cases) {
        // A run of digits is acceptable as a name, a URI, a digit map and a pattern alike, so
        // length alone decides the outcome. A login of 64 digits is taken and one of 65 is
        // refused.
        string const longest = "orlo " + command + " " + string(max, '1');
        Configure({longest});
        ExpectRefused(longest + "1", "Rule " + description + " too long, the maximum is " +
                                         std::to_string(max) + " characters");
    }
    // Being empty is judged per setting: the user agent may be empty, the line name may not.
    Configure({"orlo sip-common agent \"\""});
    ExpectRefused("orlo sip 1 name \"\"", "Rule line name is empty");
}

TEST_F(SipSettings, ARefusalChangesNothing)
{
    Configure({"orlo sip 1 forward-if-timeout 100 15", "orlo sip 2", "selection-id 3",
               "orlo sip-common rtp-port 10 through 20"});
    // Makes the daemon's syntax check fail from here on, which is what refuses the maps, patterns
    // and lists with "(" below.
    daemon_.SetExitStatus(Kind::CHECK, 1);

    std::pair<string, string> const cases[] = {
        {"sip a-b", "invalid SIP line id [0x89E5000F]"},
        {"sip " + string(65, 'a'), "invalid SIP line id [0x89E5000F]"},
        {"sip \"\"", "empty SIP line id [0x89E5000E]"},
        {"sip \"\" qos sip-dscp 5", "empty SIP line id"},
        {"sip 9 login bob", "SIP line \"9\" not found [0x89E50033]"},
        {"sip 1 display-name \"a\\\"b\"", "Rule display name is invalid"},
        {"sip 1 login \"a\\x0Ab\"", "Rule login is invalid"},
        {"sip 1 selection-id 03", "selection id is already used [0x89E5008D]"},
        {"sip 1 digit-map (", "Rule digit map is invalid"},
        {"sip 1 substitute (", "Rule substitute is invalid"},
        {"sip 1 blacklist (", "Rule blacklist is invalid"},
        {"sip 1 whitelist (", "Rule whitelist is invalid"},
        {"sip 1 cadence-rule 0 1 (", "invalid digitmap syntax [0x89E5008C]"},
        {"sip 1 cadence-rule 3 1 x", "\"3\" is not one of: 0, 1, 2"},
        {"sip 1 cadence 6", "\"6\" is not one of: 0, 1, 2, 3, 4, 5"},
        {"sip 1 dtmf-mode RFC2833", "is not one of: rfc2833, sip-info, inband"},
        {"sip 1 incoming-mask 3", "\"3\" is not one of: 1, 2"},
        {"sip 1 forward-if-timeout 200 1o", "Rule forward timeout is invalid"},
        {"sip 1 forward-if-timeout \"\" 30", "Rule forward if timeout is empty"},
        {"sip-common udp-port abc", "Rule UDP port is invalid"},
        {"sip-common rtp-port 0 through 9", "port must be in the range [1, 65534] [0x89E50070]"},
        {"sip-common rtp-port 9 through 65535", "end-port must be in the range [1, 65534]"},
        {"sip-common rtp-port 9 through 8", "equal or greater than SIP RTP port [0x89E50072]"},
    };
    for (auto const& [command, message] : cases) {
        ExpectRefused("orlo " + command, message);
    }

    // With the daemon's check passing again, the refusal has to come from the host itself. The
    // daemon's file holds one key per line, so a line break inside a rule would split its entry.
    daemon_.SetExitStatus(Kind::CHECK, 0);
    ExpectRefused("orlo sip 1 cadence-rule 0 1 \"1\\x0A2\"", "invalid digitmap syntax");
}

// Other modules reach the masks without the command line's lists, so the manager checks the names.
TEST_F(SipSettings, OnlyAKnownPhoneGoesIntoAMaskOfAKnownName)
{
    Orlo::Manager& manager = *Orlo::Manager::Gptr();
    Advance(APPLY_DELAY);
    string const before = Run("show running-config");

    StringVector phones;
    // The calls run while the array is initialised, from the first row to the last, so their log
    // messages are already there when the loop compares the results. The name "incoming" is
    // refused because the masks are called "incoming-mask" here.
    struct {
        ReturnT result, expected;
    } const cases[] = {
        {manager.AddSipPhoneMask("1", "any-mask", "A9"), ReturnT(0x89E400C8)},
        {manager.AddSipPhoneMask("1", "incoming", "1"), ReturnT(0x89E400C9)},
        {manager.DelSipPhoneMask("1", "incoming", "1"), ReturnT(0x89E400CA)},
        {manager.GetSipPhoneMask("1", "incoming", phones), ReturnT(0x89E400CB)},
    };
    for (auto const& [result, expected] : cases) {
        EXPECT_EQ(result, expected);
    }
    EXPECT_THAT(Log(), HasSubstr("phone \"A9\" not found"));
    EXPECT_THAT(Log(), HasSubstr("invalid phone mask: incoming"));
    EXPECT_THAT(Log(), HasSubstr("invalid SIP phone mask: incoming"));

    // Taking out what is not there needs no check of the phone.
    EXPECT_FALSE(manager.DelSipPhoneMask("1", "incoming-mask", "A9").Failed());
    // The removal is logged and succeeds even though A9 was not in the mask. The config must still
    // be the same and no apply may follow.
    EXPECT_THAT(Log(), HasSubstr("removed phone A9 from SIP \"1\" incoming-mask"));
    EXPECT_EQ(Run("show running-config"), before);
    EXPECT_FALSE(Applies());
}

TEST_F(SipSettings, ThereIsRoomForTenLines)
{
    for (char id = 'a'; id < 'j'; ++id) {
        Configure({"orlo sip " + string(64, id)});
    }
    ExpectRefused("orlo sip 2", "too many SIP lines, the maximum is 10 [0x89E5000D]");
    Configure({"orlo sip 1", "no orlo sip 1", "orlo sip 2"});
}

TEST_F(SipSettings, OnlyAChangeThatNeedsTheFileRestartsTheDaemon)
{
    // The schedule must exist before the dnd-schedule row refers to it.
    Configure({"schedule night"});

    // Each is given twice, and the second time changes nothing.
    struct {
        // The rows depend on their order: a reset follows the row that set the value, and the
        // second cadence rule replaces the first. An empty message matches whatever is printed, so
        // "admin-only" is checked for its effect on the daemon alone. Setting the UDP port to 5060
        // counts as a change although that is also the default, so the restart follows the setting
        // and not a difference in the file.
        char const* command;
        bool restarts;
        char const* message;
    } const cases[] = {
        {"orlo sip 2", false, "created SIP line \"2\""},
        {"orlo sip 1 melody 2", true, "set SIP line 1 melody to \"2\""},
        {"no orlo sip 1 melody", true, "reset SIP line 1 melody\n"},
        {"orlo sip 1 password x", true, "set SIP line 1 password\n"},
        {"orlo sip 1 digit-map x.", false, "set SIP line 1 digit map to \"x.\""},
        {"no orlo sip 1 digit-map", true, "reset SIP line 1 digit map\n"},
        {"orlo sip 1 substitute x.", false, "set SIP line 1 substitute to \"x.\""},
        {"orlo sip 1 incoming-mask 1", false, "added phone 1 to SIP \"1\" incoming-mask"},
        {"no orlo sip 1 incoming-mask 1", false, "removed phone 1 from SIP \"1\" incoming-mask"},
        {"orlo sip 1 dnd-schedule night", false, "\"1\" set schedule \"night\" for dnd"},
        {"no orlo sip 1 dnd-schedule", false, "SIP line \"1\" delete schedule for dnd"},
        {"orlo sip 1 admin-only", false, ""},
        {"orlo sip 1 disable", true, "disabled SIP line \"1\""},
        {"orlo sip 1 codec g722", true, "added g722 to SIP line \"1\" codecs"},
        {"no orlo sip 1 codec", true, "reset SIP line \"1\" codecs"},
        {"orlo sip 1 cadence-rule 1 2 x", true, "add SIP 1 cadence rule 1: cadence 2 for digit"},
        {"orlo sip 1 cadence-rule 1 3 x", true, "set SIP 1 cadence rule: cadence 3 for digit"},
        {"no orlo sip 1 cadence-rule 1", true, "reset SIP 1 cadence rule 1"},
        {"orlo sip 1 forward-if-timeout 7 8", true, "forward timeout to \"8\""},
        {"no orlo sip 1 forward-if-timeout", true, "reset SIP line 1 forward timeout\n"},
        {"orlo sip-common udp-port 5060", true, "set SIP  UDP port to \"5060\""},
        {"no orlo sip-common udp-port", true, "reset SIP UDP port to 5060"},
        {"orlo sip-common rtp-port 7 through 7", true, "set RTP port range from 7 to 7\n"},
        {"no orlo sip-common rtp-port", true, "range to default, the transport will be bound"},
    };
    for (auto const& [command, restarts, message] : cases) {
        EXPECT_THAT(Configure({command}), HasSubstr(message));
        EXPECT_EQ(Applies(), restarts) << command;
        // The repeat also covers the "no" forms: resetting what is already at its default must not
        // restart the daemon.
        Configure({command});
        EXPECT_FALSE(Applies()) << command;
    }
    // Deleting a line restarts the daemon, while the first row shows that creating one does not.
    EXPECT_THAT(Run("no orlo sip 2"), HasSubstr("deleted SIP line \"2\""));
    EXPECT_TRUE(Applies());
}

TEST_F(SipSettings, TheFileOfABareLineHasTheDefaults)
{
    // A login is the one thing added to the line, so the remaining keys show defaults.
    Configure({"orlo sip 1 login alice"});

    // The match is exact in content and order. It therefore also proves that keys without a
    // default, such as the proxy, the password and the STUN server, are left out and not written
    // empty.
    EXPECT_THAT(Written("sip."), ElementsAreArray(LinesOf(R"(auto_init=0
user_agent=Brastone Harbour
udp_port=5060
tcp_port=5060
tls.port=5061
td_timeout=10000
tcp_keepalive=90
tls.keepalive=90
has_rtcp=0
has_tias=0
allow_tx_hash=0
enable_100rel=1
qos.sip.dscp_val=0
qos.sip.so_prio=0
qos.rtp.dscp_val=0
qos.rtp.so_prio=0
name_server=127.0.0.1
tls.verify_server=1
tls.ca_list_path=/etc/ssl/certshashed/
lines[0].enabled=1
lines[0].name=1
lines[0].login=alice
lines[0].whitelist_pb_enabled=0
lines[0].codecs=3012
lines[0].lock_codec=1
lines[0].keepalive_extended=1
lines[0].session_timer=1800
lines[0].reg_retry_sec=120
lines[0].reg_1st_retry_sec=120
lines[0].dtmf_fh_en=0
lines[0].interceptable=1
lines[0].pickupable=1
lines[0].cadence=1
lines[0].qos.sip.dscp_val=0
lines[0].qos.sip.so_prio=0
lines[0].qos.rtp.dscp_val=0
lines[0].qos.rtp.so_prio=0
lines[0].id=0
lines[0].use_hash_select=0
lines[0].use_stun_sip=1
lines[0].use_stun_media=1
lines[0].allow_sdp_nat_rw=0
lines[0].allow_ct_rewrite=2
lines[0].allow_via_rewrite=2
lines[0].force_reg_retry=1)")));
}

TEST_F(SipSettings, EverySettingHasItsPlaceInTheFile)
{
    ConfigureEverything();
    // These flags are on in the bare file and ConfigureEverything leaves them on, so switching
    // them off here lets their 0 be seen as well.
    Configure({"no orlo sip-common 100rel", "no orlo sip 1 lock-codec"});

    // Some values are derived. Ports 4000 through 4100 count both ends and give a range of 101;
    // the forward timeout of 20 becomes 20000; codecs g726 and g711a become 21. The SIP id joins
    // the display name, the identity and the domain. Cadence rules keep the order of entry but use
    // their own number as index, so [2] comes before [0]. Masks, schedules and the priority have
    // no key, and the exact match would fail if one appeared.
    EXPECT_THAT(Written("sip."), ElementsAreArray(LinesOf(R"(auto_init=0
user_agent=My agent
udp_port=5070
tcp_port=5071
tls.port=5072
td_timeout=20000
stun_server=stun.example
outbound_proxy=sip:out.example
g726_pt=100
tcp_keepalive=91
tls.keepalive=92
has_rtcp=1
has_tias=1
allow_tx_hash=1
enable_100rel=0
qos.sip.dscp_val=11
qos.sip.so_prio=1
qos.rtp.dscp_val=12
qos.rtp.so_prio=2
lines[0].enabled=1
lines[0].proxy=sips:proxy.example;transport=tls6;lr;hide
lines[0].rtp_port=4000
lines[0].rtp_port_range=101
lines[0].dtmf_mode=2
lines[0].use_srtp=2
lines[0].use_session_timer=3
lines[0].name=Desk
lines[0].login=alice
lines[0].password=s3cret
lines[0].domain=example.org
lines[0].digit_map=8x.
lines[0].whitelist_pb_enabled=1
lines[0].substitute=(8>7)x.
lines[0].fwd_uncond=201
lines[0].fwd_busy=202
lines[0].fwd_timeout=203
lines[0].codecs=21
lines[0].lock_codec=0
lines[0].reg_timeout=300
lines[0].keepalive=30
lines[0].keepalive_extended=0
lines[0].melody=3
lines[0].session_timer=900
lines[0].reg_retry_sec=60
lines[0].reg_1st_retry_sec=61
lines[0].dtmf_fh_en=1
lines[0].do_not_disturb=1
lines[0].interceptable=0
lines[0].pickupable=0
lines[0].cadence=2
lines[0].qos.sip.dscp_val=13
lines[0].qos.sip.so_prio=3
lines[0].qos.rtp.dscp_val=14
lines[0].qos.rtp.so_prio=4
lines[0].id=4
lines[0].use_hash_select=1
lines[0].reg_uri=sips:reg.example
lines[0].sip_id="Front desk" <sips:100@example.org>
lines[0].use_stun_sip=0
lines[0].use_stun_media=0
lines[0].allow_sdp_nat_rw=1
lines[0].allow_ct_rewrite=1
lines[0].allow_via_rewrite=1
lines[0].blacklist=666
lines[0].whitelist=777
lines[0].force_reg_retry=0
lines[0].fwd_timeout_timer=20000
lines[0].cadence_rules[2].rule=2x.
lines[0].cadence_rules[2].cadence=3
lines[0].cadence_rules[0].rule=0x.
lines[0].cadence_rules[0].cadence=4)")));

    // The keys that depend on more than one setting.
    Configure({"no transport", "no display-name", "no sdp-nat-rewrite", "audio-protocol both",
               "no enable-blacklist", "no enable-whitelist"});
    // The security mode is still "sips" here, so losing the TLS transport is enough to bring the
    // URIs back to "sip:". STUN is still disabled too: the contact rewrite was 1 with the SDP
    // rewrite and is 0 without it, while the bare line has 2.
    EXPECT_THAT(Written("sip.lines[0]."),
                IsSupersetOf({"proxy=sip:proxy.example;lr;hide", "reg_uri=sip:reg.example",
                              "sip_id=<sip:100@example.org>", "allow_ct_rewrite=0", "use_srtp=1"}));
    // A list that is not enabled is left out of the file altogether. The pattern ends in "=", so
    // the key whitelist_pb_enabled does not match it.
    EXPECT_THAT(DaemonConfig(), Not(testing::ContainsRegex("(black|white)list=")));
}

TEST_F(SipSettings, EverySettingSurvivesTheHost)
{
    ConfigureEverything();
    // What was typed must come back word for word and in the same order, with nothing added.
    EXPECT_THAT(Saved("orlo sip-common "), ElementsAreArray(COMMON));
    EXPECT_THAT(Saved("orlo sip 1 "), ElementsAreArray(LINE));

    // These two are on by default, so it is their being off that must be saved.
    Configure({"no orlo sip-common 100rel", "no orlo sip 1 lock-codec", "save"});
    // Both texts are taken before the restart, and "save" has to come before it too, since the
    // host starts again from the saved config.
    Lines const written = Written("sip.");
    string const saved = Run("show running-config");

    Restart();
    // No message means that the replay accepted each saved line, including those that refer to
    // others, such as the schedules.
    EXPECT_EQ(StartMessages(), "");
    EXPECT_EQ(Run("show running-config"), saved);
    EXPECT_EQ(Written("sip."), written);
}

TEST_F(SipSettings, DefaultsAreShownOnRequest)
{
    Configure({"orlo sip-common udp-port 7", "orlo sip 1 cadence-rule 0 1 x"});

    EXPECT_THAT(Saved("orlo sip-common "), ElementsAre("udp-port 7"));
    // With defaults included, the configured port 7 stays and untouched settings appear beside it.
    EXPECT_THAT(Saved("orlo sip-common ", "@defaults=yes"),
                IsSupersetOf({"udp-port 7", "tls-port 5061", "100rel"}));
    // Shows the default 5060 although 7 is configured.
    EXPECT_THAT(Saved("orlo sip-common udp-port ", "@defaults=only"), ElementsAre("5060"));
    // The configured cadence rule also begins with "c" but has no default, so it must be missing
    // here. The four codecs come in their default order.
    EXPECT_THAT(Saved("orlo sip 1 c", "@defaults=only"),
                ElementsAre("adence 1", "odec g722", "odec g711u", "odec g711a", "odec g726"));
}

TEST_F(SipSettings, AnAdminOnlyLineIsClosedToAManager)
{
    ConfigureEverything();
    Configure({"admin-only", "orlo sip 2", "sim user manager", "orlo sip 2 priority 1"});

    string const before = Run("show running-config");
    // These values are already set, so even a command that would change nothing has to be refused.
    for (string const& setting : LINE) {
        EXPECT_THAT(Run("orlo sip 1 " + setting), StartsWith("error: ")) << setting;
    }
    EXPECT_THAT(Run("no orlo sip 1"), StartsWith("error: "));
    EXPECT_EQ(Run("show running-config"), before);
}

TEST_F(SipSettings, EnabledLinesGoFirstThenByPriorityThenByAge)
{
    Configure({"orlo sip 2", "orlo sip 3"});

    std::pair<char const*, char const*> const steps[] = {
        {"orlo sip 2 priority 9", "213"},  {"orlo sip 3 priority 10", "321"},
        {"orlo sip 3 disable", "213"},     {"no orlo sip 3 disable", "321"},
        {"no orlo sip 3 priority", "321"}, {"orlo sip 1 login alice", "231"},
        {"no orlo sip 3", "21"},
    };
    for (auto const& [command, order] : steps) {
        Configure({command});
        EXPECT_EQ(Order(), order) << command;
    }
}

TEST_F(SipSettings, ALineWithoutASelectionIdTakesOneThatIsFree)
{
    Configure({"orlo sip 2", "orlo sip 3", "selection-id 01", "disable"});

    EXPECT_THAT(Written("sip.lines"),
                IsSupersetOf({"[0].id=0", "[1].id=2", "[2].id=1", "[2].enabled=0"}));
}

TEST_F(SipSettings, TheCodecListIsEditedFromItsDefault)
{
    // In the file 3 is g722, 0 is g711u, 1 is g711a and 2 is g726. Removing from the untouched
    // default 3012 edits it to 312, and adding g711u again appends it: 3120. Adding to the
    // untouched default starts a new list instead, so g711a gives 1 and g722 then 13. Removing the
    // last codec brings the default back, not an empty list.
    std::pair<char const*, char const*> const steps[] = {
        {"no codec g711u", "312"}, {"codec g711u", "3120"}, {"no codec", "3012"},
        {"codec g711a", "1"},      {"codec g722", "13"},    {"no codec g711a", "3"},
        {"no codec g722", "3012"},
    };
    for (auto const& [command, codecs] : steps) {
        Configure({command});
        EXPECT_THAT(Written("sip.lines[0].codecs="), ElementsAre(codecs)) << command;
    }
    // After the last step the list is the default again, so nothing of it is saved.
    EXPECT_THAT(Saved("orlo sip 1 codec"), IsEmpty());

    // The adapter narrows the choice: g722, accepted a moment ago, is no longer offered.
    Configure({"sim usb add BR-5211"});
    EXPECT_THAT(Run("codec g722"), HasSubstr("is not one of: g711u, g711a\n"));
}

TEST_F(SipSettings, ACadenceRuleKeepsItsPlaceWhenItIsReplaced)
{
    Configure({"cadence-rule 2 1 2x", "cadence-rule 1 1 1x", "cadence-rule 0 1 0x",
               "cadence-rule 2 5 9x", "no cadence-rule 1"});

    // Rule 2 was entered first and keeps that place with its new cadence and digits. Removing rule
    // 1 leaves the order of the others alone.
    EXPECT_THAT(Saved("orlo sip 1 cadence-rule "), ElementsAre("2 5 9x", "0 1 0x"));
}

TEST_F(SipSettings, ListsAreShownWhetherOrNotTheyAreEnabled)
{
    Configure({"name Desk", "blacklist 666", "enable-whitelist"});
    // The refused "13a" must leave the number 12, which the output below still shows.
    EXPECT_FALSE(Orlo::Sip::Gptr()->SetInstanceNumber("1", "12").Failed());
    EXPECT_TRUE(Orlo::Sip::Gptr()->SetInstanceNumber("1", "13a").Failed());

    // Being configured and being enabled are reported separately: the blacklist has an entry but
    // is off, the whitelist is on but has none.
    EXPECT_EQ(Compact(Run("show orlo sip-lines")),
              "<lines><line><id>1</id><name>Desk</name><status>unplugged</status>"
              "<blacklist>configured, disabled</blacklist><whitelist>empty, enabled</whitelist>"
              "<instance-number>12</instance-number></line></lines>");
    // The entries are shown although the blacklist is off. The whitelist is on, but being empty it
    // is reported as not found, with a different message than for an unknown line.
    EXPECT_EQ(Compact(Run("show orlo blacklist 1")),
              "<line><id>1</id><name>Desk</name><blacklist>666</blacklist></line>");
    EXPECT_THAT(Run("show orlo whitelist 1"), HasSubstr("line \"1\": whitelist not found"));
    EXPECT_THAT(Run("show orlo blacklist 2"), HasSubstr("line \"2\" not found"));
}
