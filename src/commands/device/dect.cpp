#include "commands/commands.h"
#include "commands/manager_families.h"

namespace Orlo::Command {
namespace {

constexpr CString BASE_ = "orlo dect base";
constexpr CString HANDSET_ = "orlo dect handset";

constexpr CString ARG_INTERVAL_ = "interval";
constexpr CString ARG_IPUI_ = "ipui";
constexpr CString ARG_MELODY_ = "melody";

class RadioOption : public On<Flag> {
public:
    using Setter = ReturnT (Manager::*)(bool);
    using Getter = ReturnT (Manager::*)(bool&, bool&, Manager::GetT) const;

    // An off is saved where the default is on.
    RadioOption(Manager& manager, Declaration const& declaration, Setter set, Getter get)
        : On(manager, BASE_, declaration, IsOnByDefault_(manager, get)), set_(set), get_(get)
    {}

private:
    static bool IsOnByDefault_(Manager const& manager, Getter get)
    {
        bool on = false;
        bool set = false;
        (manager.*get)(on, set, Manager::GetT::DEFAULT).Ignore();
        return on;
    }

    ReturnT Set(Request const& /*request*/, bool on) const override { return (object_.*set_)(on); }

    Saved Read(Request const& request) const override
    {
        bool on = false;
        bool set = false;
        ReturnT const result = (object_.*get_)(on, set, ChoiceOf(request));
        return Line(result, on, set && IsOffSaved());
    }

    Setter set_;
    Getter get_;
};

class HandsetDenial : public On<Flag> {
public:
    using Setter = ReturnT (Manager::*)(CString const&, bool);
    using Getter = ReturnT (Manager::*)(CString const&, bool&, Manager::GetT) const;

    HandsetDenial(Manager& manager, Declaration const& declaration, Setter set, Getter get)
        : On(manager, HANDSET_, declaration), set_(set), get_(get)
    {}

private:
    ReturnT Set(Request const& request, bool on) const override
    {
        return (object_.*set_)(request.Get(ARG_IPUI_), on);
    }

    Saved Read(Request const& request) const override
    {
        bool denied = false;
        ReturnT const result = (object_.*get_)(request.Get(ARG_IPUI_), denied, ChoiceOf(request));
        return Line(result, denied, ChoiceOf(request) != Manager::GetT::STORED);
    }

    Setter set_;
    Getter get_;
};

struct OrloDect : Group {
    explicit OrloDect(Manager const& manager)
        : Group("orlo",
                {.name = "dect",
                 .sortKey = 1,
                 .help = "configure DECT",
                 .flags = manager.IsDectHidden() ? HIDDEN : 0},
                "(orlo-dect)")
    {}
};

struct OrloDectBase : Group {
    OrloDectBase()
        : Group("orlo dect",
                {.name = "base", .sortKey = 2, .help = "configure DECT base parameters"},
                "(orlo-dect-base)")
    {}
};

struct OrloDectBaseSerial : ManagerValue {
    explicit OrloDectBaseSerial(Manager& manager)
        : ManagerValue(manager, BASE_,
                       {.name = "serial", .sortKey = 1, .help = "set DECT base serial"},
                       &Manager::SetBaseSerial, &Manager::RstBaseSerial)
    {}

    bool Read(Request const& /*request*/, String& value) const override
    {
        bool set = false;
        return !manager_.GetBaseSerial(value, set).Failed() && set;
    }
};

struct OrloDectBasePin : ManagerValue {
    explicit OrloDectBasePin(Manager& manager)
        : ManagerValue(manager, BASE_,
                       {.name = "pin", .sortKey = 2, .help = "set DECT base PIN code"},
                       &Manager::SetBasePin, &Manager::RstBasePin)
    {}

    bool Read(Request const& request, String& value) const override
    {
        Manager::GetT const choice = ChoiceOf(request);
        bool set = false;
        bool const stored =
            choice != Manager::GetT::DEFAULT && !manager_.GetBasePin(value, set).Failed() && set;
        if (!stored && choice == Manager::GetT::STORED) {
            return false;
        }
        if (HidesSecrets(request)) {
            return Render(Argument::Password::SCRAMBLED, value);
        }
        return stored || Render(Manager::GetBasePinDefault(), value);
    }
};

struct OrloDectBaseHandsetPaging : On<Action> {
    explicit OrloDectBaseHandsetPaging(Manager& manager)
        : On(manager, BASE_,
             {.name = "handset-paging",
              .sortKey = 3,
              .help = "run DECT handset paging",
              .flags = NO_FORM})
    {}

