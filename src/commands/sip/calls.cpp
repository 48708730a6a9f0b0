#include "commands/commands.h"
#include "commands/parameter_families.h"

namespace Orlo::Command {
namespace {

constexpr CString ARG_CADENCE_ = "cadence";
constexpr CString ARG_CODEC_ = "codec";
constexpr CString ARG_DIGITMAP_ = "digitmap";
constexpr CString ARG_DTMF_MODE_ = "mode";
constexpr CString ARG_IPUI_ = "ipui";
constexpr CString ARG_MAP_ = "map";
constexpr CString ARG_NUMBER_ = "number";
constexpr CString ARG_PROTOCOL_ = "protocol";
constexpr CString ARG_RULE_ = "rule";
constexpr CString ARG_SCHEDULE_ = "schedule";
constexpr CString ARG_SEL_ID_ = "sel-id";
constexpr CString ARG_TIMEOUT_ = "timeout";

constexpr CString PARAM_TIMEOUT_ = "forward-timeout";

// The command's name is the mask's.
struct PhoneMask : OfLine<Setting> {
    using OfLine::OfLine;

    void GetArgumentParser(Request const& /*request*/, Argument::Root& root) const override
    {
        root << Argument::List(ARG_IPUI_,
                               Util::StringListMaker(object_, &Manager::GetAvailableLineMaskItems),
                               Behaviour::CLOSED);
    }

    void GetArgumentParserNo(Request const& request, Argument::Root& root) const override
    {
        GetArgumentParser(request, root);
    }

    void Execute(Request const& request, Response& /*response*/) const override
    {
        auto const change = request.No() ? &Manager::DelSipPhoneMask : &Manager::AddSipPhoneMask;
        (object_.*change)(request.Get(ARG_ID_), Name(), request.Get(ARG_IPUI_)).Ignore();
    }

    void GetConfig(Request const& request, Config& config) const override
    {
        if (StringVector phones;
            !object_.GetSipPhoneMask(request.Get(ARG_ID_), Name(), phones).Failed()) {
            AddLines(config, ARG_IPUI_, phones);
        }
    }
};

// A binding needs no restart, so it goes to the line store directly.
class ScheduleBinding : public OfLine<Value> {
public:
    struct Objects {
        Manager& manager;
        Sip& sip;
        Core::Schedule::Manager const& schedules;
    };

    struct Operations {
        ReturnT (Sip::*bind)(CString const&, CString const&);
        ReturnT (Sip::*unbind)(CString const&);
        ReturnT (Sip::*get)(CString const&, String&) const;
    };

    ScheduleBinding(Objects const& objects, Declaration const& declaration,
                    Operations const& operations)
        : OfLine(objects.manager, SIP_LINE.path, declaration),
          sip_(objects.sip),
          schedules_(objects.schedules),
          operations_(operations)
    {}

    void GetArgumentParser(Request const& /*request*/, Argument::Root& root) const override
    {
        root << Argument::List(
            ArgumentName(),
            Util::StringListMaker(schedules_, &Core::Schedule::Manager::GetScheduleNames),
            Behaviour::CLOSED);
    }

private:
    ReturnT Set(Request const& request, CString const& value) const override
    {
        return (sip_.*operations_.bind)(request.Get(ARG_ID_), value);
    }

    ReturnT Reset(Request const& request) const override
    {
        return (sip_.*operations_.unbind)(request.Get(ARG_ID_));
    }

    bool Read(Request const& request, String& value) const override
    {
        return !(sip_.*operations_.get)(request.Get(ARG_ID_), value).Failed() && !value.Empty();
    }

    Sip& sip_;
    Core::Schedule::Manager const& schedules_;
    Operations operations_;
};

// The codecs that a line uses.
class CodecListMaker_ final : public Argument::ListMaker {
public:
    CodecListMaker_(Manager const& manager, CString const& id) : manager_(manager), id_(id) {}

