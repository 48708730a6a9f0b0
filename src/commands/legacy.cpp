#include "commands/commands.h"
#include "commands/parameter_families.h"

namespace Orlo::Command {
namespace {

constexpr CString ARG_IDENTITY_ = "identity";

// The paths of earlier releases. An old group comes before its members.
constexpr struct {
    char const* parent;
    char const* name;
    char const* target;
} ALIASES_[] = {
    {"", "dect", "orlo"},
    {"dect", "handset", "orlo dect handset"},
    {"orlo", "handset", "orlo dect handset"},
    {"dect handset", "name", "orlo dect handset name"},
    {"dect handset", "disable-continuous-ring", "orlo dect handset disable-continuous-ring"},
    {"dect handset", "deny-interception", "orlo dect handset deny-interception"},
    {"dect handset", "deny-pickup", "orlo dect handset deny-pickup"},
    {"dect", "base", "orlo dect base"},
    {"orlo", "base", "orlo dect base"},
    {"dect base", "serial", "orlo dect base serial"},
    {"dect base", "pin", "orlo dect base pin"},
    {"dect base", "handset-paging", "orlo dect base handset-paging"},
    {"dect base", "handset-delete", "orlo dect base handset-delete"},
    {"dect base", "handset-register", "orlo dect base handset-register"},
    {"dect", "early-encryption", "orlo dect base early-encryption"},
    {"orlo", "early-encryption", "orlo dect base early-encryption"},
    {"orlo dect", "early-encryption", "orlo dect base early-encryption"},
    {"dect", "sip", "orlo sip"},
    {"dect sip", "name", "orlo sip name"},
    {"dect sip", "login", "orlo sip login"},
    {"dect sip", "password", "orlo sip password"},
    {"dect sip", "domain", "orlo sip domain"},
    {"dect sip", "identity", "orlo sip identity"},
    {"dect sip", "display-name", "orlo sip display-name"},
    {"dect sip", "registration-uri", "orlo sip registration-uri"},
    {"dect sip", "proxy", "orlo sip proxy"},
    {"dect sip", "digit-map", "orlo sip digit-map"},
    {"dect sip", "substitute", "orlo sip substitute"},
    {"dect sip", "incoming-mask", "orlo sip incoming-mask"},
    {"dect sip", "outgoing-mask", "orlo sip outgoing-mask"},
    {"dect sip", "reg-timeout", "orlo sip reg-timeout"},
    {"dect sip", "keepalive", "orlo sip keepalive"},
    {"dect sip", "disable-stun", "orlo sip disable-stun"},
    {"dect sip", "melody", "orlo sip melody"},
    {"dect sip", "dtmf-mode", "orlo sip dtmf-mode"},
    {"dect sip", "transport", "orlo sip transport"},
    {"dect sip", "audio-protocol", "orlo sip audio-protocol"},
    {"dect sip", "priority", "orlo sip priority"},
    {"dect sip", "selection-id", "orlo sip selection-id"},
    {"dect sip", "session-timer-mode", "orlo sip session-timer-mode"},
    {"dect sip", "session-timer", "orlo sip session-timer"},
    {"dect sip", "tls-security-mode", "orlo sip tls-security-mode"},
    {"dect sip", "registration-retry", "orlo sip registration-retry"},
    {"dect sip", "registration-first-retry", "orlo sip registration-first-retry"},
    {"dect sip", "codec", "orlo sip codec"},
    {"dect sip", "deny-interception", "orlo sip deny-interception"},
    {"dect sip", "deny-pickup", "orlo sip deny-pickup"},
    {"dect sip", "lock-codec", "orlo sip lock-codec"},
    {"dect sip", "dnd", "orlo sip dnd"},
    {"dect sip", "forward", "orlo sip forward"},
    {"dect sip", "forward-if-busy", "orlo sip forward-if-busy"},
    {"dect sip", "forward-if-timeout", "orlo sip forward-if-timeout"},
    {"dect sip", "dnd-schedule", "orlo sip dnd-schedule"},
    {"dect sip", "forward-schedule", "orlo sip forward-schedule"},
    {"dect sip", "forward-if-busy-schedule", "orlo sip forward-if-busy-schedule"},
    {"dect sip", "forward-if-timeout-schedule", "orlo sip forward-if-timeout-schedule"},
    {"dect sip", "dtmf-flash-signal", "orlo sip dtmf-flash-signal"},
    {"dect sip", "sdp-nat-rewrite", "orlo sip sdp-nat-rewrite"},
    {"dect sip", "disable-force-registration-retry", "orlo sip disable-force-registration-retry"},
    {"dect sip", "disable", "orlo sip disable"},
    {"dect", "sip-common", "orlo sip-common"},
    {"dect sip-common", "stun-server", "orlo sip-common stun-server"},
    {"dect sip-common", "outbound-proxy", "orlo sip-common outbound-proxy"},
    {"dect sip-common", "agent", "orlo sip-common agent"},
    {"dect sip-common", "rtp-port", "orlo sip-common rtp-port"},
    {"dect sip-common", "local-port", "orlo sip-common udp-port"},
    {"dect sip-common", "udp-port", "orlo sip-common udp-port"},
    {"dect sip-common", "tcp-port", "orlo sip-common tcp-port"},
    {"dect sip-common", "tls-port", "orlo sip-common tls-port"},
    {"dect sip-common", "tcp-keepalive", "orlo sip-common tcp-keepalive"},
    {"dect sip-common", "tls-keepalive", "orlo sip-common tls-keepalive"},
    {"dect sip-common", "sdp", "orlo sip-common sdp"},
    {"dect sip-common sdp", "rtcp", "orlo sip-common sdp rtcp"},
    {"dect sip-common sdp", "tias", "orlo sip-common sdp tias"},
    {"dect sip-common", "g726-dynamic-payload", "orlo sip-common g726-dynamic-payload"},
    {"dect sip-common", "unescape-hash-char", "orlo sip-common unescape-hash-char"},
    {"dect", "call-history", "orlo call-history"},
    {"dect call-history", "clear", "orlo call-history clear"},
    {"dect call-history", "directory", "orlo call-history directory"},
    {"dect call-history", "length", "orlo call-history length"},
    {"dect call-history", "handset-edit", "orlo call-history handset-edit"},
    {"dect call-history", "filter", "orlo call-history filter"},
    {"dect call-history", "delete-call", "orlo call-history delete-call"},
    {"dect call-history", "dump", "orlo call-history dump"},
    {"dect", "rpc", "orlo rpc"},
    {"dect", "add-to-config", "orlo add-to-config"},
    {"dect", "parallel", "orlo parallel"},
    {"dect parallel", "disable", "orlo parallel disable"},
    {"dect parallel", "toggle", "orlo parallel toggle"},
    {"dect parallel", "hold-resume", "orlo parallel hold-resume"},
    {"dect parallel", "accept", "orlo parallel accept"},
    {"dect parallel", "reject", "orlo parallel reject"},
    {"dect parallel", "release-passive", "orlo parallel release-passive"},
    {"dect parallel", "release-active", "orlo parallel release-active"},
    {"dect parallel", "replace", "orlo parallel replace"},
    {"dect parallel", "transfer", "orlo parallel transfer"},
    {"dect parallel", "intercept", "orlo parallel intercept"},
    {"dect parallel", "call-internal", "orlo parallel call-internal"},
    {"dect parallel", "call-external", "orlo parallel call-external"},
    {"dect", "phonebook", "orlo phonebook"},
    {"dect phonebook", "length", "orlo phonebook length"},
    {"dect phonebook", "handset-edit", "orlo phonebook handset-edit"},
    {"dect phonebook", "last-name-first", "orlo phonebook last-name-first"},
    {"dect phonebook", "match-length", "orlo phonebook match-length"},
    {"dect", "postdial", "orlo postdial"},
    {"dect postdial", "key", "orlo postdial key"},
    {"dect postdial", "pre-timer", "orlo postdial pre-timer"},
    {"dect postdial", "mid-timer", "orlo postdial mid-timer"},
    {"dect postdial", "post-timer", "orlo postdial post-timer"},
    {"dect base", "dial-digit-timer", "orlo phone dial-digit-timer"},
    {"dect base", "offhook-timer", "orlo phone offhook-timer"},
    {"dect base", "handset-poll-timer", "orlo dect base handset-poll-interval"},
    {"orlo base", "dial-digit-timer", "orlo phone dial-digit-timer"},
    {"orlo base", "offhook-timer", "orlo phone offhook-timer"},
    {"orlo base", "handset-poll-timer", "orlo dect base handset-poll-interval"},
    {"orlo phone", "online-poll-timer", "orlo dect base handset-poll-interval"},
    {"orlo dect", "handset-poll-interval", "orlo dect base handset-poll-interval"},
    {"service", "dect", "service orlo"},
};

// What `orlo sip identity` used to be called.
struct DectSipId : OfLine<Action> {
    explicit DectSipId(Manager& manager)
        : OfLine(
              manager, "dect sip",
              {.name = "id", .sortKey = 99, .help = "set SIP line ID", .flags = HIDDEN | NO_FORM}),
          identity_(manager, SIP_LINE, ARG_IDENTITY_)
    {}

    void GetArgumentParser(Request const& /*request*/, Argument::Root& root) const override
    {
        root << Argument::String(ARG_IDENTITY_);
    }

    ReturnT Run(Request const& request) const override
    {
        return request.No() ? identity_.Reset(request)
                            : identity_.Set(request, request.Get(ARG_IDENTITY_));
    }

private:
    Parameter identity_;
};

} // namespace

bool RegisterLegacy(Module& module, Manager& manager)
{
    for (auto const& [parent, name, target] : ALIASES_) {
        if (!Register<::Command::Obsolete>(module, parent, name, target)) {
            return false;
        }
        // The old action lives under the old group, so it comes right after the group's alias.
        if (CString(target) == "orlo sip" && !Register<DectSipId>(module, manager)) {
            return false;
        }
    }
    return true;
}

} // namespace Orlo::Command