    void GetArgumentParser(Request const& /*request*/, Argument::Root& root) const override
    {
        root[Argument::String(ARG_IPUI_)][Argument::String(ARG_MELODY_)];
    }

    ReturnT Run(Request const& request) const override
    {
        return request.No()
                   ? object_.StopHandsetPaging()
                   : object_.StartHandsetPaging(request.Get(ARG_IPUI_), request.Get(ARG_MELODY_));
    }
};

struct OrloDectBaseHandsetDelete : On<Action> {
    explicit OrloDectBaseHandsetDelete(Manager& manager)
        : On(manager, BASE_,
             {.name = "handset-delete",
              .sortKey = 4,
              .help = "delete DECT handset",
              .flags = NO_FORM})
    {}

    void GetArgumentParser(Request const& /*request*/, Argument::Root& root) const override
    {
        root << Argument::List(ARG_IPUI_, Util::StringListMaker(object_, &Manager::GetHandsetIpui),
                               Behaviour::CLOSED);
    }

    void GetArgumentParserNo(Request const& request, Argument::Root& root) const override
    {
        GetArgumentParser(request, root);
    }

    ReturnT Run(Request const& request) const override
    {
        return request.No() ? ReturnT() : object_.HandsetDelete(request.Get(ARG_IPUI_));
    }
};

struct OrloDectBaseHandsetRegister : On<Action> {
    explicit OrloDectBaseHandsetRegister(Manager& manager)
        : On(manager, BASE_,
             {.name = "handset-register",
              .sortKey = 5,
              .help = "register DECT handset",
              .flags = NO_FORM})
    {}

    ReturnT Run(Request const& request) const override
    {
        return request.No() ? object_.HandsetRegistrationStop()
                            : object_.HandsetRegistrationStart();
    }
};

struct OrloDectBaseHandsetPollInterval : ManagerValue {
    explicit OrloDectBaseHandsetPollInterval(Manager& manager)
        : ManagerValue(manager, BASE_,
                       {.name = "handset-poll-interval",
                        .sortKey = 6,
                        .argument = ARG_INTERVAL_,
                        .help = "set DECT handset polling interval in milliseconds"},
                       &Manager::SetDectHandsetPollInterval, &Manager::RstDectHandsetPollInterval)
    {}

    bool Read(Request const& request, String& value) const override
    {
        bool const useDefault = ChoiceOf(request) != Manager::GetT::STORED;
        uint32_t interval = 0;
        bool set = false;
        return !manager_.GetDectHandsetPollInterval(interval, set, useDefault).Failed() && set &&
               Render(interval, value);
    }
};

struct OrloDectBaseEarlyEncryption : RadioOption {
    explicit OrloDectBaseEarlyEncryption(Manager& manager)
        : RadioOption(
              manager,
              {.name = "early-encryption", .sortKey = 7, .help = "enable DECT early encryption"},
              &Manager::SetEarlyEncryption, &Manager::GetEarlyEncryption)
    {}
};

struct OrloDectBaseEncryption : RadioOption {
    explicit OrloDectBaseEncryption(Manager& manager)
        : RadioOption(manager,
                      {.name = "encryption", .sortKey = 8, .help = "enable DECT encryption"},
                      &Manager::SetEncryption, &Manager::GetEncryption)
    {}
};

struct OrloDectBaseRepeater : RadioOption {
    explicit OrloDectBaseRepeater(Manager& manager)
        : RadioOption(manager,
                      {.name = "repeater", .sortKey = 9, .help = "enable DECT repeater support"},
                      &Manager::SetRepeater, &Manager::GetRepeater)
    {}
};

struct OrloDectHandset : On<Setting> {
    explicit OrloDectHandset(Manager& manager)
        : On(manager, "orlo dect",
             {.name = "handset",
              .sortKey = 1,
              .help = "configure DECT handsets",
              .flags = NO_FORM_REMOVES},
             "(config-dect-handset)")
    {}

    void GetArgumentParser(Request const& /*request*/, Argument::Root& root) const override
    {
        root << Argument::List(ARG_IPUI_, Util::StringListMaker(object_, &Manager::GetHandsetIpui),
                               Behaviour::OPEN);
    }

    void GetArgumentParserNo(Request const& /*request*/, Argument::Root& root) const override
    {
        root << Argument::List(ARG_IPUI_, Util::StringListMaker(object_, &Manager::GetHandsetIpui),
                               Behaviour::CLOSED);
    }

