#include "commands/commands.h"
#include "commands/manager_families.h"

namespace Orlo::Command {
namespace {

constexpr CString HISTORY_ = "orlo call-history";

constexpr CString ARG_CALL_INDEX_ = "call-index";
constexpr CString ARG_TEXT_ = "text";
constexpr CString ARG_TIME_FROM_ = "time-from";
constexpr CString ARG_TIME_TO_ = "time-to";
constexpr CString ARG_TYPE_ = "type";

struct OrloCallHistory : Group {
    OrloCallHistory()
        : Group("orlo", {.name = "call-history", .sortKey = 5, .help = "configure call history"})
    {}
};

struct OrloCallHistoryDirectory : ManagerValue {
    explicit OrloCallHistoryDirectory(Manager& manager)
        : ManagerValue(manager, HISTORY_,
                       {.name = "directory", .sortKey = 2, .help = "set call history directory"},
                       &Manager::SetCallHistoryDirectory, &Manager::RstCallHistoryDirectory)
    {}

    void GetArgumentParser(Request const& /*request*/, Argument::Root& root) const override
    {
        root << Argument::Filename(ArgumentName());
    }

    bool Read(Request const& /*request*/, String& value) const override
    {
        return !manager_.GetCallHistoryDirectory(value).Failed();
    }
};

struct OrloCallHistoryLength : ManagerValue {
    explicit OrloCallHistoryLength(Manager& manager)
        : ManagerValue(manager, HISTORY_,
                       {.name = "length", .sortKey = 3, .help = "set call history length"},
                       &Manager::SetCallHistoryLength, &Manager::RstCallHistoryLength)
    {}

    bool Read(Request const& request, String& value) const override
    {
        uint32_t length = 0;
        return !manager_.GetCallHistoryLength(length, FilterOf(request)).Failed() &&
               Render(length, value);
    }
};

struct OrloCallHistoryHandsetEdit : On<Flag> {
    explicit OrloCallHistoryHandsetEdit(Manager& manager)
        : On(manager, HISTORY_,
             {.name = "handset-edit",
              .sortKey = 4,
              .help = "allow DECT handset to edit call history"})
    {}

    ReturnT Set(Request const& /*request*/, bool on) const override
    {
        return object_.SetCallHistoryHandsetEdit(on);
    }

    Saved Read(Request const& /*request*/) const override
    {
        bool on = false;
        ReturnT const result = object_.GetCallHistoryHandsetEdit(on);
        return Line(result, on);
    }
};

struct OrloCallHistoryClear : On<Action, CallHistory> {
    explicit OrloCallHistoryClear(CallHistory& history)
        : On(history, HISTORY_,
             {.name = "clear", .sortKey = 1, .help = "clear call history", .flags = NO_FORM})
    {}

    ReturnT Run(Request const& /*request*/) const override { return object_.Clear(); }
};

struct OrloCallHistoryFilter : On<Setting, CallHistory> {
    explicit OrloCallHistoryFilter(CallHistory& history)
        : On(history, HISTORY_,
             {.name = "filter",
              .sortKey = 5,
              .help = "set call history filter",
              .flags = NO_FORM_REMOVES})
    {}

    void GetArgumentParser(Request const& /*request*/, Argument::Root& root) const override
    {
        root << Argument::String(ARG_TIME_FROM_, "{time-from: \"1 Jan 1970 00:00:00\" or *}")
             << Argument::String(ARG_TIME_TO_, "{time-to: \"1 Jan 1970 23:59:59\" or *}");
        AddChoice(root, ARG_TYPE_, CallHistory::TYPE);
        root[Argument::String(ARG_TEXT_)];
    }

    void Execute(Request const& request, Response& /*response*/) const override
    {
        if (request.No()) {
            object_.RstFilter().Ignore();
        } else {
            object_
                .SetFilter(request.Get(ARG_TIME_FROM_), request.Get(ARG_TIME_TO_),
                           request.Get(ARG_TYPE_), request.Get(ARG_TEXT_))
                .Ignore();
        }
    }

    void GetConfig(Request const& /*request*/, Config& config) const override
    {
        String from;
        String to;
        String type;
        String text;
        if (!object_.GetFilter(from, to, type, text).Failed()) {
            config.Add(ARG_TIME_FROM_, from);
            config.Add(ARG_TIME_TO_, to);
            config.Add(ARG_TYPE_, type);
            config.Add(ARG_TEXT_, text);
            config.EndLine();
        }
    }
};

struct OrloCallHistoryDeleteCall : On<Action, CallHistory> {
    explicit OrloCallHistoryDeleteCall(CallHistory& history)
        : On(history, HISTORY_,
             {.name = "delete-call", .sortKey = 6, .help = "delete call record", .flags = NO_FORM})
    {}

    void GetArgumentParser(Request const& /*request*/, Argument::Root& root) const override
    {
        root << Argument::String(ARG_CALL_INDEX_);
    }

    void GetArgumentParserNo(Request const& request, Argument::Root& root) const override
    {
        GetArgumentParser(request, root);
    }

    ReturnT Run(Request const& request) const override
    {
        return object_.DelCall(request.Get(ARG_CALL_INDEX_));
    }
};

struct OrloCallHistoryDump : On<Action, CallHistory> {
    explicit OrloCallHistoryDump(CallHistory& history)
        : On(history, HISTORY_,
             {.name = "dump",
              .sortKey = 7,
              .help = "dump call history to a file",
              .flags = NO_FORM})
    {}

    ReturnT Run(Request const& /*request*/) const override { return object_.DumpToFile(); }
};

} // namespace

bool RegisterCallHistory(Module& module, Manager& manager, CallHistory& history)
{
    return Register<OrloCallHistory>(module) &&
           Register<OrloCallHistoryDirectory, OrloCallHistoryLength, OrloCallHistoryHandsetEdit>(
               module, manager) &&
           Register<OrloCallHistoryClear, OrloCallHistoryFilter, OrloCallHistoryDeleteCall,
                    OrloCallHistoryDump>(module, history);
}

} // namespace Orlo::Command
