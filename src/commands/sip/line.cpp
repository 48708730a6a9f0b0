#include "commands/commands.h"
#include "commands/parameter_families.h"

namespace Orlo::Command {
namespace {

constexpr CString ARG_DSCP_ = "dscp";
constexpr CString ARG_MODE_ = "mode";
constexpr CString ARG_NAME_ = "name";
constexpr CString ARG_SO_PRIO_ = "so_prio";
constexpr CString ARG_TIMEOUT_ = "timeout";
constexpr CString ARG_TIMER_ = "timer";
constexpr CString ARG_URI_ = "uri";

struct OrloSip : On<Setting> {
    explicit OrloSip(Manager& manager)
        : On(manager, "orlo",
             {.name = "sip", .sortKey = 3, .help = "configure SIP lines", .flags = NO_FORM_REMOVES},
             "(orlo-sip)")
    {}

    void GetArgumentParser(Request const& /*request*/, Argument::Root& root) const override
    {
        root << Argument::List(ARG_ID_, Util::StringListMaker(object_, &Manager::GetSipIds),
                               Behaviour::OPEN);
    }

    void GetArgumentParserNo(Request const& /*request*/, Argument::Root& root) const override
    {
        root << Argument::List(ARG_ID_, Util::StringListMaker(object_, &Manager::GetSipIds),
                               Behaviour::CLOSED);
    }

    // Anybody may enter the mode of a line.
    void GetAccess(Request const& request, Access& access) const override
    {
        if (request.No()) {
            GuardLine(object_, request, access);
        }
    }

    void Execute(Request const& request, Response& /*response*/) const override
    {
        CString const id = request.Get(ARG_ID_);
        (request.No() ? object_.DeleteSip(id) : object_.CreateSip(id)).Ignore();
    }

    void GetConfig(Request const& /*request*/, Config& config) const override
    {
        if (StringVector ids; object_.GetSipIds(ids)) {
            AddLines(config, ARG_ID_, ids);
        }
    }
};

struct OrloSipName : Text {
    explicit OrloSipName(Manager& manager)
        : Text(manager, SIP_LINE, {.name = "name", .sortKey = 1, .help = "set SIP line name"})
    {}
};

struct OrloSipLogin : Text {
    explicit OrloSipLogin(Manager& manager)
        : Text(manager, SIP_LINE, {.name = "login", .sortKey = 2, .help = "set SIP login"})
    {}
};

struct OrloSipPassword : Text {
    explicit OrloSipPassword(Manager& manager)
        : Text(manager, SIP_LINE, {.name = "password", .sortKey = 3, .help = "set SIP password"})
    {}

