#include "commands/commands.h"
#include "commands/parameter_families.h"

namespace Orlo::Command {
namespace {

constexpr CString ARG_MODE_ = "mode";
constexpr CString ARG_MUTE_THRESHOLD_ = "mute_threshold";
constexpr CString ARG_NUMBER_ = "number";
constexpr CString ARG_TIMER_ = "timer";
constexpr CString ARG_UNMUTE_THRESHOLD_ = "unmute_threshold";
constexpr CString ARG_VOLUME_ = "volume";

struct OrloFxs : Group {
    OrloFxs() : Group("orlo", {.name = "fxs", .sortKey = 2, .help = "configure FXS"}, "(orlo-fxs)")
    {}
};

struct OrloFxsCountry : Choice {
    explicit OrloFxsCountry(Manager& manager)
        : Choice(manager, FXS,
                 {.name = "country",
                  .sortKey = 2,
                  .help = "Country for FXS configuration",
                  .defaults = true},
                 &Manager::GetFxsCountryCodes)
    {}
};

struct OrloFxsInitTimer : Numeral {
    explicit OrloFxsInitTimer(Manager& manager)
        : Numeral(manager, FXS,
                  {.name = "init-timer",
                   .sortKey = 3,
                   .argument = ARG_TIMER_,
                   .help = "Timer to exit on DECT dongle initialization failure",
                   .defaults = true})
    {}
};

struct OrloFxsUnmuteTimer : Numeral {
    explicit OrloFxsUnmuteTimer(Manager& manager)
        : Numeral(manager, FXS,
                  {.name = "unmute-timer",
                   .sortKey = 4,
                   .argument = ARG_TIMER_,
                   .help = "Delay before connecting voice and unmuting the voice channel",
                   .defaults = true})
    {}
};

struct OrloFxsLedBlinkingTimer : Numeral {
    explicit OrloFxsLedBlinkingTimer(Manager& manager)
        : Numeral(manager, FXS,
                  {.name = "led-blinking-timer",
                   .sortKey = 5,
                   .argument = ARG_TIMER_,
                   .help = "LED blinking period during calls (0 to disable)",
                   .defaults = true})
    {}
};

struct OrloFxsPulseDialMode : Choice {
    explicit OrloFxsPulseDialMode(Manager& manager)
        : Choice(manager, FXS,
                 {.name = "pulse-dial-mode",
                  .sortKey = 6,
                  .argument = ARG_MODE_,
                  .help = "Pulse dialing mode",
                  .defaults = true},
                 &Manager::GetFxsPulseDialModes)
    {}
};

struct OrloFxsForceCalibration : Switch {
    explicit OrloFxsForceCalibration(Manager& manager)
        : Switch(manager, FXS,
                 {.name = "force-calibration",
                  .sortKey = 7,
                  .help = "Force FXS longitudinal balance calibration on start",
                  .defaults = true},
                 STORES)
    {}
};

struct OrloFxsEchoCancMode : Numeral {
    explicit OrloFxsEchoCancMode(Manager& manager)
        : Numeral(manager, FXS,
                  {.name = "echo-canc-mode",
                   .sortKey = 10,
                   .argument = ARG_MODE_,
                   .help = "Echo cancellation mode",
                   .defaults = true})
    {}

    void GetArgumentParser(Request const& /*request*/, Argument::Root& root) const override
    {
        root << Argument::Int(ARG_MODE_, "{mode [0..3]}");
    }
};

struct OrloFxsEchoCancThresholds : On<Setting> {
    explicit OrloFxsEchoCancThresholds(Manager& manager)
        : On(manager, FXS.path,
             {.name = "echo-canc-thresholds",
              .sortKey = 11,
              .help = "Echo cancellation thresholds",
              .flags = NO_FORM_REMOVES})
    {}

    void GetArgumentParser(Request const& /*request*/, Argument::Root& root) const override
    {
        root << Argument::Int(ARG_MUTE_THRESHOLD_, "{mute threshold [1..127]}")
             << Argument::Int(ARG_UNMUTE_THRESHOLD_, "{unmute threshold [1..127]}");
    }

    void Execute(Request const& request, Response& /*response*/) const override
    {
        if (request.No()) {
            object_.RstFxsEchoCancThresholds().Ignore();
        } else {
            CString const mute = request.Get(ARG_MUTE_THRESHOLD_);
            object_.SetFxsEchoCancThresholds(mute, request.Get(ARG_UNMUTE_THRESHOLD_)).Ignore();
        }
    }

