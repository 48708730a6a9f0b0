#include "commands/commands.h"
#include "commands/manager_families.h"

namespace Orlo::Command {
namespace {

constexpr CString PHONE_ = "orlo phone";

constexpr CString ARG_CADENCE_ = "cadence";
constexpr CString ARG_TIMER_ = "timer";

// A timer that is left to the daemon until it is set.
class PhoneTimer : public ManagerValue {
public:
    using Getter = void (Manager::*)(uint32_t&, bool&) const;

    PhoneTimer(Manager& manager, Declaration const& declaration, Setter set, Resetter reset,
               Getter get)
        : ManagerValue(manager, PHONE_, declaration, set, reset), get_(get)
    {}

private:
    bool Read(Request const& /*request*/, String& value) const override
    {
        uint32_t timer = 0;
        bool set = false;
        (manager_.*get_)(timer, set);
        return set && Render(timer, value);
    }

    Getter get_;
};

class CadenceChoice : public ManagerValue {
public:
    using Getter = ReturnT (Phone::*)(String&, ParamFilterT) const;

    CadenceChoice(Manager& manager, Phone const& phone, Declaration const& declaration, Setter set,
                  Resetter reset, Getter get)
        : ManagerValue(manager, PHONE_, declaration, set, reset), phone_(phone), get_(get)
    {}

    void GetArgumentParser(Request const& /*request*/, Argument::Root& root) const override
    {
        AddChoice(root, ArgumentName(), Phone::CADENCE_IDS);
    }

private:
    bool Read(Request const& request, String& value) const override
    {
        return !(phone_.*get_)(value, FilterOf(request)).Failed();
    }

    Phone const& phone_;
    Getter get_;
};

struct OrloPhone : Group {
    OrloPhone()
        : Group("orlo", {.name = "phone", .sortKey = 12, .help = "configure phones"},
                "(orlo-phone)")
    {}
};

struct OrloPhoneOffhookTimer : PhoneTimer {
    explicit OrloPhoneOffhookTimer(Manager& manager)
        : PhoneTimer(manager,
                     {.name = "offhook-timer",
                      .sortKey = 1,
                      .argument = ARG_TIMER_,
                      .help = "set phone offhook timer"},
                     &Manager::SetBaseOffhookTimer, &Manager::RstBaseOffhookTimer,
                     &Manager::GetBaseOffhookTimer)
    {}
};

struct OrloPhoneDialDigitTimer : PhoneTimer {
    explicit OrloPhoneDialDigitTimer(Manager& manager)
        : PhoneTimer(manager,
                     {.name = "dial-digit-timer",
                      .sortKey = 2,
                      .argument = ARG_TIMER_,
                      .help = "set dial digit timer"},
                     &Manager::SetBaseDialDigitTimer, &Manager::RstBaseDialDigitTimer,
                     &Manager::GetBaseDialDigitTimer)
    {}
};

struct OrloPhoneCadence : On<Setting> {
    OrloPhoneCadence(Manager& manager, Phone const& phone)
        : On(manager, PHONE_,
             {.name = "cadence",
              .sortKey = 3,
              .help = "set ring cadence",
              .flags = NO_FORM_REMOVES}),
          phone_(phone)
    {}

    void GetArgumentParser(Request const& /*request*/, Argument::Root& root) const override
    {
        static constexpr Phone::CadenceTexts HELP = {
            "{active1 [0, 200-5000]}",  "{passive1 [0, 200-5000]}", "{active2 [0, 200-5000]}",
            "{passive2 [0, 200-5000]}", "{active3 [0, 200-5000]}",  "{passive3 [0, 200-5000]}"};

        AddChoice(root, ARG_CADENCE_, Phone::CADENCE_IDS);
        for (size_t at = 0; at < HELP.size(); ++at) {
            root << Argument::Int(Phone::PERIOD_NAMES[at], HELP[at]);
        }
    }

    void GetArgumentParserNo(Request const& /*request*/, Argument::Root& root) const override
    {
        root[Argument::List(ARG_CADENCE_, Util::StaticStringListMaker(&Phone::GetAvailableCadences),
                            Behaviour::CLOSED)];
    }

    void Execute(Request const& request, Response& /*response*/) const override
    {
        Phone::CadenceTexts periods;
        for (size_t at = 0; at < periods.size(); ++at) {
            periods[at] = request.Get(Phone::PERIOD_NAMES[at]);
        }
        CString const id = request.Get(ARG_CADENCE_);
        (request.No() ? object_.RstPhoneCadence(id) : object_.SetPhoneCadence(id, periods))
            .Ignore();
    }

    void GetConfig(Request const& /*request*/, Config& config) const override
    {
        for (CString const& id : Phone::CADENCE_IDS) {
            if (Phone::Cadence periods; !phone_.GetCadence(id, periods).Failed()) {
                config.Add(ARG_CADENCE_, id);
                for (size_t at = 0; at < periods.size(); ++at) {
                    config.Add(Phone::PERIOD_NAMES[at], periods[at]);
                }
                config.EndLine();
            }
        }
    }

private:
    Phone const& phone_;
};

struct OrloPhoneIntercomCadence : CadenceChoice {
    OrloPhoneIntercomCadence(Manager& manager, Phone const& phone)
        : CadenceChoice(manager, phone,
                        {.name = "intercom-cadence",
                         .sortKey = 4,
                         .argument = ARG_CADENCE_,
                         .help = "set intercom ring cadence"},
                        &Manager::SetPhoneIntercomCadence, &Manager::RstPhoneIntercomCadence,
                        &Phone::GetIntercomCadence)
    {}
};

struct OrloPhonePagingCadence : CadenceChoice {
    OrloPhonePagingCadence(Manager& manager, Phone const& phone)
        : CadenceChoice(manager, phone,
                        {.name = "paging-cadence",
                         .sortKey = 5,
                         .argument = ARG_CADENCE_,
                         .help = "set paging ring cadence"},
                        &Manager::SetPhonePagingCadence, &Manager::RstPhonePagingCadence,
                        &Phone::GetPagingCadence)
    {}
};

} // namespace

bool RegisterPhone(Module& module, Manager& manager, Phone& phone)
{
    return Register<OrloPhone>(module) &&
           Register<OrloPhoneOffhookTimer, OrloPhoneDialDigitTimer>(module, manager) &&
           Register<OrloPhoneCadence, OrloPhoneIntercomCadence, OrloPhonePagingCadence>(
               module, manager, phone);
}

} // namespace Orlo::Command
