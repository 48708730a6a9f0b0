#include "commands/commands.h"
#include "commands/manager_families.h"

namespace Orlo::Command {
namespace {

constexpr CString POSTDIAL_ = "orlo postdial";

constexpr CString ARG_TIMEOUT_ = "timeout";

struct OrloPostdial : Group {
    OrloPostdial()
        : Group("orlo", {.name = "postdial", .sortKey = 11, .help = "configure postdial"})
    {}
};

struct OrloPostdialKey : ManagerValue {
    explicit OrloPostdialKey(Manager& manager)
        : ManagerValue(manager, POSTDIAL_,
                       {.name = "key", .sortKey = 1, .help = "set postdial key"},
                       &Manager::SetPostdialKey, &Manager::RstPostdialKey)
    {}

    bool Read(Request const& request, String& value) const override
    {
        Manager::GetT const choice = ChoiceOf(request);
        bool set = false;
        return !manager_.GetPostdialKey(value, set, choice).Failed() &&
               (set || choice != Manager::GetT::STORED);
    }
};

struct OrloPostdialPreTimer : ManagerNumber {
    explicit OrloPostdialPreTimer(Manager& manager)
        : ManagerNumber(manager, POSTDIAL_,
                        {.name = "pre-timer",
                         .sortKey = 2,
                         .argument = ARG_TIMEOUT_,
                         .help = "set postdial pre-timer"},
                        &Manager::SetPostdialPreTimer, &Manager::RstPostdialPreTimer,
                        &Manager::GetPostdialPreTimer)
    {}
};

struct OrloPostdialMidTimer : ManagerNumber {
    explicit OrloPostdialMidTimer(Manager& manager)
        : ManagerNumber(manager, POSTDIAL_,
                        {.name = "mid-timer",
                         .sortKey = 3,
                         .argument = ARG_TIMEOUT_,
                         .help = "set postdial mid-timer"},
                        &Manager::SetPostdialMidTimer, &Manager::RstPostdialMidTimer,
                        &Manager::GetPostdialMidTimer)
    {}
};

struct OrloPostdialPostTimer : ManagerNumber {
    explicit OrloPostdialPostTimer(Manager& manager)
        : ManagerNumber(manager, POSTDIAL_,
                        {.name = "post-timer",
                         .sortKey = 4,
                         .argument = ARG_TIMEOUT_,
                         .help = "set postdial post-timer"},
                        &Manager::SetPostdialPostTimer, &Manager::RstPostdialPostTimer,
                        &Manager::GetPostdialPostTimer)
    {}
};

} // namespace

bool RegisterPostdial(Module& module, Manager& manager)
{
    return Register<OrloPostdial>(module) &&
           Register<OrloPostdialKey, OrloPostdialPreTimer, OrloPostdialMidTimer,
                    OrloPostdialPostTimer>(module, manager);
}

} // namespace Orlo::Command