    void Execute(Request const& request, Response& /*response*/) const override
    {
        CString const ipui = request.Get(ARG_IPUI_);
        (request.No() ? object_.DeleteHandsetInfo(ipui) : object_.CreateHandsetInfo(ipui)).Ignore();
    }

    void GetConfig(Request const& /*request*/, Config& config) const override
    {
        if (StringVector ipuis; object_.GetHandsetIpui(ipuis)) {
            AddLines(config, ARG_IPUI_, ipuis);
        }
    }
};

struct OrloDectHandsetName : On<Value> {
    explicit OrloDectHandsetName(Manager& manager)
        : On(manager, HANDSET_, {.name = "name", .sortKey = 1, .help = "set DECT handset name"})
    {}

    ReturnT Set(Request const& request, CString const& value) const override
    {
        return object_.SetHandsetInfoName(request.Get(ARG_IPUI_), value);
    }

    ReturnT Reset(Request const& request) const override
    {
        return object_.RstHandsetInfoName(request.Get(ARG_IPUI_));
    }

    bool Read(Request const& request, String& value) const override
    {
        bool set = false;
        return !object_.GetHandsetInfoName(request.Get(ARG_IPUI_), value, set).Failed() && set;
    }
};

struct OrloDectHandsetDisableContinuousRing : On<Flag> {
    explicit OrloDectHandsetDisableContinuousRing(Manager& manager)
        : On(manager, HANDSET_,
             {.name = "disable-continuous-ring",
              .sortKey = 2,
              .help = "disable DECT handset continuous ring"})
    {}

    ReturnT Set(Request const& request, bool on) const override
    {
        return object_.SetHandsetContinuousRing(request.Get(ARG_IPUI_), !on);
    }

    Saved Read(Request const& request) const override
    {
        bool continuous = false;
        ReturnT const result = object_.GetHandsetContinuousRing(request.Get(ARG_IPUI_), continuous);
        return Line(result, !continuous);
    }
};

struct OrloDectHandsetDenyInterception : HandsetDenial {
    explicit OrloDectHandsetDenyInterception(Manager& manager)
        : HandsetDenial(manager,
                        {.name = "deny-interception",
                         .sortKey = 3,
                         .help = "deny DECT handset call interception"},
                        &Manager::SetHandsetDenyInterception, &Manager::GetHandsetDenyInterception)
    {}
};

struct OrloDectHandsetDenyPickup : HandsetDenial {
    explicit OrloDectHandsetDenyPickup(Manager& manager)
        : HandsetDenial(
              manager,
              {.name = "deny-pickup", .sortKey = 4, .help = "deny DECT handset call pickup"},
              &Manager::SetHandsetDenyPickup, &Manager::GetHandsetDenyPickup)
    {}
};

struct OrloDectHandsetProfile : On<Value> {
    explicit OrloDectHandsetProfile(Manager& manager)
        : On(manager, HANDSET_,
             {.name = "profile", .sortKey = 5, .help = "set DECT handset profile"})
    {}

    void GetArgumentParser(Request const& /*request*/, Argument::Root& root) const override
    {
        AddChoice(root, ArgumentName(), Manager::DECT_HANDSET_PROFILES);
    }

    ReturnT Set(Request const& request, CString const& value) const override
    {
        return object_.SetDectHandsetProfile(request.Get(ARG_IPUI_), value);
    }

    ReturnT Reset(Request const& request) const override
    {
        return object_.RstDectHandsetProfile(request.Get(ARG_IPUI_));
    }

    bool Read(Request const& request, String& value) const override
    {
        bool set = false;
        return !object_.GetDectHandsetProfile(request.Get(ARG_IPUI_), value, set).Failed() && set;
    }
};

} // namespace

bool RegisterDect(Module& module, Manager& manager)
{
    return Register<OrloDect>(module, manager) && Register<OrloDectBase>(module) &&
           Register<OrloDectBaseSerial, OrloDectBasePin, OrloDectBaseHandsetPaging,
                    OrloDectBaseHandsetDelete, OrloDectBaseHandsetRegister,
                    OrloDectBaseHandsetPollInterval, OrloDectBaseEarlyEncryption,
                    OrloDectBaseEncryption, OrloDectBaseRepeater, OrloDectHandset,
                    OrloDectHandsetName, OrloDectHandsetDisableContinuousRing,
                    OrloDectHandsetDenyInterception, OrloDectHandsetDenyPickup,
                    OrloDectHandsetProfile>(module, manager);
}

} // namespace Orlo::Command
