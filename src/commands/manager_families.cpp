#include "commands/manager_families.h"

namespace Orlo::Command {

ReturnT ManagerValue::Set(Request const& /*request*/, CString const& value) const
{
    return (manager_.*set_)(value);
}

ReturnT ManagerValue::Reset(Request const& /*request*/) const
{
    return (manager_.*reset_)();
}

bool ManagerNumber::Read(Request const& request, String& value) const
{
    Manager::GetT const choice = ChoiceOf(request);
    uint32_t number = 0;
    bool set = false;
    return !(manager_.*get_)(number, set, choice).Failed() &&
           (set || choice != Manager::GetT::STORED) && Render(number, value);
}

ReturnT ManagerFlag::Set(Request const& /*request*/, bool on) const
{
    return (manager_.*set_)(on);
}

Flag::Saved ManagerFlag::Read(Request const& request) const
{
    Manager::GetT const choice = ChoiceOf(request);
    bool on = false;
    ReturnT const result = (manager_.*get_)(on, choice);
    return Line(result, on, choice != Manager::GetT::STORED);
}

} // namespace Orlo::Command
