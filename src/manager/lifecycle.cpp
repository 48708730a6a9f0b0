#include "core/program.h"
#include "host/module/global_ptr.h"
#include "manager/manager.h"

#include <algorithm>

namespace Orlo {
namespace {

constexpr CString ALLOWED_REGIONS[] = {"EA", "KZ", "RU", "UA"}; // where DECT may be used

constexpr Time::Span APPLY_DELAY_ = 1500ms;
constexpr Time::Span APPLY_DELAY_WHILE_UPDATING_ = 60000ms;

Core::GlobalPtr<Manager, 147> gptr_;

} // namespace

Manager::Manager(Task::Queue& queue, Core::System::Info const& info,
                 Core::Peripheral::Manager& peripherals, Core::FileSystem::Repository& repository,
                 Core::Dashboard& dashboard, Rpc& rpc, Sip& sip, Fxs& fxs, Phone& phone,
                 CallHistory& callHistory)
    : FeedbackListener(&mutex_),
      queue_(queue),
      info_(info),
      repository_(repository),
      rpc_(rpc),
      sip_(sip),
      fxs_(fxs),
      phone_(phone),
      callHistory_(callHistory),
      dectHidden_(IndexOf(ALLOWED_REGIONS, info.Region()) == CString::NOT_FOUND),
      apply_("Orlo::Manager::Apply", queue, mutex_, *this, &Manager::OnApply_),
      serviceUpAcceptor_(Event::Bind<&Manager::OnServiceUp_>(*this, mutex_)),
      serviceDownAcceptor_(Event::Bind<&Manager::OnServiceDown_>(*this, mutex_)),
      taskDone_(Event::Bind<&Manager::OnTaskDone_>(*this, mutex_)),
      dashboard_(dashboard, IDENT)
{
    Lock const lock(mutex_);

    if (Construct_(peripherals).Failed()) {
        // No handler may run on half a manager between here and the destructor.
        Event::Unsubscribe(IDENT);
        registrationButton_.reset();
        pagingButton_.reset();
        return;
    }
    Apply_();
    createdAt_ = Time::Monotonic();
    initialized_ = true;
    gptr_.Set(this);
}

ReturnT Manager::Construct_(Core::Peripheral::Manager& peripherals)
{
    using Button = Core::Peripheral::Button::Handler<Manager>;

    if (!callHistoryNode_.Initialized() || !info_.GetSoftwareVersion(softwareVersion_)) {
        return StatusLog(IDENT, 0xCFFE02DD);
    }

    registrationButton_ = New<Button>(peripherals, "DectHandsetRegistrationToggle",
                                      "toggle a DECT handset registration", mutex_, *this,
                                      &Manager::OnHsRegistrationToggleHandler_);
    pagingButton_ =
        New<Button>(peripherals, "DectHandsetPagingToggle", "toggle a DECT handset paging", mutex_,
                    *this, &Manager::OnHsPagingToggleHandler_);
    service_ = New<Service>(BINARY_, BINARY_NAME_,
                            Service::Options{.oomScore = -200,
                                             .stopSignal = 0,
                                             .killTimeout = 5000ms,
                                             .upAcceptor = &serviceUpAcceptor_,
                                             .downAcceptor = &serviceDownAcceptor_});
    if (registrationButton_ == nullptr || pagingButton_ == nullptr || service_ == nullptr) {
        return StatusLog(IDENT, 0xCFFD02FF);
    }
    if (!UpdateArguments_()) {
        return StatusLog(IDENT, 0xCFFE02F4);
    }

    for (CString const& key : {DECT_PLUGGED_KEY_, DECT_HANDSETS_KEY_, FXS_PLUGGED_KEY_}) {
        if (!dashboard_.RegisterKey(key, 0)) {
            return StatusLog(IDENT, 0xCFFD0311);
        }
    }
    if (!Subscribe_()) {
        return StatusLog(IDENT, 0xCFFD0348, "unable to subscribe");
    }
    return FeedbackListener::Register(Rpc::FEEDBACK) ? ReturnT() : StatusLog(IDENT, 0xCFFD0351);
}

bool Manager::Subscribe_()
{
    Event::Handler const handlers[] = {
        Event::Bind<&Manager::OnIpWan_>(*this, mutex_),
        Event::Bind<&Manager::OnInternet_>(*this, mutex_),
        Event::Bind<&Manager::OnIfDestroyed_>(*this, mutex_),
        Event::Bind<&Manager::OnFs_>(*this, mutex_),
        Event::Bind<&Manager::OnDbKey_>(*this, mutex_),
        Event::Bind<&Manager::OnServiceUp_>(*this, mutex_),
        Event::Bind<&Manager::OnServiceDown_>(*this, mutex_),
        Event::Bind<&Manager::OnDevice_>(*this, mutex_),
        Event::Bind<&Manager::OnSystemReady_>(*this, mutex_),
        Event::Bind<&Manager::OnSchedule_>(*this, mutex_),
        Event::Bind<&Manager::OnTaskDone_>(*this, mutex_),
    };
    return Event::SubscribeAll(IDENT, handlers);
}

Manager::~Manager()
{
    Lock const lock(mutex_);

    gptr_.Set(nullptr);
    Event::Unsubscribe(IDENT);
    FeedbackListener::Unregister();
    CancelFxsStart_();
    apply_.Cancel();
    registrationButton_.reset();
    pagingButton_.reset();
    if (service_ != nullptr) {
        SoftStop_(SoftStopT_::UNCONFIGURE);
        service_.reset();
    }
}

Manager* Manager::Gptr()
{
    return gptr_.Get();
}

ReturnT Manager::Enable()
{
    Lock const lock(mutex_);

    service_->Start();
    return StatusLog(IDENT, 0x09E400C8, "Telephone service enabled");
}

ReturnT Manager::Disable()
{
    Lock const lock(mutex_);

    DropHeldRegistration_(); // also when no daemon is there to go down
    SoftStop_(SoftStopT_::STOP);
    return StatusLog(IDENT, 0x09E400C9, "Telephone service disabled");
}

bool Manager::IsEnabled() const
{
    Lock const lock(mutex_);

    return service_->IsStarted();
}

State::DectStateT Manager::DectState() const
{
    using enum State::DectStateT;

    Lock const lock(mutex_);

    if (firmwareUpdate_) {
        return FIRMWARE_UPDATE;
    }
    bool const started = service_->IsStarted();
    bool const configured = service_->IsConfigured();
    if (service_->IsAlive()) {
        return !started || !configured ? STOPPING : plugged_ ? RUNNING : REBOOTING;
    }
    if (!started) {
        return DISABLED;
    }
    return !plugged_ ? NOT_PLUGGED : configured ? STARTING : NOT_CONFIGURED;
}

// Each call starts the delay afresh, so a burst of changes costs one restart.
void Manager::Apply_()
{
    bool const updating = firmwareUpdate_ || firmwareUpdateWaitsInternet_;
    apply_.Enqueue(updating ? APPLY_DELAY_WHILE_UPDATING_ : APPLY_DELAY_);
    restartPending_ = true;
    SetReady_(false);
}

// For the result of a change made in another object. Says whether that was a success.
bool Manager::ApplyIfChanged_(ReturnT result, std::initializer_list<ReturnT> needNoRestart)
{
    if (result.Failed()) {
        return false;
    }
    if (std::find(needNoRestart.begin(), needNoRestart.end(), result) == needNoRestart.end()) {
        Apply_();
    }
    return true;
}

ReturnT Manager::Forward_(ReturnT result, ReturnT unchanged)
{
    ApplyIfChanged_(result, {unchanged});
    return result;
}

ReturnT Manager::OnApply_()
{
    restartPending_ = false;

    // There is no daemon to restart yet. The file is written when the adapter comes up.
    if (dongleType_ == DongleTypeT::FXS_BOOTLOADER) {
        if (fxsDevicePath_.Empty()) {
            return StatusLog(IDENT, 0xCFFD113B, "FXS dongle tty device is unknown");
        }
        if (startingFxsFw_ && StartFxsFirmware_(fxsDevicePath_).Failed()) {
            return StatusLog(IDENT, 0xCFFD1140, "failed to start FXS dongle firmware");
        }
        return StatusLog(IDENT, UpdateArguments_() ? 0x0FFF1143 : 0xCFFE1152);
    }

    SoftStop_(SoftStopT_::UNCONFIGURE);
    if (!CreateConfigFile_()) {
        return StatusLog(IDENT, 0xCFFD114A);
    }
    if (!UpdateArguments_()) {
        return StatusLog(IDENT, 0xCFFE1152);
    }
    ConfigureIfAdapterIsFree_();
    return StatusLog(IDENT, 0x0FFF115B);
}

// In one step, so that a failure leaves the supervisor with the command line it had.
bool Manager::UpdateArguments_()
{
    StringVector arguments;
    return arguments.AppendAll({"--config", CONFIG_FILE_, "--notify", Rpc::FEEDBACK}) &&
           (!debug_ || arguments.Append("--debug")) && service_->SetArguments(arguments);
}

void Manager::ConfigureIfAdapterIsFree_()
{
    if (plugged_ && !firmwareUpdate_) {
        service_->SetConfigured();
    }
}

// One that runs, or whose last messages and service-down are still to come.
bool Manager::HasDaemon_() const
{
    return service_->IsAlive() || serviceUpAt_ != Time::NEVER;
}

// A daemon that is told to exit takes nothing more: what is meant for it waits for the next one,
// also when it ended its start-up while this stop was already due.
void Manager::SoftStop_(SoftStopT_ mode)
{
    // Withdrawn before we look for a daemon: until then the supervisor may start one at any moment,
    // which nothing would tell to exit, and the stop would wait for the supervisor's signals.
    if (mode == SoftStopT_::STOP) {
        service_->Stop();
    } else {
        service_->SetNonconfigured();
    }
    stopped_ = HasDaemon_();
    SetReady_(false);

    // The supervisor's signals follow in any case, so the stop itself does not fail.
    if (StatusScope const logOnly(nullptr);
        !firmwareUpdate_ && SendCommandToSocket_("exit").Failed()) {
        Log(IDENT, Level::WARNING, "unable to stop ORLO in soft way");
    }

    if (mode == SoftStopT_::STOP) {
        service_->StopWait();
    } else {
        service_->SetNonconfiguredWait();
    }
}

void Manager::SetReady_(bool ready)
{
    rpc_.SetReady(ready);
    sip_.SetReady(ready);
    callHistory_.SetReady(ready);
    ready_ = ready;
}

ReturnT Manager::SendRpcReq(CString const& command)
{
    Lock const lock(mutex_);

    ReturnT const checked = Rpc::CheckArgument("command", command, Rpc::ArgumentT::LAST);
    return checked.Failed() ? checked : SendCommandToSocket_(command);
}

ReturnT Manager::SendCommandToSocket_(CString const& command)
{
    if (command != "exit") {
        if (!service_->IsStarted()) {
            return StatusLog(IDENT, 0x89E40134, "service down");
        }
        if (rpc_.SendCommandQueued(command).Failed()) {
            return StatusLog(IDENT, 0x89E40135, "failed to send queued RPC request");
        }
        return StatusLog(IDENT, 0x0FFF1498);
    }

    if (!service_->IsAlive()) {
        return StatusLog(IDENT, 0x0FFF1478);
    }
    if (firmwareUpdate_) {
        return StatusLog(IDENT, 0x89E40514, "firmware update is in progress");
    }
    if (rpc_.SendCommandExit().Failed()) {
        return StatusLog(IDENT, 0x89E40135, "failed to send RPC request \"exit\"");
    }
    return StatusLog(IDENT, 0x0FFF1489);
}

ReturnT Manager::Send_(Pieces command, uint32_t outOfMemory)
{
    String text;
    for (Piece const& piece : command) {
        if (!text.Append(piece)) {
            return StatusLog(IDENT, outOfMemory);
        }
    }
    return SendCommandToSocket_(text);
}

bool Manager::Publish_(CString const& key, size_t value, uint32_t failure)
{
    bool const published = dashboard_.SetKey(key, static_cast<int32_t>(value));
    if (!published) {
        Log(IDENT, failure);
    }
    return published;
}

Manager::FirmwareUpdateGuard::FirmwareUpdateGuard(Manager& manager) : manager_(manager)
{
    Lock const lock(manager.mutex_);

    if (manager.firmwareUpdate_) {
        Log(IDENT, 0xCFFD023A);
    }
    manager.firmwareUpdate_ = true;
    manager.pluggedDuringUpdate_ = false;
    manager.CancelFxsStart_();
    manager.DropHeldRegistration_(); // also when no daemon is there to go down
    manager.SoftStop_(SoftStopT_::UNCONFIGURE);
}

Manager::FirmwareUpdateGuard::~FirmwareUpdateGuard()
{
    Manager& manager = manager_;
    Lock const lock(manager.mutex_);

    if (!manager.firmwareUpdate_) {
        Log(IDENT, 0xCFFD0249, "FWU flag is not set during FWU guard destruction");
    }
    manager.firmwareUpdate_ = false;
    manager.firmwareUpdateWaitsInternet_ = cloudFail_ || !manager.internet_;

    // Nothing more will announce an adapter that has come up already.
    bool const failed = cloudFail_ || networkError_;
    bool const waits = manager.firmwareUpdateWaitsInternet_;
    bool const cameUp = manager.pluggedDuringUpdate_ || manager.dongleType_ == DongleTypeT::FXS;
    if (failed || waits || cameUp) {
        manager.Apply_();
    }
    if (failed || (cameUp && !waits)) {
        return;
    }

    // A flashed adapter goes back to work now: the run's last word may have come too early or be
    // lost, and the adapter need not leave its bootloader by itself.
    manager.ConfigureIfAdapterIsFree_();
    if (manager.startingFxsFw_) {
        manager.LeaveBootloader_();
    }
}

} // namespace Orlo
