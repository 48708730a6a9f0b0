#pragma once

#include "host/module/module.h"
#include "host/system/schedule.h"
#include "manager/manager.h"

// The branches of the command tree, in the order in which they are registered. Each function stops
// at the first command that the host refuses.
namespace Orlo::Command {

using Module = Core::Module::Object;

[[nodiscard]] bool RegisterRoot(Module& module);
[[nodiscard]] bool RegisterDect(Module& module, Manager& manager);
[[nodiscard]] bool RegisterCallHistory(Module& module, Manager& manager, CallHistory& history);
[[nodiscard]] bool RegisterFxs(Module& module, Manager& manager, Fxs& fxs);
[[nodiscard]] bool RegisterParallel(Module& module, Manager& manager);
[[nodiscard]] bool RegisterPhone(Module& module, Manager& manager, Phone& phone);
[[nodiscard]] bool RegisterPhonebook(Module& module, Manager& manager, CallHistory& history);
[[nodiscard]] bool RegisterPostdial(Module& module, Manager& manager);
[[nodiscard]] bool RegisterSipLine(Module& module, Manager& manager);
[[nodiscard]] bool RegisterSipCalls(Module& module, Manager& manager, Sip& sip,
                                    Core::Schedule::Manager const& schedules);
[[nodiscard]] bool RegisterSipCommon(Module& module, Manager& manager);
[[nodiscard]] bool RegisterSipAdminOnly(Module& module, Manager& manager);
[[nodiscard]] bool RegisterService(Module& module, Manager& manager);
[[nodiscard]] bool RegisterShow(Module& module, Manager& manager, Sip& sip, Fxs& fxs, Phone& phone,
                                CallHistory& history);
// The SIP status commands, which stand among the others of `show orlo`.
[[nodiscard]] bool RegisterSipLinesShow(Module& module, Sip& sip);
[[nodiscard]] bool RegisterTryDialShow(Module& module, Sip& sip);
[[nodiscard]] bool RegisterSipListsShow(Module& module, Manager& manager, Sip& sip);
[[nodiscard]] bool RegisterLegacy(Module& module, Manager& manager);

} // namespace Orlo::Command
