#include "commands/commands.h"
#include "commands/parameter_families.h"

namespace Orlo::Command {
namespace {

constexpr CString ARG_DSCP_ = "dscp";
constexpr CString ARG_END_PORT_ = "end-port";
constexpr CString ARG_INTERVAL_ = "interval";
constexpr CString ARG_PAYLOAD_ = "payload";
constexpr CString ARG_PORT_ = "port";
constexpr CString ARG_PROXY_ = "proxy";
constexpr CString ARG_SO_PRIO_ = "so_prio";
constexpr CString ARG_STUN_ = "stun";
constexpr CString ARG_TIMEOUT_ = "timeout";

struct OrloSipCommon : Group {
    OrloSipCommon()
        : Group("orlo", {.name = "sip-common", .sortKey = 4, .help = "configure SIP common"},
                "(orlo-sip-common)")
    {}
};

struct OrloSipCommonSdp : Group {
    OrloSipCommonSdp()
        : Group("orlo sip-common", {.name = "sdp", .sortKey = 11, .help = "configure SIP SDP"})
    {}
};

struct OrloSipCommonQos : Group {
    OrloSipCommonQos()
        : Group("orlo sip-common",
                {.name = "qos", .sortKey = 12, .help = "configure Quality of Service"},
                "(sip-common-qos)")
    {}
};

struct OrloSipCommonStunServer : Text {
    explicit OrloSipCommonStunServer(Manager& manager)
        : Text(manager, SIP_COMMON,
               {.name = "stun-server",
                .sortKey = 1,
                .argument = ARG_STUN_,
                .help = "set SIP STUN server"})
    {}
};

struct OrloSipCommonOutboundProxy : Text {
    explicit OrloSipCommonOutboundProxy(Manager& manager)
        : Text(manager, SIP_COMMON,
               {.name = "outbound-proxy",
                .sortKey = 2,
                .argument = ARG_PROXY_,
                .help = "set SIP outbound proxy"})
    {}
};

struct OrloSipCommonAgent : Text {
    explicit OrloSipCommonAgent(Manager& manager)
        : Text(manager, SIP_COMMON,
               {.name = "agent", .sortKey = 3, .help = "set SIP user agent", .defaults = true})
    {}
};

struct OrloSipCommonRtpPort : On<Setting> {
    explicit OrloSipCommonRtpPort(Manager& manager)
        : On(manager, SIP_COMMON.path,
             {.name = "rtp-port",
              .sortKey = 4,
              .help = "set SIP RTP port range",
              .flags = NO_FORM_REMOVES})
    {}

    void GetArgumentParser(Request const& /*request*/, Argument::Root& root) const override
    {
        root << Argument::Int(ARG_PORT_) << Argument::Keyword("through")
             << Argument::Int(ARG_END_PORT_);
    }

    void Execute(Request const& request, Response& /*response*/) const override
    {
        if (request.No()) {
            object_.RstSipRtpRange().Ignore();
        } else {
            object_.SetSipRtpRange(request.Get(ARG_PORT_), request.Get(ARG_END_PORT_)).Ignore();
        }
    }