    bool Produce(StringVector& codecs) const override
    {
        return id_.Empty()
                   ? codecs.AppendAll(manager_.GetAvailableSipCodecs())
                   : !manager_.GetSipCodecs(id_, codecs, ParamFilterT::STORED_OR_DEFAULT).Failed();
    }

private:
    Manager const& manager_;
    CString id_;
};

struct OrloSipDigitMap : Text {
    explicit OrloSipDigitMap(Manager& manager)
        : Text(manager, SIP_LINE,
               {.name = "digit-map",
                .sortKey = 9,
                .argument = ARG_MAP_,
                .help = "set SIP digit-map"})
    {}
};

struct OrloSipSubstitute : Text {
    explicit OrloSipSubstitute(Manager& manager)
        : Text(manager, SIP_LINE,
               {.name = "substitute", .sortKey = 10, .help = "set SIP substitution"})
    {}
};

struct OrloSipIncomingMask : PhoneMask {
    explicit OrloSipIncomingMask(Manager& manager)
        : PhoneMask(manager, SIP_LINE.path,
                    {.name = "incoming-mask",
                     .sortKey = 11,
                     .help = "add handsets and FXS ports to the incoming call mask",
                     .flags = NO_FORM_REMOVES})
    {}
};

struct OrloSipOutgoingMask : PhoneMask {
    explicit OrloSipOutgoingMask(Manager& manager)
        : PhoneMask(manager, SIP_LINE.path,
                    {.name = "outgoing-mask",
                     .sortKey = 12,
                     .help = "add handsets and FXS ports to the outgoing call mask",
                     .flags = NO_FORM_REMOVES})
    {}
};

struct OrloSipMelody : Number {
    explicit OrloSipMelody(Manager& manager)
        : Number(manager, SIP_LINE, {.name = "melody", .sortKey = 16, .help = "set SIP melody"})
    {}
};

struct OrloSipDtmfMode : Choice {
    explicit OrloSipDtmfMode(Manager& manager)
        : Choice(manager, SIP_LINE,
                 {.name = "dtmf-mode",
                  .sortKey = 17,
                  .argument = ARG_DTMF_MODE_,
                  .help = "set SIP DTMF mode",
                  .defaults = true},
                 Sip::DTMF_MODES)
    {}
};

struct OrloSipAudioProtocol : Choice {
    explicit OrloSipAudioProtocol(Manager& manager)
        : Choice(manager, SIP_LINE,
                 {.name = "audio-protocol",
                  .sortKey = 19,
                  .argument = ARG_PROTOCOL_,
                  .help = "select SIP audio protocol",
                  .defaults = true},
                 Sip::AUDIO_PROTOCOLS)
    {}
};

struct OrloSipPriority : Number {
    explicit OrloSipPriority(Manager& manager)
        : Number(manager, SIP_LINE, {.name = "priority", .sortKey = 20, .help = "set SIP priority"})
    {}
};

struct OrloSipSelectionId : Numeral {
    explicit OrloSipSelectionId(Manager& manager)
        : Numeral(manager, SIP_LINE,
                  {.name = "selection-id",
                   .sortKey = 21,
                   .argument = ARG_SEL_ID_,
                   .help = "set SIP selection ID"})
    {}

