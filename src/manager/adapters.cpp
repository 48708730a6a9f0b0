#include "host/values/integer.h"
#include "manager/manager.h"
#include "product.h"

#include <algorithm>

namespace Orlo {

struct Manager::Adapter_ {
    CString vendor;
    CString product;
    CString model;
    CString device;
    DongleTypeT type;

    bool IsDect() const { return type == DongleTypeT::DECT; }
    bool IsBootloader() const { return type == DongleTypeT::FXS_BOOTLOADER; }
    CString DashboardKey() const { return IsDect() ? DECT_PLUGGED_KEY_ : FXS_PLUGGED_KEY_; }

    // The kernel announces a device several times. A running adapter counts as the raw USB device,
    // a bootloader as its serial port.
    bool Matches(Event::Device const& event) const
    {
        return event.Get(Usb::Device::ID_VENDOR).EqualsNoCase(vendor) &&
               event.Get(Usb::Device::ID_MODEL).EqualsNoCase(product) &&
               event.Get(Usb::Device::ID_MAJOR) == (IsBootloader() ? "166" : "189") &&
               (IsDect() || event.Get(Usb::Device::SUBSYSTEM) == (IsBootloader() ? "tty" : "usb"));
    }

    std::unique_ptr<Event::Usb> MakeEvent(Event::Usb::ActionT action, uint32_t port,
                                          CString const& path, CString const& devpath) const
    {
        auto event = New<Event::Usb>();
        if (event == nullptr || !event->device.Assign(device) ||
            !event->kind.Assign(IsDect() ? "DECT" : "FXS") ||
            !event->attributes.Set(Usb::Device::PATH, path) ||
            !event->attributes.Set(Usb::Device::DEVPATH, devpath)) {
            return nullptr;
        }
        event->action = action;
        event->port = port;
        return event;
    }
};

// clang-format off
constexpr Manager::Adapter_ Manager::ADAPTERS_[] = {
    {Product::ORVA_VENDOR, Product::ORVA_DECT, "Orva DECT", "Brastone Orva DECT", DongleTypeT::DECT},
    {"0d9a", "00be", "RTX board", "Brastone Orva DECT", DongleTypeT::DECT},
    {Product::BRASTONE_VENDOR, Product::BR5210_FIRMWARE, "BR-5210", "Brastone Tavish", DongleTypeT::FXS},
    {Product::BRASTONE_VENDOR, Product::BR5211_FIRMWARE, "BR-5211", "Brastone Tavish", DongleTypeT::FXS},
    {Product::HOLMBURY_VENDOR, Product::HB5211_FIRMWARE, "HB-5211", "Holmbury Tavish", DongleTypeT::FXS},
    {Product::BRASTONE_VENDOR, Product::BR5210_BOOTLOADER, "BR-5210", "Brastone Tavish Bootloader", DongleTypeT::FXS_BOOTLOADER},
    {Product::BRASTONE_VENDOR, Product::BR5211_BOOTLOADER, "BR-5211", "Brastone Tavish Bootloader", DongleTypeT::FXS_BOOTLOADER},
    {Product::HOLMBURY_VENDOR, Product::HB5211_BOOTLOADER, "HB-5211", "Holmbury Tavish Bootloader", DongleTypeT::FXS_BOOTLOADER},
};
// clang-format on

// A simulated adapter takes the same steps as a real one, under codes of its own.
struct Manager::PlugCodes_ {
    uint32_t configFile, pluggedKey, unpluggedKey;

    static PlugCodes_ const REAL, SIMULATED;
};

constexpr Manager::PlugCodes_ Manager::PlugCodes_::REAL = {0xCFFD1AAB, 0xCFFD1AB2, 0xCFFD1A50};
constexpr Manager::PlugCodes_ Manager::PlugCodes_::SIMULATED = {0xCFFD19C9, 0xCFFD19CF, 0xCFFD19A0};

namespace {

// An adapter that resets leaves the bus for a moment; the status does not show that.
constexpr Time::Span UNPLUG_HOLD_ = 5000ms;

constexpr char const* SECOND_ADAPTER_ = "multiple DECT dongles not supported";
constexpr char const* START_FAILED_ = "failed to start FXS dongle firmware";

class TaskFxsStart_ final : public Task::Object {
public:
    explicit TaskFxsStart_(CString const& devicePath) : ok_(devicePath_.Assign(devicePath)) {}