    void GetConfig(Request const& request, Config& config) const override
    {
        uint32_t mute = 0;
        uint32_t unmute = 0;
        if (!object_.GetFxsParam({}, Fxs::MUTE_THRESHOLD, mute, FilterOf(request)).Failed() &&
            !object_.GetFxsParam({}, Fxs::UNMUTE_THRESHOLD, unmute, FilterOf(request)).Failed()) {
            config.Add(ARG_MUTE_THRESHOLD_, mute);
            config.Add(ARG_UNMUTE_THRESHOLD_, unmute);
            config.EndLine();
        }
    }
};

// It is not saved: a restart makes the adapter usable again.
struct OrloFxsDisableFwStart : On<Setting> {
    explicit OrloFxsDisableFwStart(Manager& manager)
        : On(manager, FXS.path,
             {.name = "disable-fw-start",
              .sortKey = 12,
              .help = "Disable starting FXS firmware when FXS dongle is in a Bootloader mode",
              .flags = HIDDEN | NO_FORM_REMOVES})
    {}

    void Execute(Request const& request, Response& /*response*/) const override
    {
        object_.EnableStartingFxsFw(request.No());
    }
};

struct OrloFxsPort : On<Group> {
    explicit OrloFxsPort(Manager& manager)
        : On(manager, FXS.path, {.name = "port", .sortKey = 1, .help = "configure FXS ports"},
             "(orlo-fxs-port)")
    {}

    void GetArgumentParser(Request const& /*request*/, Argument::Root& root) const override
    {
        root << Argument::List(ARG_ID_, Util::StringListMaker(object_, &Manager::GetFxsPortIds),
                               Behaviour::CLOSED);
    }

    void GetConfig(Request const& /*request*/, Config& config) const override
    {
        if (StringVector ids; object_.GetFxsPortIds(ids)) {
            AddLines(config, ARG_ID_, ids);
        }
    }
};

struct OrloFxsPortName : Text {
    explicit OrloFxsPortName(Manager& manager)
        : Text(manager, FXS_PORT, {.name = "name", .sortKey = 1, .help = "set FXS port name"})
    {}

    bool Read(Request const& request, String& value) const override
    {
        size_t const port = IndexOf(Fxs::PORT_IDS, request.Get(ARG_ID_));
        return Text::Read(request, value) ||
               (port != CString::NOT_FOUND && Render(Fxs::PORT_NAMES[port], value));
    }
};

struct OrloFxsPortIntNumber : Text {
    explicit OrloFxsPortIntNumber(Manager& manager)
        : Text(manager, FXS_PORT,
               {.name = "int-number",
                .sortKey = 2,
                .argument = ARG_NUMBER_,
                .help = "intercom number",
                .defaults = true})
    {}
};

struct OrloFxsPortInterceptable : Switch {
    explicit OrloFxsPortInterceptable(Manager& manager)
        : Switch(manager, FXS_PORT,
                 {.name = "interceptable",
                  .sortKey = 3,
                  .help = "Whether calls from/to this port may be intercepted",
                  .defaults = true},
                 ON_BY_DEFAULT)
    {}
};

struct OrloFxsPortPickupable : Switch {
    explicit OrloFxsPortPickupable(Manager& manager)
        : Switch(manager, FXS_PORT,
                 {.name = "pickupable",
                  .sortKey = 4,
                  .help = "Whether calls to this port may be picked up by another port",
                  .defaults = true},
                 ON_BY_DEFAULT)
    {}
};

struct OrloFxsPortDisableHashEndsDial : Switch {
    explicit OrloFxsPortDisableHashEndsDial(Manager& manager)
        : Switch(manager, FXS_PORT,
                 {.name = "disable-hash-ends-dial",
                  .sortKey = 5,
                  .help = "Turn off whether dialing # sends the call to the line",
                  .defaults = true},
                 INVERTED, "hash-ends-dial")
    {}
};

struct OrloFxsPortCid2Enabled : Switch {
    explicit OrloFxsPortCid2Enabled(Manager& manager)
        : Switch(manager, FXS_PORT,
                 {.name = "cid-2-enabled",
                  .sortKey = 6,
                  .help = "Enable CID Type 2 (CW CID)",
                  .defaults = true},
                 ON_BY_DEFAULT)
    {}
};

struct OrloFxsPortAvoid20Cid2 : Switch {
    explicit OrloFxsPortAvoid20Cid2(Manager& manager)
        : Switch(manager, FXS_PORT,
                 {.name = "avoid-20-cid-2",
                  .sortKey = 7,
                  .help = "Avoid to send CID Type 2 with length 0x1F or 0x20, change length "
                          "(Panasonic DECT compatibility hack)",
                  .defaults = true},
                 ON_BY_DEFAULT)
    {}
};

struct OrloFxsPortVolumeRx : Numeral {
    explicit OrloFxsPortVolumeRx(Manager& manager)
        : Numeral(manager, FXS_PORT,
                  {.name = "volume-rx",
                   .sortKey = 8,
                   .argument = ARG_VOLUME_,
                   .help = "Voice receive volume",
                   .defaults = true})
    {}
};

struct OrloFxsPortVolumeTx : Numeral {
    explicit OrloFxsPortVolumeTx(Manager& manager)
        : Numeral(manager, FXS_PORT,
                  {.name = "volume-tx",
                   .sortKey = 9,
                   .argument = ARG_VOLUME_,
                   .help = "Voice transmit volume",
                   .defaults = true})
    {}
};

struct OrloFxsPortImpedance : Choice {
    explicit OrloFxsPortImpedance(Manager& manager)
        : Choice(manager, FXS_PORT,
                 {.name = "impedance", .sortKey = 10, .help = "impedance preset", .defaults = true},
                 &Manager::GetFxsPortImpedances)
    {}
};

struct OrloFxsPortDisable : Switch {
    explicit OrloFxsPortDisable(Manager& manager)
        : Switch(manager, FXS_PORT,
                 {.name = "disable", .sortKey = 11, .help = "Disable FXS port", .defaults = true},
                 INVERTED, "enabled")
    {}
};

struct OrloFxsPortEchoCancDisable : Switch {
    explicit OrloFxsPortEchoCancDisable(Manager& manager)
        : Switch(manager, FXS_PORT,
                 {.name = "echo-canc-disable",
                  .sortKey = 12,
                  .help = "Disable echo cancellation",
                  .defaults = true},
                 INVERTED, "echo-canc-enabled")
    {}
};

// Its off is saved by disable-hash-ends-dial.
struct OrloFxsPortHashEndsDial : Switch {
    explicit OrloFxsPortHashEndsDial(Manager& manager)
        : Switch(manager, FXS_PORT,
                 {.name = "hash-ends-dial",
                  .sortKey = 13,
                  .help = "Whether dialing # sends the call to the line",
                  .flags = HIDDEN,
                  .defaults = true},
                 STORES)
    {}
};

struct OrloFxsSerial : On<Value, Fxs> {
    explicit OrloFxsSerial(Fxs& fxs)
        : On(fxs, FXS.path, {.name = "serial", .sortKey = 8, .help = "set FXS serial"})
    {}