    void GetArgumentParser(Request const& /*request*/, Argument::Root& root) const override
    {
        root << Argument::List(ARG_SEL_ID_,
                               Util::StringListMaker(manager_, &Manager::GetSipSelectionIds),
                               Behaviour::OPEN);
    }
};

struct OrloSipCadence : Choice {
    explicit OrloSipCadence(Manager& manager)
        : Choice(manager, SIP_LINE,
                 {.name = "cadence", .sortKey = 22, .help = "set SIP cadence", .defaults = true},
                 Phone::CADENCE_IDS)
    {}
};

struct OrloSipBlacklist : Text {
    explicit OrloSipBlacklist(Manager& manager)
        : Text(manager, SIP_LINE,
               {.name = "blacklist",
                .sortKey = 31,
                .argument = ARG_MAP_,
                .help = "set SIP blacklist"})
    {}
};

struct OrloSipWhitelist : Text {
    explicit OrloSipWhitelist(Manager& manager)
        : Text(manager, SIP_LINE,
               {.name = "whitelist",
                .sortKey = 32,
                .argument = ARG_MAP_,
                .help = "set SIP whitelist"})
    {}
};

struct OrloSipEnableBlacklist : Switch {
    explicit OrloSipEnableBlacklist(Manager& manager)
        : Switch(manager, SIP_LINE,
                 {.name = "enable-blacklist",
                  .sortKey = 33,
                  .help = "set SIP enable blacklist",
                  .defaults = true},
                 STORES)
    {}
};

struct OrloSipEnableWhitelist : Switch {
    explicit OrloSipEnableWhitelist(Manager& manager)
        : Switch(manager, SIP_LINE,
                 {.name = "enable-whitelist",
                  .sortKey = 34,
                  .help = "set SIP enable whitelist",
                  .defaults = true},
                 STORES)
    {}
};

struct OrloSipEnableWhitelistPhonebook : Switch {
    explicit OrloSipEnableWhitelistPhonebook(Manager& manager)
        : Switch(manager, SIP_LINE,
                 {.name = "enable-whitelist-phonebook",
                  .sortKey = 35,
                  .help = "enable phonebook as a SIP whitelist",
                  .defaults = true},
                 STORES)
    {}
};

struct OrloSipCodec : OfLine<Setting> {
    explicit OrloSipCodec(Manager& manager)
        : OfLine(
              manager, SIP_LINE.path,
              {.name = "codec", .sortKey = 36, .help = "set SIP codecs", .flags = NO_FORM_REMOVES})
    {}

    void GetArgumentParser(Request const& /*request*/, Argument::Root& root) const override
    {
        AddChoice(root, ARG_CODEC_, object_.GetAvailableSipCodecs());
    }

    void GetArgumentParserNo(Request const& request, Argument::Root& root) const override
    {
        root[Argument::List(ARG_CODEC_, CodecListMaker_(object_, request.Get(ARG_ID_)),
                            Behaviour::CLOSED)];
    }

    void Execute(Request const& request, Response& /*response*/) const override
    {
        CString const id = request.Get(ARG_ID_);
        CString const codec = request.Get(ARG_CODEC_);
        if (!request.No()) {
            object_.AddSipCodec(id, codec).Ignore();
        } else if (request.Has(ARG_CODEC_)) {
            object_.DelSipCodec(id, codec).Ignore();
        } else {
            object_.RstSipCodecs(id).Ignore();
        }
    }

    void GetConfig(Request const& request, Config& config) const override
    {
        if (StringVector codecs;
            !object_.GetSipCodecs(request.Get(ARG_ID_), codecs, FilterOf(request)).Failed()) {
            AddLines(config, ARG_CODEC_, codecs);
        }
    }
};

struct OrloSipDenyInterception : Switch {
    explicit OrloSipDenyInterception(Manager& manager)
        : Switch(manager, SIP_LINE,
                 {.name = "deny-interception", .sortKey = 37, .help = "deny SIP call interception"},
                 STORES)
    {}
};

struct OrloSipDenyPickup : Switch {
    explicit OrloSipDenyPickup(Manager& manager)
        : Switch(manager, SIP_LINE,
                 {.name = "deny-pickup", .sortKey = 38, .help = "deny SIP call pickup"}, STORES)
    {}
};

struct OrloSipLockCodec : Switch {
    explicit OrloSipLockCodec(Manager& manager)
        : Switch(manager, SIP_LINE, {.name = "lock-codec", .sortKey = 53, .help = "lock SIP codec"},
                 ON_BY_DEFAULT)
    {}
};

struct OrloSipDnd : Switch {
    explicit OrloSipDnd(Manager& manager)
        : Switch(manager, SIP_LINE,
                 {.name = "dnd", .sortKey = 125, .help = "enable Do Not Disturb"})
    {}
};

struct OrloSipForward : Text {
    explicit OrloSipForward(Manager& manager)
        : Text(manager, SIP_LINE,
               {.name = "forward",
                .sortKey = 130,
                .argument = ARG_NUMBER_,
                .help = "enable Call Forwarding"})
    {}
};

struct OrloSipForwardIfBusy : Text {
    explicit OrloSipForwardIfBusy(Manager& manager)
        : Text(manager, SIP_LINE,
               {.name = "forward-if-busy",
                .sortKey = 131,
                .argument = ARG_NUMBER_,
                .help = "enable Call Forwarding-If-Busy"})
    {}
};

struct OrloSipForwardIfTimeout : OfLine<Setting> {
    explicit OrloSipForwardIfTimeout(Manager& manager)
        : OfLine(manager, SIP_LINE.path,
                 {.name = "forward-if-timeout",
                  .sortKey = 132,
                  .help = "enable Call Forwarding-If-Timeout",
                  .flags = NO_FORM_REMOVES})
    {}

