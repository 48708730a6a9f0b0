/*
 * Holds the settings of the FXS adapter and its two ports, and offers them for reading, changing,
 * resetting and export. The rule tables name each setting with its range or list and default. A
 * port id selects the adapter's section or a port's section, and that section does the checking
 * and storing. The two are coupled through the country, whose value decides the default impedance
 * of the ports, so a change of country has to refresh that default. Methods that touch members
 * after construction take the same mutex, while the static helpers work without it. Paging goes
 * out as text commands over the RPC link, and the bootloader start runs as a separate process.
 */
#include "phone/fxs.h"

#include "core/message.h"
#include "core/program.h"
#include "host/process/process.h"
#include "host/values/integer.h"

namespace Orlo {
namespace {

using namespace Rows;

constexpr CString BOOT_CONFIG_FILE_ = "/var/run/orlo-fxs-boot.conf";
// The header promises callers a wait of up to 20 s, so the two have to change together.
constexpr Time::Span BOOT_TIMEOUT_ = 20000ms;

// Used both by the rules for the two echo cancellation thresholds and by CheckEchoCancThresholds,
// so that a value accepted in one place is not out of range in the other.
constexpr uint32_t THRESHOLD_MIN_ = 1;
constexpr uint32_t THRESHOLD_MAX_ = 127;

constexpr CString PULSE_DIAL_MODES[] = {"0", "1", "2"};

// Serves as the list of permitted values for "country", as the answer of GetCountryCodes and as
// the text in the status XML. A code added here gets the "270_750_150" impedance unless
// ImpedanceOfCountry_ names it.
constexpr CString COUNTRY_CODES[] = {
    "BA", "BG", "CA", "CH", "CZ", "DE", "DK", "EE", "ES", "FI", "FR", "GR", "HR", "HU", "IS", "IT",
    "KZ", "LI", "LT", "LV", "NO", "PL", "PT", "RO", "RS", "RU", "SE", "SI", "SK", "TR", "UA",
};

// Each preset that ImpedanceOfCountry_ can return has to stay in this list, because it becomes the
// default of a rule that is limited to these values.
constexpr CString PORT_IMPEDANCES[] = {
    "110_820_110", "120_820_110",  "150_510_47",   "150_830_72",   "180_630_60",   "200_560_100",
    "200_680_100", "200_1000_100", "220_820_115",  "220_820_120",  "220_820_150",  "270_750_150",
    "270_910_120", "290_925_165",  "293_1080_230", "300_1000_220", "320_1050_230", "350_1000_210",
    "370_620_310", "400_500_50",   "400_500_300",  "400_500_330",  "400_700_200",  "600_0_0",
    "900_0_0",     "900_INF_2160", "1200_0_0",
};

// The defaults of "country" and "impedance" are worked out at run time.
// clang-format off
constexpr RuleRow COMMON_RULES_[] = {
    UInt({"init-timer", "init_timer=", "Timer to exit on DECT dongle initialization failure", "15000"}, 1000, 300000),
    UInt({"led-blinking-timer", "led_on_call_timer=", "LED blinking period during calls", "1000"}, 0, 60000),
    UInt({"unmute-timer", "unmute_timer=", "Delay before unmuting the voice channel", "200"}, 0, 5000),
    UInt({Fxs::MUTE_THRESHOLD, "echo_canc_mute_th=", "Echo cancellation mute threshold", "20"}, THRESHOLD_MIN_, THRESHOLD_MAX_),
    UInt({Fxs::UNMUTE_THRESHOLD, "echo_canc_unmute_th=", "Echo cancellation unmute threshold", "15"}, THRESHOLD_MIN_, THRESHOLD_MAX_),
    UInt({"echo-canc-mode", "echo_canc_mode=", "Echo cancellation mode", "1"}, 0, 3),
    List({"pulse-dial-mode", "enable_pulse_dial=", "Pulse dialing mode", "1"}, PULSE_DIAL_MODES),
    Bool({"force-calibration", "force_lbcal=", "Force FXS longitudinal balance calibration on start", "0"}),
    List({"country", "country=", "Country for FXS configuration"}, COUNTRY_CODES),
};

// One table serves both ports, so a default changed at run time changes for both of them.
constexpr RuleRow PORT_RULES_[] = {
    Bool({"enabled", "enabled=", "Enable the port", "1"}),
    Str({"name", "name=", "FXS port name"}, {100}),
    Str({"int-number", "int_number=", "Intercom number"}, {20}),
    Bool({"interceptable", "interceptable=", "Whether calls from/to this port may be intercepteble calls", "1"}),
    Bool({"pickupable", "pickupable=", "Whether calls to this port may be picked up by another port", "1"}),
    Bool({"hash-ends-dial", "hash_ends_dial=", "Whether dialing # sends the call to line", "1"}),
    Bool({"cid-2-enabled", "cid_2_enabled=", "Enable CID Type 2 (CW CID)", "1"}),
    Bool({"avoid-20-cid-2", "avoid_20_cid_2=", "Avoid to send CID Type 2 with specific length", "1"}),
    Int({"volume-rx", "volume_rx=", "Voice receive volume", "-4"}, -30, 6),
    Int({"volume-tx", "volume_tx=", "Voice transmit volume", "-4"}, -30, 6),
    Bool({"echo-canc-enabled", "echo_canc_enabled=", "Enable echo cancellation", "1"}),
    List({"impedance", "impedance=", "Impedance preset"}, PORT_IMPEDANCES),
};
// clang-format on

constexpr Parameters::Dialect DIALECT_ = {
    .ident = Fxs::IDENT,
    .unknownFormat = "FXS %1 parameter \"%2\" is unknown",
    .set = {0x89E9003D, 0xCFFE0237, 0xCFFE024B, Fxs::PARAM_UNCHANGED, ReturnT(0x0FFF0251)},
    .reset = {0x89E9003F, 0xCFFE027B, 0xCFFE0280, Fxs::PARAM_ALREADY_RESET, ReturnT(0x0FFF0291)},
    .get = {0x89E90041, 0xCFFE02CC, 0xCFFE02C6, Fxs::PARAM_NOT_SET, ReturnT(0x0FFF02D0)},
    .asUnsigned = {0xCFFD02FD, 0x0FFF0300},
    .asSigned = {0xCFFD02E5, 0x0FFF02E8},
    .asFlagDone = 0x0FFF0315,
};

CString CountryOfRegion_(CString const& region)
{
    // Two region codes stand for a group of countries and are mapped to one member: "EU" gives
    // "DE" and "EA" gives "RU". Any other region is taken as a country code as it is, so "FR"
    // stays "FR".
    return region == "EU" ? "DE" : region == "EA" ? "RU" : region;
}

CString ImpedanceOfCountry_(CString const& country)
{
    // Countries that get the purely resistive 600 ohm preset, "600_0_0". Germany has its own
    // preset and is handled before this list is searched.
    constexpr CString RESISTIVE[] = {"KZ", "RU", "TR", "UA"};

    if (country == "DE") {
        return "220_820_115";
    }
    return IndexOf(RESISTIVE, country) != CString::NOT_FOUND ? "600_0_0" : "270_750_150";
}

bool Refill_(StringVector& list, StringTable items, uint32_t failure)
{
    // Clearing first makes repeated calls with the same list give the same result instead of
    // piling up duplicates.
    list.Clear();
    return Succeeded(list.AppendAll(items), Fxs::IDENT, failure);
}

} // namespace

// The sections are tied to their rule tables before the tables are filled. This relies on both
// tables being declared ahead of the sections in the class, since members are constructed in order
// of declaration.
Fxs::Fxs(Core::System::Info const& info, Rpc const& rpc)
    : rpc_(rpc),
      common_(DIALECT_, "common", commonRules_),
      ports_{{DIALECT_, "port", portRules_}, {DIALECT_, "port", portRules_}}
{
    // The country default has to be in place before the impedance default is worked out from it
    // below. For region "EU" the country becomes "DE" and the impedance "220_820_115"; for "EA"
    // they become "RU" and "600_0_0". Find_ is dereferenced unchecked, so the "country" row must
    // stay in the table.
    if (!AddRules_(commonRules_, COMMON_RULES_) ||
        Find_(commonRules_, "country")
            ->UpdateDefaultValue(CountryOfRegion_(info.Region()))
            .Failed()) {
        Log(IDENT, 0xCFFD0146);
        // Leaving early keeps initialized_ false, which is how the owner learns of the failure, as
        // a constructor returns nothing.
        return;
    }
    if (!AddRules_(portRules_, PORT_RULES_) || UpdateDafaultImpedance_().Failed()) {
        Log(IDENT, 0xCFFD018D);
        return;
    }
    initialized_ = true;
}

CString Fxs::PortIndexToId(size_t index)
{
    // With two ports, index 0 gives "1", index 1 gives "2", and from 2 on the result is Nil rather
    // than a read past the array.
    return index < std::size(PORT_IDS) ? PORT_IDS[index] : CString::Nil();
}

CString Fxs::PortIndexToMaskId(size_t index)
{
    return index < std::size(PORT_MASK_IDS) ? PORT_MASK_IDS[index] : CString::Nil();
}

bool Fxs::IsPortId(CString const& id)
{
    return IndexOf(PORT_IDS, id) != CString::NOT_FOUND;
}

bool Fxs::GetPortIds(StringVector& ids)
{
    // Adds to what the list already holds, unlike the getters built on Refill_, so a caller that
    // reuses a list has to clear it first.
    return Succeeded(ids.AppendAll(PORT_IDS), IDENT, 0xCFFE01B0);
}

bool Fxs::GetLineMaskIds(StringVector& ids)
{
    return ids.AppendAll(PORT_MASK_IDS);
}

bool Fxs::GetAllowedPagingArguments(StringVector& arguments)
{
    return arguments.AppendAll({"0", "1", "2"});
}

bool Fxs::GetCountryCodes(StringVector& codes)
{
    return Refill_(codes, COUNTRY_CODES, 0xCFFE01C0);
}

bool Fxs::GetFxsPortImpedances(StringVector& presets)
{
    return Refill_(presets, PORT_IMPEDANCES, 0xCFFE01D0);
}

bool Fxs::GetPulseDialModes(StringVector& modes)
{
    return Refill_(modes, PULSE_DIAL_MODES, 0xCFFE01E0);
}

ReturnT Fxs::StartFxsFirmware(CString const& tty)
{
    if (tty.Empty()) {
        return StatusLog(IDENT, 0xCFFD05B4);
    }
    // The process below gets the configuration by its path, so the file must be complete before
    // the process starts.
    if (!WriteMaintenanceConfig(BOOT_CONFIG_FILE_, false)) {
        return StatusLog(IDENT, 0xCFFD05C5);
    }

    Io::Process process("Orlo bootloader", BINARY_);
    if (!process.SetArguments({"--config", BOOT_CONFIG_FILE_, "--notify", Rpc::FEEDBACK, "--device",
                               tty, "--boot"})) {
        return StatusLog(IDENT, 0xCFFD05DA);
    }
    auto const outcome = process.Execute(BOOT_TIMEOUT_);
    if (outcome.interrupted) {
        return StatusLog(IDENT, 0x0FFF05E7);
    }
    // Tested ahead of the plain exit code, because a process that ran out of time with a non-zero
    // code would otherwise be logged as one that exited by itself.
    if (outcome.timedOut && outcome.exitCode != 0) {
        return StatusLog(IDENT, 0xCFFD05EC, "FXS firmware starter process timed out");
    }
    if (outcome.exitCode != 0) {
        return StatusLog(IDENT, 0xCFFD05EE, "FXS firmware starter process exited (code: %1)",
                         outcome.exitCode);
    }
    return StatusLog(IDENT, 0x0FFF05EF);
}

// Maps a port id to its section: empty gives the adapter, "1" gives ports_[0], "2" gives
// ports_[1], and anything else gives nullptr, which callers must turn into a "not found" status.
// The pointer leads into this object, so the caller has to hold the mutex for as long as it uses
// it.
Parameters const* Fxs::FindSection_(CString const& port) const
{
    if (port.Empty()) {
        return &common_;
    }
    return IsPortId(port) ? &ports_[IndexOf(PORT_IDS, port)] : nullptr;
}

Parameters* Fxs::FindSection_(CString const& port)
{
    // Casting const away is allowed here because this overload is called on a non-const object. It
    // keeps the lookup in one place.
    return const_cast<Parameters*>(std::as_const(*this).FindSection_(port));
}

// Recomputes the default impedance of both ports from the country now in effect. It takes no lock
// itself: the constructor calls it before the object is shared, and AfterChange_ calls it with the
// mutex held.
ReturnT Fxs::UpdateDafaultImpedance_()
{
    CString const country = common_.Effective("country");
    // Without a country there is nothing to derive from, so the current default stays and the
    // result counts as success.
    if (country.Empty()) {
        return {};
    }
    return Find_(portRules_, "impedance")->UpdateDefaultValue(ImpedanceOfCountry_(country));
}

// Runs after each set or reset on a section that was found. When the country really changed, the
// caller gets the result of the impedance refresh in place of the section's own. Going from "DE"
// to "RU", for example, moves the default from "220_820_115" to "600_0_0". All other results pass
// through untouched.
ReturnT Fxs::AfterChange_(CString const& name, ReturnT result)
{
    bool const changed = result == DIALECT_.set.done || result == DIALECT_.reset.done;
    // The name alone is enough to tell the adapter's setting, since the port rules have no
    // "country" row.
    return changed && name == "country" ? UpdateDafaultImpedance_() : result;
}

ReturnT Fxs::SetParam(CString const& port, CString const& name, CString const& value,
                      String& description)
{
    // Held across both the change and the impedance refresh, so that no reader sees the new
    // country together with the old default.
    Lock const lock(mutex_);

    Parameters* const section = FindSection_(port);
    if (section == nullptr) {
        return StatusLog(IDENT, 0x89E9003C, "FXS port \"%1\" not found", port);
    }
    return AfterChange_(name, section->Set(name, value, description));
}

ReturnT Fxs::RstParam(CString const& port, CString const& name, String& defaultValue,
                      String& description)
{
    Lock const lock(mutex_);

    Parameters* const section = FindSection_(port);
    if (section == nullptr) {
        return StatusLog(IDENT, 0x89E9003E, "FXS port \"%1\" not found", port);
    }
    return AfterChange_(name, section->Reset(name, defaultValue, description));
}

template <class T>
ReturnT Fxs::GetParam(CString const& port, CString const& name, T& value, ParamFilterT filter) const
{
    Lock const lock(mutex_);

    Parameters const* const section = FindSection_(port);
    if (section == nullptr) {
        return StatusLog(IDENT, 0x89E90040, "FXS line \"%1\" not found", port);
    }
    return section->Get(name, value, filter);
}

// The template body lives in this source file, so other sources can link only against the types
// instantiated here. A further value type needs its own line.
template ReturnT Fxs::GetParam(CString const&, CString const&, String&, ParamFilterT) const;
template ReturnT Fxs::GetParam(CString const&, CString const&, int32_t&, ParamFilterT) const;
template ReturnT Fxs::GetParam(CString const&, CString const&, uint32_t&, ParamFilterT) const;
template ReturnT Fxs::GetParam(CString const&, CString const&, bool&, ParamFilterT) const;

// Checks a pair of thresholds as text, without reading or storing any setting. The defaults 20 and
// 15 pass, 15 and 20 fail as the mute value is the smaller one, and two equal values pass.
ReturnT Fxs::CheckEchoCancThresholds(CString const& mute, CString const& unmute)
{
    uint32_t muteAt = 0;
    uint32_t unmuteAt = 0;
    if (!Integer::Parse(mute, muteAt)) {
        return StatusLog(IDENT, 0x89E9004B, "Mute threshold is invalid");
    }
    if (!Integer::Parse(unmute, unmuteAt)) {
        return StatusLog(IDENT, 0x89E9004B, "Unmute threshold is invalid");
    }
    // Comparing the smaller value with the lower bound and the larger with the upper covers both
    // values at once: with 0 and 20 the minimum 0 is below 1, and with 128 and 20 the maximum is
    // above 127.
    if (std::min(muteAt, unmuteAt) < THRESHOLD_MIN_ ||
        std::max(muteAt, unmuteAt) > THRESHOLD_MAX_) {
        return StatusLog(IDENT, 0x89E9004C, "Threshold value must be in range [%1..%2]",
                         THRESHOLD_MIN_, THRESHOLD_MAX_);
    }
    if (muteAt < unmuteAt) {
        return StatusLog(IDENT, 0x89E9004D, "Mute threshold is less than unmute threshold");
    }
    return StatusLog(IDENT, 0x0FFF036A);
}

// Refuses to replace a serial that is already stored; RstSerial has to come first. Storing an
// empty text leaves the serial unset, so a later call is accepted.
ReturnT Fxs::SetSerial(CString const& serial)
{
    Lock const lock(mutex_);

    if (!serial_.Empty()) {
        return StatusLog(
            IDENT, 0xCFFD031E,
            "failed to set FXS serial, it is already set (you should reset serial at first)");
    }
    return StatusLog(IDENT, serial_.Assign(serial) ? 0x0FFF0328 : 0xCFFE0325);
}

ReturnT Fxs::RstSerial()
{
    Lock const lock(mutex_);

    serial_.Clear();
    return StatusLog(IDENT, 0x0FFF0331);
}

ReturnT Fxs::GetSerial(String& serial) const
{
    Lock const lock(mutex_);

    return StatusLog(IDENT, serial.Assign(serial_) ? 0x0FFF033D : 0xCFFE033A);
}

// Unlike SetSerial, this replaces a stored serial without a reset. An equal serial gives
// SAME_ADAPTER and changes nothing, which is also the answer when the given and the stored one are
// both empty.
ReturnT Fxs::Initialize(CString const& serial)
{
    Lock const lock(mutex_);

    if (serial == serial_) {
        return SAME_ADAPTER;
    }
    return StatusLog(IDENT, serial_.Assign(serial) ? 0x0FFF037B : 0xCFFE0378);
}

ReturnT Fxs::StartPaging(CString const& port)
{
    Lock const lock(mutex_);

    // The port text becomes part of a command line, so it has to be checked before it is joined to
    // the command.
    if (ReturnT const checked = Rpc::CheckArgument("port", port, Rpc::ArgumentT::BARE);
        checked.Failed()) {
        return checked;
    }
    String command;
    // Port "1" gives "paging 1", and an empty port gives "paging *".
    if (!command.Concat("paging ", port.Empty() ? "*" : port)) {
        return StatusLog(IDENT, 0xCFFE0590);
    }
    if (ReturnT const sent = rpc_.SendCommand(command); sent.Failed()) {
        return sent;
    }
    return StatusLog(IDENT, 0x09E90032,
                     port.Empty() ? "start paging all FXS ports" : "start paging FXS port %1",
                     port);
}

ReturnT Fxs::StopPaging()
{
    Lock const lock(mutex_);

    ReturnT const sent = rpc_.SendCommand("paging stop");
    return sent.Failed() ? sent : StatusLog(IDENT, 0x09E90033, "stop paging FXS ports");
}

ReturnT Fxs::WriteConfig(Io::OStream& out) const
{
    // Needs one entry for each port, because the loop below runs over ports_ and uses the same
    // index for the prefixes, names and ids.
    constexpr CString PREFIXES[] = {"fxs.ports[0].", "fxs.ports[1]."};

    Lock const lock(mutex_);

    common_.WriteConfig(out, "fxs.");
    for (size_t index = 0; index < std::size(ports_); ++index) {
        ports_[index].WriteConfig(out, PREFIXES[index],
                                  {{"name", PORT_NAMES[index]}, {"int-number", PORT_IDS[index]}});
    }
    // The stream is tested once, after the adapter and both ports have been written, so a failure
    // does not tell which part was hit.
    return StatusLog(IDENT, out.Good() ? 0x0FFF0576 : 0xCFFD0573);
}

bool Fxs::AttachPortsTo(Xml::Node const& node) const
{
    Lock const lock(mutex_);

    Xml::Node const ports = node.AppendElement("ports");
    for (size_t index = 0; index < std::size(ports_); ++index) {
        Parameters const& values = ports_[index];
        Xml::Node const port = ports.AppendToArray("port");
        port.AppendElement("id", PORT_IDS[index]);
        // A port without a stored name or number is shown with its built-in one, the same pair
        // that WriteConfig passes along.
        port.AppendElement("name", values.StoredOr("name", PORT_NAMES[index]));
        port.AppendElement("int-number", values.StoredOr("int-number", PORT_IDS[index]));
        port.AppendElement("status", EnabledText(values.IsOn("enabled")));
        for (CString const name : {"volume-rx", "volume-tx", "impedance"}) {
            // Settings with no value in effect are left out rather than written as empty elements,
            // so a reader must cope with their absence.
            if (!values.Effective(name).Empty()) {
                port.AppendElement(name, values.Effective(name));
            }
        }
        port.AppendElement("hash-ends-dial", EnabledText(values.IsOn("hash-ends-dial")));
        port.AppendElement("echo-cancellation", EnabledText(values.IsOn("echo-canc-enabled")));
    }
    return node.Valid();
}

bool Fxs::AttachStatusTo(Xml::Node const& node) const
{
    Lock const lock(mutex_);

    String countries;
    // Joined before anything is added to the node, so a failure here leaves the document as it
    // was.
    if (!Succeeded(Join(COUNTRY_CODES, " ", countries), IDENT, 0xCFFE0410)) {
        return false;
    }
    Xml::Node const status = node.AppendElement("fxs-status");
    status.AppendElement("country-codes", countries);
    // At this point "fxs-status" with the country codes is already attached, so after a false
    // result the caller may hold a partly filled node.
    if (common_.Effective("country").Empty()) {
        return false;
    }
    status.AppendElement("selected-country", common_.Effective("country"));
    status.AppendElement("force-calibration", EnabledText(common_.IsOn("force-calibration")));
    status.AppendElement("pulse-dial-modes",
                         "0 - disabled, 1 - disabled during voice calls, 2 - always enabled");
    status.AppendElement("selected-pulse-dial-mode", common_.Effective("pulse-dial-mode"));
    status.AppendElement("led-blinking-timer", common_.Effective("led-blinking-timer"));
    status.AppendElement("unmute-timer", common_.Effective("unmute-timer"));
    return node.Valid();
}

} // namespace Orlo
