/*
 * Declares which parameters the SIP section and a line have, with their limits and defaults, and
 * builds the two rule tables from that. Constant rows cover what is known at compile time; the
 * default user agent and the check for a unique selection id depend on the device and on the
 * present lines, so the Build methods add them at run time. Both methods stop at the first step
 * that fails and answer false, which leaves a table incomplete.
 */
#include "phone/phone.h"
#include "sip/line.h"

namespace Orlo {
namespace {

using namespace Rows;

// Shared by the digit map, the blacklist and the whitelist. Rows with such a check occur in the
// line table alone, which is also the one added with rpc_.
constexpr auto DIGIT_MAP_ = Rpc::CheckT::DIGIT_MAP;

// A row is {name, key in the daemon's file, description, default} and the limits. The order of the
// rows is the order of the file. A rule without a key is written by config.cpp, if at all.
// clang-format off
constexpr RuleRow COMMON_RULES_[] = {
    Str({"agent", "user_agent=", "user agent"}, {.maxLength = 100, .notEmpty = false}),
    UInt({"rtp-port", "", "RTP port"}, 1, 65534),
    UInt({"rtp-range", "", "RTP port range"}, 1, 65534),
    UInt({"udp-port", "udp_port=", "UDP port", "5060"}, 0, 65534),
    UInt({"tcp-port", "tcp_port=", "TCP port", "5060"}, 0, 65534),
    UInt({"tls-port", "tls.port=", "TLS port", "5061"}, 0, 65534),
    UInt({"td-timeout", "td_timeout=", "wait time for response retransmissions", "10000"}, 10000, 100000),
    Str({"stun-server", "stun_server=", "STUN server"}, {100}),
    Bool({"disable-dns-srv", "", "disable DNS SRV", "0"}),
    Str({"outbound-proxy", "outbound_proxy=sip:", "outbound proxy"}, {96}),
    UInt({"g726-dynamic-payload", "g726_pt=", "G726 dynamic payload"}, 96, 127),
    UInt({"tcp-keepalive", "tcp_keepalive=", "TCP keepalive", "90"}, 0, 600),
    UInt({"tls-keepalive", "tls.keepalive=", "TLS keepalive", "90"}, 0, 600),
    Bool({"disable-tls-validation", "", "disable proxy verification", "0"}),
    Bool({"rtcp", "has_rtcp=", "RTCP in SDP", "0"}),
    Bool({"tias", "has_tias=", "TIAS in SDP", "0"}),
    Bool({"unescape-hash-char", "allow_tx_hash=", "unescape # char in outgoing SIP URI", "0"}),
    Bool({"100rel", "enable_100rel=", "enable 100rel/PRACK SIP extension", "1"}),
};

// Other sources look some of these up by their text, such as "digit-map", "codecs", "dnd" and
// "forward-timeout", so a name cannot be changed here alone. A row with three texts has no
// default, and Stored and Effective then have nothing to differ by. The codecs row allows 4
// characters, one for each codec digit, as none may occur twice. The BoolInverted rows are worded
// the opposite way to the daemon's key: deny-pickup stands against pickupable=.
constexpr RuleRow LINE_RULES_[] = {
    Str({"name", "name=", "line name"}, {100}),
    Str({"login", "login=", "login"}, {64}),
    Str({"password", "password=", "password"}, {64}),
    Str({"domain", "domain=", "domain"}, {100}),
    Str({"identity", "", "identity"}, {100}),
    Str({"display-name", "", "display name"}, {.maxLength = 100, .quoted = true}),
    Str({"registration-uri", "", "registration URI"}, {95}),
    Str({"proxy", "", "proxy URI"}, {95}),
    Str({"digit-map", "digit_map=", "digit map"}, {.maxLength = 250, .check = DIGIT_MAP_}),
    Str({"blacklist", "", "blacklist"}, {.maxLength = 600, .check = DIGIT_MAP_}),
    Str({"whitelist", "", "whitelist"}, {.maxLength = 600, .check = DIGIT_MAP_}),
    Bool({"enable-whitelist-phonebook", "whitelist_pb_enabled=", "Enable to use phonebook as a whitelist", "0"}),
    Bool({"enable-blacklist", "", "Enable blacklist for a line", "0"}),
    Bool({"enable-whitelist", "", "Enable whitelist for a line", "0"}),
    Str({"substitute", "substitute=", "substitute"}, {.maxLength = 100, .check = Rpc::CheckT::SUBSTITUTE}),
    Str({"forward", "fwd_uncond=", "unconditional forward"}, {100}),
    Str({"forward-if-busy", "fwd_busy=", "forward if busy"}, {100}),
    Str({"forward-if-timeout", "fwd_timeout=", "forward if timeout"}, {100}),
    Str({"codecs", "codecs=", "audio codecs", "3012"}, {4}),
    Bool({"lock-codec", "lock_codec=", "lock SIP audio codec", "1"}),
    UInt({"priority", "", "priority"}, 0, UINT32_MAX),
    UInt({"reg-timeout", "reg_timeout=", "registration timeout"}, 10, 86400),
    UInt({"keepalive", "keepalive=", "keepalive"}, 0, 3600),
    BoolInverted({"disable-extended-keepalive", "keepalive_extended=", "disable extended keepalive", "0"}),
    UInt({"melody", "melody=", "melody"}, 0, 8),
    UInt({"session-timer", "session_timer=", "session timer", "1800"}, 90, 86400),
    UInt({"registration-retry", "reg_retry_sec=", "registration retry", "120"}, 0, 1800),
    UInt({"registration-first-retry", "reg_1st_retry_sec=", "registration first retry", "120"}, 0, 1800),
    UInt({"forward-timeout", "", "forward timeout"}, 1, 60),
    List({"dtmf-mode", "", "DTMF mode", "rfc2833"}, Sip::DTMF_MODES),
    List({"transport", "", "transport", "udp"}, Sip::TRANSPORTS),
    List({"audio-protocol", "", "audio protocol", "rtp"}, Sip::AUDIO_PROTOCOLS),
    List({"session-timer-mode", "", "session timer mode", "optional"}, Sip::SESSION_TIMER_MODES),
    List({"tls-security-mode", "", "TLS security mode", "sip-tls"}, Sip::TLS_SECURITY_MODES),
    Bool({"disable-stun", "", "disable STUN", "0"}),
    Bool({"dtmf-flash-signal", "dtmf_fh_en=", "DTMF flash signal", "0"}),
    Bool({"sdp-nat-rewrite", "", "SDP NAT, Contact and Via rewrite", "0"}),
    Bool({"disable-force-registration-retry", "", "disable force registration retry", "0"}),
    Bool({"dnd", "do_not_disturb=", "Do Not Disturb"}),
    BoolInverted({"deny-interception", "interceptable=", "deny interception", "0"}),
    BoolInverted({"deny-pickup", "pickupable=", "deny pickup", "0"}),
    UInt({"cadence", "cadence=", "Cadence for incoming calls (0 is for internal calls)", "1"}, Phone::GetCadenceMin(), Phone::GetCadenceMax()),
};

// Both tables end in these.
constexpr RuleRow QOS_RULES_[] = {
    UInt({"sip-dscp", "qos.sip.dscp_val=", "Default SIP ToS/DSCP (Type of Service)", "0"}, 0, 63),
    UInt({"sip-so-prio", "qos.sip.so_prio=", "Default SIP CoS (Class of Service)", "0"}, 0, 7),
    UInt({"rtp-dscp", "qos.rtp.dscp_val=", "Default RTP ToS/DSCP (Type of Service)", "0"}, 0, 63),
    UInt({"rtp-so-prio", "qos.rtp.so_prio=", "Default RTP CoS (Class of Service)", "0"}, 0, 7),
};
// clang-format on

// The digit that a user dials to choose a line. The store keeps it without leading zeros.
class RuleSelectionId_ final : public RuleUInt {
public:
    // Keeps a reference to the vector, not a copy, so lines added after the rules were built are
    // seen too. The vector has to outlive the rule.
    explicit RuleSelectionId_(AutoPVector<Sip::Line> const& lines)
        : RuleUInt({"selection-id", "", "selection id"}, 0, 9), lines_(lines)
    {}

