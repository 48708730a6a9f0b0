#include "host/values/integer.h"
#include "sip/line.h"

#include <bit>

namespace Orlo {
namespace {

// The keys of one line.
class LineWriter_ {
public:
    LineWriter_(Io::OStream& out, CString const& prefix) : out_(out), prefix_(prefix) {}

    void operator()(Pieces pieces) const
    {
        out_ << prefix_;
        for (Piece const& piece : pieces) {
            out_ << piece;
        }
        out_ << Io::Endl;
    }

private:
    Io::OStream& out_;
    CString prefix_;
};

CString Scheme_(Parameters const& params)
{
    bool const secure = params.Stored("transport").StartsWith("tls") &&
                        params.Stored("tls-security-mode") == "sips";
    return secure ? "sips:" : "sip:";
}

// The daemon takes a choice by its number.
void WriteChoices_(LineWriter_ const& write, Parameters const& params)
{
    static constexpr CString SRTP_USES[] = {"rtp", "both", "srtp"};
    static constexpr struct {
        CString name;
        CString key;
        StringTable values;
    } CHOICES[] = {
        {"dtmf-mode", "dtmf_mode=", Sip::DTMF_MODES},
        {"audio-protocol", "use_srtp=", SRTP_USES},
        {"session-timer-mode", "use_session_timer=", Sip::SESSION_TIMER_MODES},
    };

    for (auto const& [name, key, values] : CHOICES) {
        if (CString const value = params.Stored(name); !value.Empty()) {
            write({key, IndexOf(values, value)});
        }
    }
}

// A line without a selection id still needs an id, and takes the smallest one left.
void WriteId_(LineWriter_ const& write, Parameters const& params, uint32_t& takenIds)
{
    CString const selectionId = params.Stored("selection-id");
    if (selectionId.Empty()) {
        int const id = std::countr_one(takenIds);
        takenIds |= 1U << id;
        write({"id=", id});
    } else {
        write({"id=", selectionId});
    }
    write({"use_hash_select=", int{!selectionId.Empty()}});
}

void WriteAddresses_(LineWriter_ const& write, Parameters const& params)
{
    if (CString const uri = params.Stored("registration-uri"); !uri.Empty()) {
        write({"reg_uri=", Scheme_(params), uri});
    }
    CString const identity = params.Stored("identity");
    CString const domain = params.Stored("domain");
    if (!identity.Empty() && !domain.Empty()) {
        CString const name = params.Stored("display-name");
        write({"sip_id=", name.Empty() ? "" : "\"", name, name.Empty() ? "" : "\" ", "<",
               Scheme_(params), identity, "@", domain, ">"});
    }
}

void WriteNatTraversal_(LineWriter_ const& write, Parameters const& params)
{
    bool const stun = !params.IsOn("disable-stun");
    int const rewrite = params.IsOn("sdp-nat-rewrite") ? 1 : 0;

    write({"use_stun_sip=", int{stun}});
    write({"use_stun_media=", int{stun}});
    write({"allow_sdp_nat_rw=", rewrite});
    write({"allow_ct_rewrite=", stun ? 2 : rewrite});
    write({"allow_via_rewrite=", stun ? 2 : rewrite});
}

void WriteCallHandling_(LineWriter_ const& write, Sip::Line const& line)
{
    Parameters const& params = line.params;

    if (!params.Stored("blacklist").Empty() && params.IsOn("enable-blacklist")) {
        write({"blacklist=", params.Stored("blacklist")});
    }
    if (!params.Stored("whitelist").Empty() && params.IsOn("enable-whitelist")) {
        write({"whitelist=", params.Stored("whitelist")});
    }
    write({"force_reg_retry=", int{!params.IsOn("disable-force-registration-retry")}});
    if (CString const seconds = params.Stored("forward-timeout"); !seconds.Empty()) {
        write({"fwd_timeout_timer=", seconds, "000"});
    }
    for (auto const& [index, cadence, digitMap] : line.cadenceRules) {
        write({"cadence_rules[", index, "].rule=", digitMap});
        write({"cadence_rules[", index, "].cadence=", cadence});
    }
}

} // namespace

ReturnT Sip::WriteConfig(Io::OStream& out) const
{
    Lock const lock(mutex_);

    common_.WriteConfig(out, "sip.");
    if (ReturnT const written = WriteNameServer_(out); written.Failed()) {
        return written;
    }
    if (!common_.IsOn("disable-tls-validation")) {
        out << "sip.tls.verify_server=1" << Io::Endl;
        out << "sip.tls.ca_list_path=/etc/ssl/certshashed/" << Io::Endl;
    }

    uint32_t takenIds = 0; // a bit for each
    for (Line const& line : lines_) {
        if (uint32_t id = 0; Integer::Parse(line.params.Stored("selection-id"), id)) {
            takenIds |= 1U << id;
        }
    }
    String prefix;
    for (size_t position = 0; position < lines_.Size(); ++position) {
        if (!prefix.Concat("sip.lines[", position, "].")) {
            return StatusLog(IDENT, 0xCFFE0BAE);
        }
        WriteLine_(out, lines_[position], prefix, takenIds);
    }
    return StatusLog(IDENT, out.Good() ? 0x0FFF0CC6 : 0xCFFD0CC3);
}

void Sip::OnConfigWritten()
{
    Lock const lock(mutex_);

    reordered_ = false;
}

ReturnT Sip::WriteNameServer_(Io::OStream& out) const
{
    if (common_.IsOn("disable-dns-srv")) {
        return {};
    }
    if (mode_.ActiveType() == Core::Mode::ROUTER) {
        out << "sip.name_server=127.0.0.1" << Io::Endl;
        return {};
    }
    AutoPVector<Dns::Rule> servers;
    if (dns_.GetNameServers(servers).Failed()) {
        return StatusLog(IDENT, 0xCFFE0B91);
    }
    if (!servers.Empty()) {
        out << "sip.name_server=" << servers[0].Address() << Io::Endl;
    }
    return {};
}

void Sip::WriteLine_(Io::OStream& out, Line const& line, CString const& prefix,
                     uint32_t& takenIds) const
{
    LineWriter_ const write(out, prefix);
    Parameters const& params = line.params;

    write({"enabled=", int{!line.disabled}});
    if (CString const proxy = params.Stored("proxy"); !proxy.Empty()) {
        CString const transport = params.Stored("transport");
        write({"proxy=", Scheme_(params), proxy, transport.Empty() ? "" : ";transport=", transport,
               ";lr;hide"});
    }
    if (!common_.Stored("rtp-port").Empty() && !common_.Stored("rtp-range").Empty()) {
        write({"rtp_port=", common_.Stored("rtp-port")});
        write({"rtp_port_range=", common_.Stored("rtp-range")});
    }
    WriteChoices_(write, params);
    params.WriteConfig(out, prefix, {{"name", line.id}});
    WriteId_(write, params, takenIds);
    WriteAddresses_(write, params);
    WriteNatTraversal_(write, params);
    WriteCallHandling_(write, line);
}

} // namespace Orlo
