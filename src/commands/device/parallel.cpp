#include "commands/commands.h"
#include "commands/manager_families.h"

namespace Orlo::Command {
namespace {

constexpr CString PARALLEL_ = "orlo parallel";

// The keys for one action. The command's name is the action's, and its `no` form disables it,
// which is saved as that `no` form.
struct Sequence : On<Setting> {
    Sequence(Manager& manager, Declaration const& declaration) : On(manager, PARALLEL_, declaration)
    {}

    void GetArgumentParser(Request const& /*request*/, Argument::Root& root) const override
    {
        root << Argument::String(Name());
    }

    void Execute(Request const& request, Response& /*response*/) const override
    {
        if (request.No()) {
            object_.RstBaseParallelCallAction(Name()).Ignore();
        } else {
            object_.SetBaseParallelCallAction(Name(), request.Get(Name())).Ignore();
        }
    }

    void GetConfig(Request const& request, Config& config) const override
    {
        String sequence;
        bool set = false;
        if (object_.GetBaseParallelCallAction(Name(), sequence, set, ChoiceOf(request)).Failed() ||
            (!set && request.Get("@defaults").Empty())) {
            return;
        }
        if (sequence.Empty()) {
            config.AddKeyword("no", true);
        } else {
            config.Add(Name(), sequence);
        }
        config.EndLine();
    }
};

struct OrloParallel : Group {
    OrloParallel()
        : Group("orlo", {.name = "parallel", .sortKey = 8, .help = "configure parallel calls"})
    {}
};

struct OrloParallelDisable : ManagerFlag {
    explicit OrloParallelDisable(Manager& manager)
        : ManagerFlag(manager, PARALLEL_,
                      {.name = "disable", .sortKey = 1, .help = "disable parallel calls"},
                      &Manager::SetBaseParallelCallDisable, &Manager::GetBaseParallelCallDisable)
    {}
};

struct OrloParallelToggle : Sequence {
    explicit OrloParallelToggle(Manager& manager)
        : Sequence(manager, {.name = "toggle", .sortKey = 2, .help = "set call toggle sequence"})
    {}
};

struct OrloParallelHoldResume : Sequence {
    explicit OrloParallelHoldResume(Manager& manager)
        : Sequence(manager,
                   {.name = "hold-resume", .sortKey = 3, .help = "set call hold/resume sequence"})
    {}
};

struct OrloParallelAccept : Sequence {
    explicit OrloParallelAccept(Manager& manager)
        : Sequence(manager, {.name = "accept", .sortKey = 4, .help = "set call accept sequence"})
    {}
};

struct OrloParallelReject : Sequence {
    explicit OrloParallelReject(Manager& manager)
        : Sequence(manager, {.name = "reject", .sortKey = 5, .help = "set call reject sequence"})
    {}
};

struct OrloParallelReleasePassive : Sequence {
    explicit OrloParallelReleasePassive(Manager& manager)
        : Sequence(manager, {.name = "release-passive",
                             .sortKey = 6,
                             .help = "set passive call release sequence"})
    {}
};

struct OrloParallelReleaseActive : Sequence {
    explicit OrloParallelReleaseActive(Manager& manager)
        : Sequence(
              manager,
              {.name = "release-active", .sortKey = 7, .help = "set active call release sequence"})
    {}
};

struct OrloParallelTransfer : Sequence {
    explicit OrloParallelTransfer(Manager& manager)
        : Sequence(manager,
                   {.name = "transfer", .sortKey = 8, .help = "set call transfer sequence"})
    {}
};

struct OrloParallelIntercept : Sequence {
    explicit OrloParallelIntercept(Manager& manager)
        : Sequence(manager,
                   {.name = "intercept", .sortKey = 9, .help = "set call intercept sequence"})
    {}
};

struct OrloParallelCallInternal : Sequence {
    explicit OrloParallelCallInternal(Manager& manager)
        : Sequence(
              manager,
              {.name = "call-internal", .sortKey = 10, .help = "set internal call start sequence"})
    {}
};

struct OrloParallelCallExternal : Sequence {
    explicit OrloParallelCallExternal(Manager& manager)
        : Sequence(
              manager,
              {.name = "call-external", .sortKey = 11, .help = "set external call start sequence"})
    {}
};

struct OrloParallelReplace : Sequence {
    explicit OrloParallelReplace(Manager& manager)
        : Sequence(manager, {.name = "replace", .sortKey = 12, .help = "set call replace sequence"})
    {}
};

} // namespace

bool RegisterParallel(Module& module, Manager& manager)
{
    return Register<OrloParallel>(module) &&
           Register<OrloParallelDisable, OrloParallelToggle, OrloParallelHoldResume,
                    OrloParallelAccept, OrloParallelReject, OrloParallelReleasePassive,
                    OrloParallelReleaseActive, OrloParallelTransfer, OrloParallelIntercept,
                    OrloParallelCallInternal, OrloParallelCallExternal, OrloParallelReplace>(
               module, manager);
}

} // namespace Orlo::Command