    // Runs the range check for 0 to 9 first, then looks for the value among the lines. It takes no
    // lock: the lines are read under the mutex_ that Sip::CheckParam and Sip::SetParam hold around
    // their use of the parameters.
    ReturnT Check(CString const& value) const override
    {
        if (ReturnT const checked = RuleUInt::Check(value); checked.Failed()) {
            return checked;
        }
        for (Sip::Line const& line : lines_) {
            // The rule is not told which line the value is meant for, so the value that a line has
            // stored itself counts as used as well. The comparison is one of texts, which works
            // because a number has a single stored form.
            if (line.params.Stored(Name()) == value) {
                return StatusLog(Sip::IDENT, 0x89E5008D, "selection id is already used");
            }
        }
        return StatusLog(Sip::IDENT, 0x0FFF0097);
    }

private:
    AutoPVector<Sip::Line> const& lines_;
};

// Joins vendor and model with a space, so "Vendor" and "Model" give "Vendor Model". A failure is
// logged and not returned: the device can do without a proper agent name, and the agent row is
// declared with notEmpty off.
String ComposeAgent_(Core::System::Info const& info)
{
    String vendor;
    String model;
    String agent;
    // The model is not asked for once the vendor has failed; either one missing leaves the agent
    // empty rather than half composed.
    if (!info.GetVendor(vendor) || !info.GetModelName(model)) {
        Log(Sip::IDENT, Level::WARNING, "failed to compose default SIP user agent name");
    } else if (!agent.Concat(vendor, " ", model)) {
        Log(Sip::IDENT, 0xCFFE02FD);
    }
    // Reached after a failure too, so the log shows what name was really arrived at.
    Log(Sip::IDENT, Level::INFORMATION, "compose default SIP user agent name: %1", agent);
    return agent;
}

} // namespace

bool Sip::BuildCommonRules_()
{
    // The order matters: Find_ is dereferenced without a test, which holds because the && lets it
    // run only after COMMON_RULES_, with its agent row, has been added. The agent's default is set
    // here as it comes from the device's own data and cannot stand in a constant table.
    return AddRules_(commonRules_, COMMON_RULES_) && AddRules_(commonRules_, QOS_RULES_) &&
           !Find_(commonRules_, "agent")->UpdateDefaultValue(ComposeAgent_(info_)).Failed();
}

bool Sip::BuildLineRules_()
{
    // The selection id needs an object of its own class, since a constant row cannot refer to
    // lines_. Its place between the two tables does not show in the daemon's file, as it has no
    // key; the QoS rows still come last.
    return AddRules_(lineRules_, LINE_RULES_, &rpc_) &&
           AddRule_(lineRules_, New<RuleSelectionId_>(lines_)) && AddRules_(lineRules_, QOS_RULES_);
}

} // namespace Orlo