    bool Read(Request const& request, String& value) const override
    {
        if (!Text::Read(request, value)) {
            return false;
        }
        bool const hidden = HidesSecrets(request) || IsLineReserved(manager_, request);
        return !hidden || Render(Argument::Password::SCRAMBLED, value);
    }
};

struct OrloSipDomain : Text {
    explicit OrloSipDomain(Manager& manager)
        : Text(manager, SIP_LINE, {.name = "domain", .sortKey = 4, .help = "set SIP domain"})
    {}
};

struct OrloSipIdentity : Text {
    explicit OrloSipIdentity(Manager& manager)
        : Text(manager, SIP_LINE, {.name = "identity", .sortKey = 5, .help = "set SIP identity"})
    {}
};

struct OrloSipDisplayName : Text {
    explicit OrloSipDisplayName(Manager& manager)
        : Text(manager, SIP_LINE,
               {.name = "display-name",
                .sortKey = 6,
                .argument = ARG_NAME_,
                .help = "set SIP display-name"})
    {}
};

struct OrloSipRegistrationUri : Text {
    explicit OrloSipRegistrationUri(Manager& manager)
        : Text(manager, SIP_LINE,
               {.name = "registration-uri",
                .sortKey = 7,
                .argument = ARG_URI_,
                .help = "set SIP registration URI"})
    {}
};

struct OrloSipProxy : Text {
    explicit OrloSipProxy(Manager& manager)
        : Text(manager, SIP_LINE, {.name = "proxy", .sortKey = 8, .help = "set SIP proxy"})
    {}
};

struct OrloSipRegTimeout : Number {
    explicit OrloSipRegTimeout(Manager& manager)
        : Number(manager, SIP_LINE,
                 {.name = "reg-timeout",
                  .sortKey = 13,
                  .argument = ARG_TIMEOUT_,
                  .help = "set SIP registration timeout"})
    {}
};

struct OrloSipKeepalive : Number {
    explicit OrloSipKeepalive(Manager& manager)
        : Number(manager, SIP_LINE,
                 {.name = "keepalive", .sortKey = 14, .help = "set SIP keepalive interval"})
    {}
};

struct OrloSipDisableStun : Switch {
    explicit OrloSipDisableStun(Manager& manager)
        : Switch(manager, SIP_LINE, {.name = "disable-stun", .sortKey = 15, .help = "disable STUN"})
    {}
};

struct OrloSipTransport : Choice {
    explicit OrloSipTransport(Manager& manager)
        : Choice(manager, SIP_LINE,
                 {.name = "transport",
                  .sortKey = 18,
                  .help = "select SIP transport",
                  .defaults = true},
                 Sip::TRANSPORTS)
    {}
};

struct OrloSipSessionTimerMode : Choice {
    explicit OrloSipSessionTimerMode(Manager& manager)
        : Choice(manager, SIP_LINE,
                 {.name = "session-timer-mode",
                  .sortKey = 23,
                  .argument = ARG_MODE_,
                  .help = "set SIP session timer mode",
                  .defaults = true},
                 Sip::SESSION_TIMER_MODES)
    {}
};

struct OrloSipSessionTimer : Number {
    explicit OrloSipSessionTimer(Manager& manager)
        : Number(manager, SIP_LINE,
                 {.name = "session-timer",
                  .sortKey = 24,
                  .argument = ARG_TIMER_,
                  .help = "set SIP session timer",
                  .defaults = true})
    {}
};

struct OrloSipTlsSecurityMode : Choice {
    explicit OrloSipTlsSecurityMode(Manager& manager)
        : Choice(manager, SIP_LINE,
                 {.name = "tls-security-mode",
                  .sortKey = 25,
                  .argument = ARG_MODE_,
                  .help = "set SIP TLS security mode",
                  .defaults = true},
                 Sip::TLS_SECURITY_MODES)
    {}
};

struct OrloSipDisableExtendedKeepalive : Switch {
    explicit OrloSipDisableExtendedKeepalive(Manager& manager)
        : Switch(manager, SIP_LINE,
                 {.name = "disable-extended-keepalive",
                  .sortKey = 27,
                  .help = "disable extended SIP keepalive"})
    {}
};

struct OrloSipRegistrationRetry : Number {
    explicit OrloSipRegistrationRetry(Manager& manager)
        : Number(manager, SIP_LINE,
                 {.name = "registration-retry",
                  .sortKey = 28,
                  .argument = ARG_TIMEOUT_,
                  .help = "set SIP registration retry timeout",
                  .defaults = true})
    {}
};

struct OrloSipRegistrationFirstRetry : Number {
    explicit OrloSipRegistrationFirstRetry(Manager& manager)
        : Number(manager, SIP_LINE,
                 {.name = "registration-first-retry",
                  .sortKey = 29,
                  .argument = ARG_TIMEOUT_,
                  .help = "set SIP registration first retry timeout",
                  .defaults = true})
    {}
};

struct OrloSipQos : OfLine<Group> {
    explicit OrloSipQos(Manager& manager)
        : OfLine(manager, SIP_LINE.path,
                 {.name = "qos",
                  .sortKey = 30,
                  .help = "configure Quality of Service",
                  .flags = HIDDEN},
                 "(sip-qos)")
    {}
};

struct OrloSipQosSipSoPrio : Numeral {
    explicit OrloSipQosSipSoPrio(Manager& manager)
        : Numeral(manager, SIP_LINE_QOS,
                  {.name = "sip-so-prio",
                   .sortKey = 1,
                   .argument = ARG_SO_PRIO_,
                   .help = "set SO_PRIORITY for SIP",
                   .flags = HIDDEN,
                   .defaults = true})
    {}
};

struct OrloSipQosSipDscp : Numeral {
    explicit OrloSipQosSipDscp(Manager& manager)
        : Numeral(manager, SIP_LINE_QOS,
                  {.name = "sip-dscp",
                   .sortKey = 2,
                   .argument = ARG_DSCP_,
                   .help = "set DSCP for SIP",
                   .flags = HIDDEN,
                   .defaults = true})
    {}
};

struct OrloSipQosRtpSoPrio : Numeral {
    explicit OrloSipQosRtpSoPrio(Manager& manager)
        : Numeral(manager, SIP_LINE_QOS,
                  {.name = "rtp-so-prio",
                   .sortKey = 3,
                   .argument = ARG_SO_PRIO_,
                   .help = "set SO_PRIORITY for RTP",
                   .flags = HIDDEN,
                   .defaults = true})
    {}
};

struct OrloSipQosRtpDscp : Numeral {
    explicit OrloSipQosRtpDscp(Manager& manager)
        : Numeral(manager, SIP_LINE_QOS,
                  {.name = "rtp-dscp",
                   .sortKey = 4,
                   .argument = ARG_DSCP_,
                   .help = "set DSCP for RTP",
                   .flags = HIDDEN,
                   .defaults = true})
    {}
};

struct OrloSipSdpNatRewrite : Switch {
    explicit OrloSipSdpNatRewrite(Manager& manager)
        : Switch(manager, SIP_LINE,
                 {.name = "sdp-nat-rewrite",
                  .sortKey = 1126,
                  .help = "enable Contact and Via rewriting in SIP SDP NAT"})
    {}
};

struct OrloSipDisableForceRegistrationRetry : Switch {
    explicit OrloSipDisableForceRegistrationRetry(Manager& manager)
        : Switch(manager, SIP_LINE,
                 {.name = "disable-force-registration-retry",
                  .sortKey = 1137,
                  .help = "disable SIP force registration retry"})
    {}
};

struct OrloSipAdminOnly : OfLine<Flag> {
    explicit OrloSipAdminOnly(Manager& manager)
        : OfLine(manager, SIP_LINE.path,
                 {.name = "admin-only", .sortKey = 1332, .help = "configure SIP line access"})
    {}

