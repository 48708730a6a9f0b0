#include "commands/commands.h"
#include "commands/families.h"

namespace Orlo::Command {
namespace {

constexpr CString ARG_COMMAND_ = "command";
constexpr CString ARG_STRING_ = "string";

// A raw command or a raw key can override any line, an admin-only one too.
constexpr ::Command::FlagsT DEBUGGING_ = HIDDEN | ADMIN_ONLY;

struct OrloCmd : Group {
    OrloCmd()
        : Group("", {.name = "orlo", .sortKey = 160, .help = "configure VoIP parameters"}, "(orlo)")
    {}
};

struct OrloRpc : On<Action> {
    explicit OrloRpc(Manager& manager)
        : On(manager, "orlo", {.name = "rpc", .sortKey = 6, .help = "", .flags = DEBUGGING_})
    {}

    void GetArgumentParser(Request const& /*request*/, Argument::Root& root) const override
    {
        root << Argument::String(ARG_COMMAND_);
    }

    ReturnT Run(Request const& request) const override
    {
        return object_.SendRpcReq(request.Get(ARG_COMMAND_));
    }
};

struct OrloAddToConfig : On<Action> {
    explicit OrloAddToConfig(Manager& manager)
        : On(manager, "orlo",
             {.name = "add-to-config",
              .sortKey = 7,
              .help = "add custom strings to orlo config",
              .flags = DEBUGGING_ | NO_FORM})
    {}

    void GetArgumentParser(Request const& /*request*/, Argument::Root& root) const override
    {
        root << Argument::String(ARG_STRING_, "{string: \"app.loglevel=4\"}");
    }

    ReturnT Run(Request const& request) const override
    {
        return request.No() ? object_.ClrConfigExtras()
                            : object_.AddConfigExtras(request.Get(ARG_STRING_));
    }
};

struct OrloSimulateDeviceEvent : On<Action> {
    explicit OrloSimulateDeviceEvent(Manager& manager)
        : On(manager, "orlo",
             {.name = "simulate-device-event",
              .sortKey = 13,
              .help = "simulate DECT device event",
              .flags = DEBUGGING_ | NO_FORM})
    {}

    ReturnT Run(Request const& request) const override
    {
        object_.SimulateDeviceEvent(!request.No());
        return {};
    }
};

struct ServiceOrlo : On<Flag> {
    explicit ServiceOrlo(Manager& manager)
        : On(manager, "service", {.name = "orlo", .sortKey = 47, .help = "enable VoIP service"})
    {}

    ReturnT Set(Request const& /*request*/, bool on) const override
    {
        return on ? object_.Enable() : object_.Disable();
    }

    Saved Read(Request const& /*request*/) const override
    {
        return object_.IsEnabled() ? Saved::BARE_PATH : Saved::NOTHING;
    }
};

} // namespace

bool RegisterRoot(Module& module)
{
    return Register<OrloCmd>(module);
}

bool RegisterService(Module& module, Manager& manager)
{
    return Register<OrloRpc, OrloAddToConfig, OrloSimulateDeviceEvent, ServiceOrlo>(module,
                                                                                    manager);
}

} // namespace Orlo::Command
