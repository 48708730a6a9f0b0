#include "commands/commands.h"
#include "commands/families.h"
#include "phone/maintenance/firmware_updater.h"
#include "phone/maintenance/fs.h"
#include "phone/maintenance/reporter.h"

namespace {
namespace lib {

using namespace Orlo;
using Orlo::Command::MODULE_IDENT;

constexpr Core::Mode::TypeT EVERY_MODE_ = 31;

class libzykOrlo final : public Core::Module::Object {
public:
    libzykOrlo()
        : Object("libzykOrlo", "\"ORLO server manager\"", "libzykCorePack libzykUsb",
                 "libzykCore libzykDns libzykInterface libzykIp libzykUsb", EVERY_MODE_)
    {}

    ReturnT Initialize() override;

private:
    // Sets `component`, and says whether there is one.
    template <class T, class... Args>
    [[nodiscard]] bool Add_(T*& component, Args&&... args)
    {
        component = Register<T>(std::forward<Args>(args)...);
        return component != nullptr;
    }
};

// Each object refers only to those before it, and the host destroys them in reverse.
ReturnT libzykOrlo::Initialize()
{
    using namespace Orlo::Command;

    auto* const mode = Core::Mode::Gptr();
    auto* const qovi = Core::Qovi::Gptr();
    auto* const peripherals = Core::Peripheral::Manager::Gptr();
    auto* const repository = Core::FileSystem::Repository::Gptr();
    auto* const dashboard = Core::Dashboard::Gptr();
    auto* const info = Core::System::Info::Gptr();
    auto* const schedules = Core::Schedule::Manager::Gptr();
    auto* const dns = Dns::Manager::Gptr();
    if (mode == nullptr || qovi == nullptr || peripherals == nullptr || repository == nullptr ||
        dashboard == nullptr || info == nullptr || schedules == nullptr || dns == nullptr) {
        return StatusLog(MODULE_IDENT, 0xCFFD00F5);
    }

    Rpc* rpc = nullptr;
    Phone* phone = nullptr;
    Sip* sip = nullptr;
    Fxs* fxs = nullptr;
    CallHistory* history = nullptr;
    Manager* manager = nullptr;
    FirmwareUpdater* updater = nullptr;
    bool const built = Add_(rpc) && Add_(phone) &&
                       Add_(sip, *mode, *qovi, *dashboard, *schedules, *info, *rpc, *dns) &&
                       Add_(fxs, *info, *rpc) && Add_(history, *rpc) &&
                       Add_(manager, Core().Queue(), *info, *peripherals, *repository, *dashboard,
                            *rpc, *sip, *fxs, *phone, *history) &&
                       Add_(updater, *qovi, *manager) &&
                       Register<Fs>(*repository, "dect:", *history, *updater) != nullptr &&
                       Register<Reporter>(Core().Queue(), *qovi, *manager, *sip) != nullptr;
    if (!built) {
        return StatusLog(MODULE_IDENT, 0xCFFD010F);
    }

    bool const registered =
        RegisterRoot(*this) && RegisterDect(*this, *manager) &&
        RegisterCallHistory(*this, *manager, *history) && RegisterFxs(*this, *manager, *fxs) &&
        RegisterParallel(*this, *manager) && RegisterPhone(*this, *manager, *phone) &&
        RegisterPhonebook(*this, *manager, *history) && RegisterPostdial(*this, *manager) &&
        RegisterSipLine(*this, *manager) && RegisterSipCalls(*this, *manager, *sip, *schedules) &&
        RegisterSipCommon(*this, *manager) && RegisterSipAdminOnly(*this, *manager) &&
        RegisterService(*this, *manager) &&
        RegisterShow(*this, *manager, *sip, *fxs, *phone, *history) &&
        RegisterLegacy(*this, *manager);
    return StatusLog(MODULE_IDENT, registered ? 0x0FFF0349 : 0xCFFD0346);
}

libzykOrlo object_;

} // namespace lib
} // namespace

extern "C" Core::Module::Object* libzykOrloObject()
{
    return &lib::object_;
}