    ReturnT Set(Request const& request, bool on) const override
    {
        CString const id = request.Get(ARG_ID_);
        if (ReturnT const result = object_.SetSipAdminOnly(id, on); result.Failed()) {
            return result;
        }
        return StatusLog(MODULE_IDENT, 0x0FFF002E, "set SIP line \"%1\" to %2 mode", id,
                         on ? "admin-only" : "free");
    }

    Saved Read(Request const& request) const override
    {
        bool on = false;
        ReturnT const result = object_.GetSipAdminOnly(request.Get(ARG_ID_), on);
        return Line(result, on);
    }
};

struct OrloSipDisable : OfLine<Flag> {
    explicit OrloSipDisable(Manager& manager)
        : OfLine(manager, SIP_LINE.path,
                 {.name = "disable", .sortKey = 1334, .help = "disable SIP line"})
    {}

    ReturnT Set(Request const& request, bool on) const override
    {
        return object_.SetSipDisable(request.Get(ARG_ID_), on);
    }

    Saved Read(Request const& request) const override
    {
        bool on = false;
        ReturnT const result = object_.GetSipDisable(request.Get(ARG_ID_), on);
        return Line(result, on);
    }
};

} // namespace

bool RegisterSipLine(Module& module, Manager& manager)
{
    return Register<OrloSip, OrloSipName, OrloSipLogin, OrloSipPassword, OrloSipDomain,
                    OrloSipIdentity, OrloSipDisplayName, OrloSipRegistrationUri, OrloSipProxy,
                    OrloSipRegTimeout, OrloSipKeepalive, OrloSipDisableStun, OrloSipTransport,
                    OrloSipSessionTimerMode, OrloSipSessionTimer, OrloSipTlsSecurityMode,
                    OrloSipDisableExtendedKeepalive, OrloSipRegistrationRetry,
                    OrloSipRegistrationFirstRetry, OrloSipQos, OrloSipQosSipSoPrio,
                    OrloSipQosSipDscp, OrloSipQosRtpSoPrio, OrloSipQosRtpDscp, OrloSipSdpNatRewrite,
                    OrloSipDisableForceRegistrationRetry, OrloSipDisable>(module, manager);
}

bool RegisterSipAdminOnly(Module& module, Manager& manager)
{
    return Register<OrloSipAdminOnly>(module, manager);
}

} // namespace Orlo::Command