    ReturnT Set(Request const& /*request*/, CString const& value) const override
    {
        return object_.SetSerial(value);
    }

    ReturnT Reset(Request const& /*request*/) const override { return object_.RstSerial(); }

    bool Read(Request const& /*request*/, String& value) const override
    {
        return !object_.GetSerial(value).Failed() && !value.Empty();
    }
};

struct OrloFxsPortPaging : On<Action, Fxs> {
    explicit OrloFxsPortPaging(Fxs& fxs)
        : On(fxs, FXS.path,
             {.name = "port-paging", .sortKey = 9, .help = "run FXS port paging", .flags = NO_FORM})
    {}

    void GetArgumentParser(Request const& /*request*/, Argument::Root& root) const override
    {
        root[Argument::List(ARG_ID_, Util::StaticStringListMaker(&Fxs::GetAllowedPagingArguments),
                            Behaviour::CLOSED)];
    }

    ReturnT Run(Request const& request) const override
    {
        return request.No() ? object_.StopPaging() : object_.StartPaging(request.Get(ARG_ID_));
    }
};

} // namespace

bool RegisterFxs(Module& module, Manager& manager, Fxs& fxs)
{
    return Register<OrloFxs>(module) &&
           Register<OrloFxsCountry, OrloFxsInitTimer, OrloFxsUnmuteTimer, OrloFxsLedBlinkingTimer,
                    OrloFxsPulseDialMode, OrloFxsForceCalibration, OrloFxsEchoCancMode,
                    OrloFxsEchoCancThresholds, OrloFxsDisableFwStart, OrloFxsPort, OrloFxsPortName,
                    OrloFxsPortIntNumber, OrloFxsPortInterceptable, OrloFxsPortPickupable,
                    OrloFxsPortDisableHashEndsDial, OrloFxsPortCid2Enabled, OrloFxsPortAvoid20Cid2,
                    OrloFxsPortVolumeRx, OrloFxsPortVolumeTx, OrloFxsPortImpedance,
                    OrloFxsPortDisable, OrloFxsPortEchoCancDisable, OrloFxsPortHashEndsDial>(
               module, manager) &&
           Register<OrloFxsSerial, OrloFxsPortPaging>(module, fxs);
}

} // namespace Orlo::Command