    bool Initialized() const { return ok_; }
    CString Ident() const override { return "Orlo::Manager::TaskFxsStart"; }
    ReturnT Run() override { return Fxs::StartFxsFirmware(devicePath_); }

private:
    String devicePath_;
    bool ok_;
};

} // namespace

void Manager::OnDevice_(Event::Device const& event)
{
    Adapter_ const* const adapter =
        std::find_if(std::begin(ADAPTERS_), std::end(ADAPTERS_),
                     [&event](Adapter_ const& row) { return row.Matches(event); });
    if (adapter == std::end(ADAPTERS_) || (adapter->IsDect() && dectHidden_)) {
        return;
    }

    uint32_t port = 0;
    CString const devpath = event.Get(Usb::Device::DEVPATH);
    if (!Integer::Parse(event.Get(Usb::Device::ID_PORT), port)) {
        Log(IDENT, 0xCFFD1A07, "no USB port number found");
    } else if (event.Get(Usb::Device::PATH).Empty()) {
        Log(IDENT, 0xCFFD1A10, "no USB device bus path found");
    } else if (devpath.Empty()) {
        Log(IDENT, 0xCFFD1A19, "no USB device file found");
    } else if (event.action == Event::Device::ActionT::ADDED) {
        OnAdded_(*adapter, event, port);
    } else if (event.action == Event::Device::ActionT::REMOVED && IsServing_(devpath)) {
        Event::Raise(Unserve_(*adapter, PlugCodes_::REAL));
    }
}

void Manager::OnAdded_(Adapter_ const& adapter, Event::Device const& event, uint32_t port)
{
    if (usbEvent_ != nullptr) {
        Log(IDENT, Level::WARNING, SECOND_ADAPTER_);
        return;
    }

    // Both events are made now, so that an unplug needs no memory.
    CString const path = event.Get(Usb::Device::PATH);
    CString const devpath = event.Get(Usb::Device::DEVPATH);
    auto plugged = adapter.MakeEvent(Event::Usb::ActionT::PLUGGED, port, path, devpath);
    auto unplugged = adapter.MakeEvent(Event::Usb::ActionT::UNPLUGGED, port, path, devpath);
    if (plugged == nullptr || unplugged == nullptr) {
        Log(IDENT, 0xCFFE1A9E);
        return;
    }
    if (adapter.IsBootloader() && !OnBootloaderAdded_(adapter, devpath)) {
        SetBootloader_({}, {});
        return;
    }

    usbEvent_ = std::move(unplugged);
    Serve_(adapter, PlugCodes_::REAL);
    Event::Raise(std::move(plugged));
}

// Starting the firmware makes the bootloader leave and the running adapter appear in its place.
bool Manager::OnBootloaderAdded_(Adapter_ const& adapter, CString const& devpath)
{
    size_t const slash = devpath.FindLast('/');
    if (slash == CString::NOT_FOUND) {
        Log(IDENT, Level::WARNING, "failed to parse devpath, devpath %1", devpath);
        return false;
    }
    if (!SetBootloader_(devpath.Sub(slash), adapter.model)) {
        Log(IDENT, 0xCFFE1A7A);
        return false;
    }
    if (startingFxsFw_ && StartFxsFirmware_(fxsDevicePath_).Failed()) {
        Log(IDENT, 0xCFFD1A86, START_FAILED_);
        return false;
    }
    return true;
}

// It needs no apply: the file is written and the daemon started at once.
void Manager::Serve_(Adapter_ const& adapter, PlugCodes_ const& codes)
{
    Log(IDENT, Level::INFORMATION, "%1 added", adapter.device);
    dongleType_ = adapter.type;
    pluggedDuringUpdate_ |= firmwareUpdate_;
    if (!CreateConfigFile_()) {
        StatusLog(IDENT, codes.configFile, "failed to generate a configuration file").Ignore();
    }
    if (adapter.IsBootloader()) {
        return;
    }

    Publish_(adapter.DashboardKey(), 1, codes.pluggedKey);
    sip_.SetFxsEnabled(!adapter.IsDect());
    plugged_ = true;
    replugged_ = HasDaemon_();
    ConfigureIfAdapterIsFree_();
}

// The daemon is left to notice by itself: its fatal USB error takes the service down.
std::unique_ptr<Event::Usb> Manager::Unserve_(Adapter_ const& adapter, PlugCodes_ const& codes)
{
    CancelFxsStart_();
    DropHeldRegistration_(); // the button was pressed for this adapter
    Log(IDENT, Level::INFORMATION, "%1 removed", adapter.device);
    dongleType_ = DongleTypeT::NONE;
    if (adapter.IsBootloader()) {
        SetBootloader_({}, {});
        fxsUsbErrors_ = 0;
    } else {
        plugged_ = false;
        unplugHoldUntil_ = Time::After(UNPLUG_HOLD_);
        sip_.SetFxsEnabled(false);
        Publish_(adapter.DashboardKey(), 0, codes.unpluggedKey);
    }
    return std::move(usbEvent_);
}

bool Manager::IsServing_(CString const& devpath) const
{
    return usbEvent_ != nullptr && usbEvent_->attributes[Usb::Device::DEVPATH] == devpath;
}

// Other modules hear nothing of a simulated adapter.
void Manager::SimulateDeviceEvent(bool plug)
{
    constexpr CString DEVPATH = "test_dev_path";
    Adapter_ const& dect = ADAPTERS_[0];

    Lock const lock(mutex_);

    if (!plug) {
        if (IsServing_(DEVPATH)) {
            Unserve_(dect, PlugCodes_::SIMULATED);
        }
        return;
    }
    if (usbEvent_ != nullptr) {
        StatusLog(IDENT, Level::WARNING, SECOND_ADAPTER_);
        return;
    }
    usbEvent_ = dect.MakeEvent(Event::Usb::ActionT::UNPLUGGED, 123, "test_usb_path", DEVPATH);
    if (usbEvent_ == nullptr) {
        StatusLog(IDENT, 0xCFFE19BC).Ignore();
        return;
    }
    Serve_(dect, PlugCodes_::SIMULATED);
}

// `device` is the serial port's name with its leading slash. Clearing cannot fail.
bool Manager::SetBootloader_(CString const& device, CString const& model)
{
    Lock const lock(bootloaderMutex_);

    return fxsDevicePath_.Concat(device.Empty() ? "" : "/dev", device) &&
           dongleModel_.Assign(model);
}

bool Manager::GetFxsDevicePath(String& path) const
{
    Lock const lock(bootloaderMutex_);

    return path.Assign(fxsDevicePath_);
}

bool Manager::GetDongleModelName(String& model) const
{
    Lock const lock(bootloaderMutex_);

    return model.Assign(dongleModel_);
}

// At most one start waits in the queue.
ReturnT Manager::StartFxsFirmware_(CString const& devicePath)
{
    if (firmwareUpdate_) {
        return StatusLog(IDENT, 0x0FFF1951);
    }
    CancelFxsStart_();

    auto task = New<TaskFxsStart_>(devicePath);
    if (task == nullptr) {
        return StatusLog(IDENT, 0xCFFE1946);
    }
    uint64_t const id = task->Id();
    if (!queue_.EnqueueTask(taskDone_, std::move(task))) {
        return StatusLog(IDENT, 0xCFFD194D, "unable to enqueue a task");
    }
    fxsStartTask_ = id;
    return StatusLog(IDENT, 0x0FFF1951);
}

void Manager::LeaveBootloader_()
{
    if (dongleType_ == DongleTypeT::FXS_BOOTLOADER && StartFxsFirmware_(fxsDevicePath_).Failed()) {
        Log(IDENT, 0xCFFD195F, START_FAILED_);
    }
}

// One that already runs is left to end by itself.
void Manager::CancelFxsStart_()
{
    if (std::exchange(fxsStartTask_, 0) != 0) {
        queue_.CancelAllTasks(taskDone_);
    }
}

void Manager::OnTaskDone_(Event::TaskDone const& event)
{
    if (event.TaskId() == fxsStartTask_) {
        fxsStartTask_ = 0;
    }
}

void Manager::EnableStartingFxsFw(bool enable)
{
    Lock const lock(mutex_);

    if (std::exchange(startingFxsFw_, enable) == enable) {
        return;
    }
    if (enable) {
        LeaveBootloader_();
    } else if (dongleType_ == DongleTypeT::FXS && service_->IsAlive()) {
        if (firmwareUpdate_) {
            Log(IDENT, Level::WARNING, "firmware update is in progress");
        } else if (rpc_.SendCommandExitToBootloader().Failed()) {
            Log(IDENT, 0xCFFD1972, "failed to send RPC request \"exit bootloader\"");
        }
    }
}

} // namespace Orlo