    void GetArgumentParser(Request const& /*request*/, Argument::Root& root) const override
    {
        root << Argument::String(ARG_NUMBER_) << Argument::String(ARG_TIMEOUT_);
    }

    void Execute(Request const& request, Response& /*response*/) const override
    {
        CString const id = request.Get(ARG_ID_);
        if (!request.No()) {
            object_.SetSipForwardIfTimeout(id, request.Get(ARG_NUMBER_), request.Get(ARG_TIMEOUT_))
                .Ignore();
        } else if (!object_.RstSipParam(id, Name()).Failed()) {
            object_.RstSipParam(id, PARAM_TIMEOUT_).Ignore();
        }
    }

    void GetConfig(Request const& request, Config& config) const override
    {
        CString const id = request.Get(ARG_ID_);
        String number;
        uint32_t seconds = 0;
        if (!object_.GetSipParam(id, Name(), number, Filter(request)).Failed() &&
            !object_.GetSipParam(id, PARAM_TIMEOUT_, seconds, Filter(request)).Failed()) {
            config.Add(ARG_NUMBER_, number);
            config.Add(ARG_TIMEOUT_, seconds);
            config.EndLine();
        }
    }
};

struct OrloSipDtmfFlashSignal : Switch {
    explicit OrloSipDtmfFlashSignal(Manager& manager)
        : Switch(manager, SIP_LINE,
                 {.name = "dtmf-flash-signal",
                  .sortKey = 1112,
                  .help = "enable sending FLASH signal as DTMF SIP INFO"})
    {}
};

struct OrloSipCadenceRule : OfLine<Setting> {
    OrloSipCadenceRule(Manager& manager, Sip const& sip)
        : OfLine(
              manager, SIP_LINE.path,
              {.name = "cadence-rule",
               .sortKey = 26,
               .help = "set rule to choose cadence for incoming calls depending on called number",
               .flags = NO_FORM_REMOVES}),
          sip_(sip)
    {}

    void GetArgumentParser(Request const& request, Argument::Root& root) const override
    {
        GetArgumentParserNo(request, root);
        AddChoice(root, ARG_CADENCE_, Phone::CADENCE_IDS);
        root << Argument::String(ARG_DIGITMAP_);
    }

    void GetArgumentParserNo(Request const& /*request*/, Argument::Root& root) const override
    {
        root << Argument::List(ARG_RULE_,
                               Util::StaticStringListMaker(&Sip::GetAcceptableCadenceRules),
                               Behaviour::CLOSED);
    }

    void Execute(Request const& request, Response& /*response*/) const override
    {
        CString const id = request.Get(ARG_ID_);
        CString const rule = request.Get(ARG_RULE_);
        if (request.No()) {
            object_.RstCadenceRule(id, rule).Ignore();
        } else {
            object_.SetCadenceRule(id, rule, request.Get(ARG_CADENCE_), request.Get(ARG_DIGITMAP_))
                .Ignore();
        }
    }

