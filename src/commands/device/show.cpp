#include "commands/commands.h"
#include "commands/families.h"
#include "phone/maintenance/reporter.h"

namespace Orlo::Command {
namespace {

constexpr CString ARG_CADENCE_ = "cadence";
constexpr CString ARG_COUNT_ = "count";
constexpr CString ARG_FULL_ = "full";
constexpr CString ARG_OFFSET_ = "offset";
constexpr CString ARG_SORT_BY_FIELD_ = "sort_by_field";

struct ShowOrlo : ::Command::Action {
    ShowOrlo() : Action("show", "orlo", 130, "show VoIP status", ::Command::GROUP) {}
};

struct ShowOrloInfo : Show<Manager> {
    explicit ShowOrloInfo(Manager& manager)
        : Show(manager, {.name = "info", .sortKey = 1, .help = "show general info"})
    {}

    void Execute(Request const& /*request*/, Response& response) const override
    {
        object_.AttachInfoTo(response.Node());
    }
};

struct ShowOrloHandsets : Show<Manager> {
    explicit ShowOrloHandsets(Manager& manager)
        : Show(manager, {.name = "handsets",
                         .sortKey = 3,
                         .help = "show handset status",
                         .flags = manager.IsDectHidden() ? HIDDEN : 0})
    {}

    void Execute(Request const& /*request*/, Response& response) const override
    {
        object_.AttachHandsetsTo(response.Node());
    }
};

struct ShowOrloActiveCalls : Show<Manager> {
    explicit ShowOrloActiveCalls(Manager& manager)
        : Show(manager, {.name = "active-calls", .sortKey = 5, .help = "show active calls"})
    {}

    void Execute(Request const& /*request*/, Response& response) const override
    {
        object_.AttachActiveCallsTo(response.Node()).Ignore();
    }
};

struct ShowOrloStatus : Show<Manager> {
    explicit ShowOrloStatus(Manager& manager)
        : Show(manager,
               {.name = "status", .sortKey = 99, .help = "show service status", .flags = HIDDEN})
    {}

    void GetArgumentParser(Request const& /*request*/, Argument::Root& root) const override
    {
        root[Argument::Keyword(ARG_FULL_)];
    }

    void Execute(Request const& request, Response& response) const override
    {
        bool const full = request.Has(ARG_FULL_) || request.Has("@self-test");
        object_.AttachStatusTo(full, response.Node()).Ignore();
    }
};

struct ShowOrloReport : Show<Manager> {
    ShowOrloReport(Manager& manager, Sip const& sip)
        : Show(manager, {.name = "report",
                         .sortKey = 8,
                         .help = "show orlo dump-report contents",
                         .flags = HIDDEN}),
          sip_(sip)
    {}

    void Execute(Request const& /*request*/, Response& response) const override
    {
        if (Io::StringStream report; !GetDectReport_(object_, sip_, report).Failed()) {
            response.Node().AppendElement("dect").AppendVerbatim(report.Text());
        }
    }

private:
    Sip const& sip_;
};

struct ShowOrloCallHistory : Show<CallHistory> {
    explicit ShowOrloCallHistory(CallHistory& history)
        : Show(history, {.name = "call-history", .sortKey = 6, .help = "show call history"})
    {}

    void GetArgumentParser(Request const& /*request*/, Argument::Root& root) const override
    {
        root[Argument::Int(ARG_OFFSET_)][Argument::Int(ARG_COUNT_)];
    }

    void Execute(Request const& request, Response& response) const override
    {
        object_.AttachTo(response.Node(), request.Get(ARG_OFFSET_), request.Get(ARG_COUNT_))
            .Ignore();
    }
};

struct ShowOrloCallHistoryStatus : Show<CallHistory> {
    explicit ShowOrloCallHistoryStatus(CallHistory& history)
        : Show(history, {.name = "status", .sortKey = 1, .help = "show call history status"},
               "show orlo call-history")
    {}

    void Execute(Request const& /*request*/, Response& response) const override
    {
        object_.AttachStatusTo(response.Node()).Ignore();
    }
};

struct ShowOrloPhonebook : Show<CallHistory> {
    explicit ShowOrloPhonebook(CallHistory& history)
        : Show(history, {.name = "phonebook", .sortKey = 16, .help = "show Orlo phonebook"})
    {}

    void GetArgumentParser(Request const& /*request*/, Argument::Root& root) const override
    {
        root[Argument::List(ARG_SORT_BY_FIELD_, Util::ConstListMaker(CallHistory::SortFields()),
                            Behaviour::OPEN)];
        root[Argument::Int(ARG_OFFSET_)][Argument::Int(ARG_COUNT_)];
    }

    void Execute(Request const& request, Response& response) const override
    {
        CString const field = request.Get(ARG_SORT_BY_FIELD_);
        object_
            .AttachContactsTo(response.Node(), field, request.Get(ARG_OFFSET_),
                              request.Get(ARG_COUNT_))
            .Ignore();
    }
};

struct ShowOrloFxs : Show<Fxs> {
    explicit ShowOrloFxs(Fxs& fxs)
        : Show(fxs, {.name = "fxs", .sortKey = 10, .help = "show FXS status"})
    {}

    void Execute(Request const& /*request*/, Response& response) const override
    {
        object_.AttachStatusTo(response.Node());
    }
};

struct ShowOrloFxsPorts : Show<Fxs> {
    explicit ShowOrloFxsPorts(Fxs& fxs)
        : Show(fxs, {.name = "fxs-ports", .sortKey = 11, .help = "show FXS ports status"})
    {}

    void Execute(Request const& /*request*/, Response& response) const override
    {
        object_.AttachPortsTo(response.Node());
    }
};

struct ShowOrloCadences : Show<Phone> {
    explicit ShowOrloCadences(Phone& phone)
        : Show(phone, {.name = "cadences", .sortKey = 12, .help = "show cadences"})
    {}

    void GetArgumentParser(Request const& /*request*/, Argument::Root& root) const override
    {
        root[Argument::List(ARG_CADENCE_, Util::StaticStringListMaker(&Phone::GetAvailableCadences),
                            Behaviour::CLOSED)];
    }

    void Execute(Request const& request, Response& response) const override
    {
        object_.AttachCadencesTo(response.Node(), request.Get(ARG_CADENCE_)).Ignore();
    }
};

} // namespace

bool RegisterShow(Module& module, Manager& manager, Sip& sip, Fxs& fxs, Phone& phone,
                  CallHistory& history)
{
    return Register<ShowOrlo>(module) && Register<ShowOrloCadences>(module, phone) &&
           Register<ShowOrloInfo, ShowOrloHandsets>(module, manager) &&
           RegisterSipLinesShow(module, sip) && Register<ShowOrloActiveCalls>(module, manager) &&
           Register<ShowOrloCallHistory, ShowOrloCallHistoryStatus>(module, history) &&
           Register<ShowOrloReport>(module, manager, sip) &&
           Register<ShowOrloStatus>(module, manager) && RegisterTryDialShow(module, sip) &&
           Register<ShowOrloFxs, ShowOrloFxsPorts>(module, fxs) &&
           RegisterSipListsShow(module, manager, sip) &&
           Register<ShowOrloPhonebook>(module, history);
}

} // namespace Orlo::Command