    void GetConfig(Request const& /*request*/, Config& config) const override
    {
        uint32_t port = 0;
        uint32_t endPort = 0;
        if (!object_.GetSipRtpRange(port, endPort).Failed()) {
            config.Add(ARG_PORT_, port);
            config.Add(ARG_END_PORT_, endPort);
            config.EndLine();
        }
    }
};

struct OrloSipCommonUdpPort : Numeral {
    explicit OrloSipCommonUdpPort(Manager& manager)
        : Numeral(manager, SIP_COMMON,
                  {.name = "udp-port",
                   .sortKey = 5,
                   .argument = ARG_PORT_,
                   .help = "set SIP UDP port",
                   .defaults = true})
    {}
};

struct OrloSipCommonTcpPort : Number {
    explicit OrloSipCommonTcpPort(Manager& manager)
        : Number(manager, SIP_COMMON,
                 {.name = "tcp-port",
                  .sortKey = 6,
                  .argument = ARG_PORT_,
                  .help = "set SIP TCP port",
                  .defaults = true})
    {}
};

struct OrloSipCommonTlsPort : Number {
    explicit OrloSipCommonTlsPort(Manager& manager)
        : Number(manager, SIP_COMMON,
                 {.name = "tls-port",
                  .sortKey = 7,
                  .argument = ARG_PORT_,
                  .help = "set SIP TLS port",
                  .defaults = true})
    {}
};

struct OrloSipCommonDisableDnsSrv : Switch {
    explicit OrloSipCommonDisableDnsSrv(Manager& manager)
        : Switch(manager, SIP_COMMON,
                 {.name = "disable-dns-srv",
                  .sortKey = 8,
                  .help = "disable SIP DNS SRV resolving",
                  .defaults = true})
    {}
};

struct OrloSipCommonTcpKeepalive : Number {
    explicit OrloSipCommonTcpKeepalive(Manager& manager)
        : Number(manager, SIP_COMMON,
                 {.name = "tcp-keepalive",
                  .sortKey = 9,
                  .argument = ARG_INTERVAL_,
                  .help = "set SIP TCP keepalive interval",
                  .defaults = true})
    {}
};

struct OrloSipCommonTlsKeepalive : Number {
    explicit OrloSipCommonTlsKeepalive(Manager& manager)
        : Number(manager, SIP_COMMON,
                 {.name = "tls-keepalive",
                  .sortKey = 10,
                  .argument = ARG_INTERVAL_,
                  .help = "set SIP TLS keepalive interval",
                  .defaults = true})
    {}
};

struct OrloSipCommonSdpRtcp : Switch {
    explicit OrloSipCommonSdpRtcp(Manager& manager)
        : Switch(manager, SIP_COMMON_SDP,
                 {.name = "rtcp", .sortKey = 121, .help = "enable SIP SDP RTCP"})
    {}
};

struct OrloSipCommonSdpTias : Switch {
    explicit OrloSipCommonSdpTias(Manager& manager)
        : Switch(manager, SIP_COMMON_SDP,
                 {.name = "tias", .sortKey = 142, .help = "enable SIP SDP TIAS"})
    {}
};

struct OrloSipCommonQosSipSoPrio : Numeral {
    explicit OrloSipCommonQosSipSoPrio(Manager& manager)
        : Numeral(manager, SIP_COMMON_QOS,
                  {.name = "sip-so-prio",
                   .sortKey = 1,
                   .argument = ARG_SO_PRIO_,
                   .help = "set SO_PRIORITY for SIP",
                   .defaults = true})
    {}
};

struct OrloSipCommonQosSipDscp : Numeral {
    explicit OrloSipCommonQosSipDscp(Manager& manager)
        : Numeral(manager, SIP_COMMON_QOS,
                  {.name = "sip-dscp",
                   .sortKey = 2,
                   .argument = ARG_DSCP_,
                   .help = "set DSCP for SIP",
                   .defaults = true})
    {}
};

struct OrloSipCommonQosRtpSoPrio : Numeral {
    explicit OrloSipCommonQosRtpSoPrio(Manager& manager)
        : Numeral(manager, SIP_COMMON_QOS,
                  {.name = "rtp-so-prio",
                   .sortKey = 3,
                   .argument = ARG_SO_PRIO_,
                   .help = "set SO_PRIORITY for RTP",
                   .defaults = true})
    {}
};

struct OrloSipCommonQosRtpDscp : Numeral {
    explicit OrloSipCommonQosRtpDscp(Manager& manager)
        : Numeral(manager, SIP_COMMON_QOS,
                  {.name = "rtp-dscp",
                   .sortKey = 4,
                   .argument = ARG_DSCP_,
                   .help = "set DSCP for RTP",
                   .defaults = true})
    {}
};

struct OrloSipCommon100Rel : Switch {
    explicit OrloSipCommon100Rel(Manager& manager)
        : Switch(manager, SIP_COMMON,
                 {.name = "100rel",
                  .sortKey = 13,
                  .help = "Enable 100rel/PRACK SIP extension",
                  .defaults = true},
                 ON_BY_DEFAULT)
    {}
};

struct OrloSipCommonTdTimeout : Number {
    explicit OrloSipCommonTdTimeout(Manager& manager)
        : Number(manager, SIP_COMMON,
                 {.name = "td-timeout",
                  .sortKey = 14,
                  .argument = ARG_TIMEOUT_,
                  .help = "set SIP TD timeout",
                  .defaults = true})
    {}
};

struct OrloSipCommonDisableTlsValidation : Switch {
    explicit OrloSipCommonDisableTlsValidation(Manager& manager)
        : Switch(manager, SIP_COMMON,
                 {.name = "disable-tls-validation",
                  .sortKey = 15,
                  .help = "Disable verification of SIP proxy with CA certificate when SIP TLS "
                          "transport in use",
                  .defaults = true},
                 STORES)
    {}
};

struct OrloSipCommonG726DynamicPayload : Number {
    explicit OrloSipCommonG726DynamicPayload(Manager& manager)
        : Number(manager, SIP_COMMON,
                 {.name = "g726-dynamic-payload",
                  .sortKey = 108,
                  .argument = ARG_PAYLOAD_,
                  .help = "enable SIP G726 dynamic payload"})
    {}
};

struct OrloSipCommonUnescapeHashChar : Switch {
    explicit OrloSipCommonUnescapeHashChar(Manager& manager)
        : Switch(manager, SIP_COMMON,
                 {.name = "unescape-hash-char",
                  .sortKey = 122,
                  .help = "unescape # char in outgoing SIP URI"})
    {}
};

} // namespace

bool RegisterSipCommon(Module& module, Manager& manager)
{
    return Register<OrloSipCommon, OrloSipCommonSdp, OrloSipCommonQos>(module) &&
           Register<OrloSipCommonStunServer, OrloSipCommonOutboundProxy, OrloSipCommonAgent,
                    OrloSipCommonRtpPort, OrloSipCommonUdpPort, OrloSipCommonTcpPort,
                    OrloSipCommonTlsPort, OrloSipCommonDisableDnsSrv, OrloSipCommonTcpKeepalive,
                    OrloSipCommonTlsKeepalive, OrloSipCommonSdpRtcp, OrloSipCommonSdpTias,
                    OrloSipCommonQosSipSoPrio, OrloSipCommonQosSipDscp, OrloSipCommonQosRtpSoPrio,
                    OrloSipCommonQosRtpDscp, OrloSipCommon100Rel, OrloSipCommonDisableTlsValidation,
                    OrloSipCommonG726DynamicPayload, OrloSipCommonUnescapeHashChar,
                    OrloSipCommonTdTimeout>(module, manager);
}

} // namespace Orlo::Command