    void GetConfig(Request const& request, Config& config) const override
    {
        CString const id = request.Get(ARG_ID_);
        StringVector rules;
        if (FilterOf(request) == ParamFilterT::DEFAULT ||
            !sip_.GetAvailableCadenceRules(rules, id)) {
            return;
        }
        String cadence;
        String digitMap;
        for (String const& rule : rules) {
            ReturnT const result = sip_.GetCadenceRule(id, rule, cadence, digitMap);
            if (!result.Failed() && result != Sip::CADENCE_RULE_UNDEFINED) {
                config.Add(ARG_RULE_, rule);
                config.Add(ARG_CADENCE_, cadence);
                config.Add(ARG_DIGITMAP_, digitMap);
                config.EndLine();
            }
        }
    }

private:
    Sip const& sip_;
};

struct OrloSipDndSchedule : ScheduleBinding {
    explicit OrloSipDndSchedule(Objects const& objects)
        : ScheduleBinding(objects,
                          {.name = "dnd-schedule",
                           .sortKey = 925,
                           .argument = ARG_SCHEDULE_,
                           .help = "set Do Not Disturb schedule"},
                          {&Sip::SetDndSchedule, &Sip::DelDndSchedule, &Sip::GetDndSchedule})
    {}
};

struct OrloSipForwardSchedule : ScheduleBinding {
    explicit OrloSipForwardSchedule(Objects const& objects)
        : ScheduleBinding(
              objects,
              {.name = "forward-schedule",
               .sortKey = 939,
               .argument = ARG_SCHEDULE_,
               .help = "set Call Forwarding schedule"},
              {&Sip::SetForwardSchedule, &Sip::DelForwardSchedule, &Sip::GetForwardSchedule})
    {}
};

struct OrloSipForwardIfBusySchedule : ScheduleBinding {
    explicit OrloSipForwardIfBusySchedule(Objects const& objects)
        : ScheduleBinding(objects,
                          {.name = "forward-if-busy-schedule",
                           .sortKey = 941,
                           .argument = ARG_SCHEDULE_,
                           .help = "set Call Forwarding-If-Busy schedule"},
                          {&Sip::SetForwardIfBusySchedule, &Sip::DelForwardIfBusySchedule,
                           &Sip::GetForwardIfBusySchedule})
    {}
};

struct OrloSipForwardIfTimeoutSchedule : ScheduleBinding {
    explicit OrloSipForwardIfTimeoutSchedule(Objects const& objects)
        : ScheduleBinding(objects,
                          {.name = "forward-if-timeout-schedule",
                           .sortKey = 942,
                           .argument = ARG_SCHEDULE_,
                           .help = "set Call Forwarding-If-Timeout schedule"},
                          {&Sip::SetForwardIfTimeoutSchedule, &Sip::DelForwardIfTimeoutSchedule,
                           &Sip::GetForwardIfTimeoutSchedule})
    {}
};

} // namespace

bool RegisterSipCalls(Module& module, Manager& manager, Sip& sip,
                      Core::Schedule::Manager const& schedules)
{
    ScheduleBinding::Objects const objects = {manager, sip, schedules};

    return Register<OrloSipDigitMap, OrloSipSubstitute, OrloSipIncomingMask, OrloSipOutgoingMask,
                    OrloSipMelody, OrloSipDtmfMode, OrloSipAudioProtocol, OrloSipPriority,
                    OrloSipSelectionId, OrloSipCadence, OrloSipBlacklist, OrloSipWhitelist,
                    OrloSipEnableBlacklist, OrloSipEnableWhitelist, OrloSipEnableWhitelistPhonebook,
                    OrloSipCodec, OrloSipDenyInterception, OrloSipDenyPickup, OrloSipLockCodec,
                    OrloSipDnd, OrloSipForward, OrloSipForwardIfBusy, OrloSipForwardIfTimeout,
                    OrloSipDtmfFlashSignal>(module, manager) &&
           Register<OrloSipCadenceRule>(module, manager, sip) &&
           Register<OrloSipDndSchedule, OrloSipForwardSchedule, OrloSipForwardIfBusySchedule,
                    OrloSipForwardIfTimeoutSchedule>(module, objects);
}

} // namespace Orlo::Command
