#pragma once

#include "core/handset_info.h"
#include "core/rpc.h"
#include "core/state.h"
#include "core/status.h"
#include "host/event/events.h"
#include "host/process/service.h"
#include "host/storage/repository.h"
#include "host/system/peripheral.h"
#include "host/task/task.h"
#include "host/values/pointer_map.h"
#include "phone/call_history.h"
#include "phone/fxs.h"
#include "phone/phone.h"
#include "sip/sip.h"

#include <optional>

namespace Orlo {

// The hub of the module. It runs the daemon as adapters come and go, turns the settings into the
// daemon's file, and restarts it once per burst of changes that it cannot take while running.
//
// Public operations take the manager's lock. Private ones expect it held, as the host holds it
// around every handler. The lock ranks before those of all the objects that the manager calls.
class Manager : public Core::Module::Component, public FeedbackListener {
public:
    static constexpr CString IDENT = "Orlo::Manager";

    static constexpr CString DECT_HANDSET_PROFILES[] = {"panasonic-gap", "gigaset-gap"};

    // What a getter answers. STORED leaves its output alone when nothing is set.
    enum class GetT { STORED, STORED_OR_DEFAULT, DEFAULT };

    enum class DongleTypeT { NONE, DECT, FXS, FXS_BOOTLOADER };

    // Keeps the daemon off the adapter for the length of one firmware update, and decides at its
    // end how the daemon comes back.
    class FirmwareUpdateGuard {
    public:
        explicit FirmwareUpdateGuard(Manager& manager);
        FirmwareUpdateGuard(FirmwareUpdateGuard const&) = delete;
        FirmwareUpdateGuard& operator=(FirmwareUpdateGuard const&) = delete;
        ~FirmwareUpdateGuard();

        void SetCloudFail() { cloudFail_ = true; }       // try again when the Internet returns
        void SetNetworkError() { networkError_ = true; } // try again at once

    private:
        Manager& manager_;
        bool cloudFail_ = false;
        bool networkError_ = false;
    };

    // lifecycle.cpp
    Manager(Task::Queue& queue, Core::System::Info const& info,
            Core::Peripheral::Manager& peripherals, Core::FileSystem::Repository& repository,
            Core::Dashboard& dashboard, Rpc& rpc, Sip& sip, Fxs& fxs, Phone& phone,
            CallHistory& callHistory);
    ~Manager() override;

    static Manager* Gptr(); // for other modules; null while there is no manager
    bool Initialized() const { return initialized_; }
    CString Ident() const override { return IDENT; }
    bool IsDectHidden() const { return dectHidden_; }

    ReturnT Enable();
    ReturnT Disable();
    bool IsEnabled() const;
    State::DectStateT DectState() const;
    ReturnT SendRpcReq(CString const& command);

    // adapters.cpp
    void SimulateDeviceEvent(bool plug);
    void EnableStartingFxsFw(bool enable);

    // Empty unless an FXS adapter sits in its bootloader. They do not take the manager's lock, so
    // the firmware updater may ask under its own.
    [[nodiscard]] bool GetFxsDevicePath(String& path) const;
    [[nodiscard]] bool GetDongleModelName(String& model) const;

    // dect_settings.cpp
    ReturnT SetBasePin(CString const& pin);
    ReturnT RstBasePin();
    ReturnT GetBasePin(String& pin, bool& set) const;
    static CString GetBasePinDefault();
    ReturnT SetBaseSerial(CString const& serial);
    ReturnT RstBaseSerial();
    ReturnT GetBaseSerial(String& serial, bool& set) const;
    ReturnT SetDectHandsetPollInterval(CString const& text);
    ReturnT RstDectHandsetPollInterval();
    ReturnT GetDectHandsetPollInterval(uint32_t& interval, bool& set, bool useDefault) const;

    // flag_settings.cpp
    ReturnT SetEarlyEncryption(bool on);
    ReturnT RstEarlyEncryption();
    ReturnT GetEarlyEncryption(bool& on, bool& set, GetT choice) const;
    ReturnT SetEncryption(bool on);
    ReturnT GetEncryption(bool& on, bool& set, GetT choice) const;
    ReturnT SetRepeater(bool on);
    ReturnT GetRepeater(bool& on, bool& set, GetT choice) const;
    ReturnT SetBaseParallelCallDisable(bool disable);
    ReturnT GetBaseParallelCallDisable(bool& disable, GetT choice) const;
    ReturnT SetPhonebookHandsetEdit(bool on);
    ReturnT GetPhonebookHandsetEdit(bool& on, GetT choice) const;
    ReturnT SetPhonebookLastNameFirst(bool on);
    ReturnT GetPhonebookLastNameFirst(bool& on, GetT choice) const;

    // number_settings.cpp
    ReturnT SetBaseOffhookTimer(CString const& text);
    ReturnT RstBaseOffhookTimer();
    void GetBaseOffhookTimer(uint32_t& timer, bool& set) const;
    ReturnT SetBaseDialDigitTimer(CString const& text);
    ReturnT RstBaseDialDigitTimer();
    void GetBaseDialDigitTimer(uint32_t& timer, bool& set) const;
    ReturnT SetPostdialPreTimer(CString const& text);
    ReturnT RstPostdialPreTimer();
    ReturnT GetPostdialPreTimer(uint32_t& timer, bool& set, GetT choice) const;
    ReturnT SetPostdialMidTimer(CString const& text);
    ReturnT RstPostdialMidTimer();
    ReturnT GetPostdialMidTimer(uint32_t& timer, bool& set, GetT choice) const;
    ReturnT SetPostdialPostTimer(CString const& text);
    ReturnT RstPostdialPostTimer();
    ReturnT GetPostdialPostTimer(uint32_t& timer, bool& set, GetT choice) const;
    ReturnT SetPhonebookLength(CString const& text);
    ReturnT RstPhonebookLength();
    ReturnT GetPhonebookLength(uint32_t& length, bool& set, GetT choice) const;
    ReturnT SetPhonebookMatchLength(CString const& text);
    ReturnT RstPhonebookMatchLength();
    ReturnT GetPhonebookMatchLength(uint32_t& length, bool& set, GetT choice) const;

    // text_settings.cpp
    ReturnT SetPostdialKey(CString const& key);
    ReturnT RstPostdialKey();
    ReturnT GetPostdialKey(String& key, bool& set, GetT choice) const;
    ReturnT SetBaseParallelCallAction(CString const& name, CString const& sequence);
    ReturnT RstBaseParallelCallAction(CString const& name); // disables the action
    ReturnT GetBaseParallelCallAction(CString const& name, String& sequence, bool& set,
                                      GetT choice) const;
    ReturnT SetPhonebookLocale(CString const& name);
    ReturnT RstPhonebookLocale();
    ReturnT GetPhonebookLocale(String& name, bool& set, GetT choice) const;
    ReturnT AddConfigExtras(CString const& line);
    ReturnT ClrConfigExtras();

    // phone_facade.cpp
    ReturnT SetPhoneCadence(CString const& id, Phone::CadenceTexts const& periods);
    ReturnT RstPhoneCadence(CString const& id);
    ReturnT SetPhoneIntercomCadence(CString const& id);
    ReturnT RstPhoneIntercomCadence();
    ReturnT SetPhonePagingCadence(CString const& id);
    ReturnT RstPhonePagingCadence();
    ReturnT SetCallHistoryLength(CString const& text);
    ReturnT RstCallHistoryLength();
    ReturnT GetCallHistoryLength(uint32_t& length, ParamFilterT filter) const;
    ReturnT SetCallHistoryHandsetEdit(bool on);
    ReturnT GetCallHistoryHandsetEdit(bool& on) const;
    ReturnT SetCallHistoryDirectory(CString const& path);
    ReturnT RstCallHistoryDirectory();
    ReturnT GetCallHistoryDirectory(String& path) const;

    // sip_facade.cpp. An empty line id means the common section.
    ReturnT CreateSip(CString const& id);
    ReturnT DeleteSip(CString const& id);
    [[nodiscard]] bool GetSipIds(StringVector& ids) const;
    [[nodiscard]] bool GetSipSelectionIds(StringVector& ids) const;
    ReturnT SetSipInstanceNumber(CString const& id, CString const& number);
    ReturnT GetSipInstanceNumber(CString const& id, uint32_t& number) const;
    ReturnT SetSipDisable(CString const& id, bool disable);
    ReturnT GetSipDisable(CString const& id, bool& disable) const;
    ReturnT SetSipAdminOnly(CString const& id, bool adminOnly);
    ReturnT GetSipAdminOnly(CString const& id, bool& adminOnly) const;
    ReturnT SetSipParam(CString const& id, CString const& name, CString const& value);
    ReturnT RstSipParam(CString const& id, CString const& name);
    template <class T> // String, uint32_t or bool
    ReturnT GetSipParam(CString const& id, CString const& name, T& value,
                        ParamFilterT filter) const;
    ReturnT SetSipForwardIfTimeout(CString const& id, CString const& number,
                                   CString const& seconds);
    ReturnT AddSipPhoneMask(CString const& id, CString const& mask, CString const& phone);
    ReturnT DelSipPhoneMask(CString const& id, CString const& mask, CString const& phone);
    ReturnT GetSipPhoneMask(CString const& id, CString const& mask, StringVector& phones) const;
    [[nodiscard]] bool GetAvailableLineMaskItems(StringVector& phones) const;
    ReturnT SetSipRtpRange(CString const& port, CString const& endPort);
    ReturnT RstSipRtpRange();
    ReturnT GetSipRtpRange(uint32_t& port, uint32_t& endPort) const;
    ReturnT AddSipCodec(CString const& id, CString const& codec);
    ReturnT DelSipCodec(CString const& id, CString const& codec);
    ReturnT RstSipCodecs(CString const& id);
    ReturnT GetSipCodecs(CString const& id, StringVector& codecs, ParamFilterT filter) const;
    StringTable GetAvailableSipCodecs() const;
    ReturnT SetCadenceRule(CString const& id, CString const& rule, CString const& cadence,
                           CString const& digitMap);
    ReturnT RstCadenceRule(CString const& id, CString const& rule);

    // fxs_facade.cpp. An empty port id means the adapter.
    ReturnT SetFxsParam(CString const& port, CString const& name, CString const& value);
    ReturnT RstFxsParam(CString const& port, CString const& name);
    template <class T> // String, int32_t, uint32_t or bool
    ReturnT GetFxsParam(CString const& port, CString const& name, T& value,
                        ParamFilterT filter) const;
    ReturnT SetFxsEchoCancThresholds(CString const& mute, CString const& unmute);
    ReturnT RstFxsEchoCancThresholds();
    [[nodiscard]] bool GetFxsPortIds(StringVector& ids) const;
    [[nodiscard]] bool GetFxsCountryCodes(StringVector& codes) const;
    [[nodiscard]] bool GetFxsPortImpedances(StringVector& presets) const;
    [[nodiscard]] bool GetFxsPulseDialModes(StringVector& modes) const;

    // handsets.cpp
    ReturnT CreateHandsetInfo(CString const& ipui);
    ReturnT DeleteHandsetInfo(CString const& ipui);
    [[nodiscard]] bool GetHandsetIpui(StringVector& ipuis) const;
    [[nodiscard]] bool GetHandsetIds(StringVector& ids) const;
    ReturnT SetHandsetInfoName(CString const& ipui, CString const& name);
    ReturnT RstHandsetInfoName(CString const& ipui);
    ReturnT GetHandsetInfoName(CString const& ipui, String& name, bool& set) const;
    ReturnT SetHandsetContinuousRing(CString const& ipui, bool on);
    ReturnT GetHandsetContinuousRing(CString const& ipui, bool& on) const;
    ReturnT SetHandsetDenyInterception(CString const& ipui, bool deny);
    ReturnT GetHandsetDenyInterception(CString const& ipui, bool& deny, GetT choice) const;
    ReturnT SetHandsetDenyPickup(CString const& ipui, bool deny);
    ReturnT GetHandsetDenyPickup(CString const& ipui, bool& deny, GetT choice) const;
    ReturnT SetDectHandsetProfile(CString const& ipui, CString const& profile);
    ReturnT RstDectHandsetProfile(CString const& ipui);
    ReturnT GetDectHandsetProfile(CString const& ipui, String& profile, bool& set) const;

    // dect_control.cpp
    ReturnT HandsetDelete(CString const& ipui);
    ReturnT StartHandsetPaging(CString const& ipui, CString const& timeout); // all for no IPUI
    ReturnT StopHandsetPaging();
    ReturnT HandsetRegistrationStart();
    ReturnT HandsetRegistrationStop();
    ReturnT ClearContacts();

    // feedback.cpp
    unsigned OnFeedback(Feedback const& feedback) override;

    // documents.cpp
    bool AttachInfoTo(Xml::Node const& node) const;
    bool AttachHandsetsTo(Xml::Node const& node);
    ReturnT AttachActiveCallsTo(Xml::Node const& node);
    ReturnT AttachStatusTo(bool full, Xml::Node const& node); // waits up to 8 s for the daemon
    [[nodiscard]] bool AttachStatsTo(Json::Document& document) const;
    [[nodiscard]] bool AttachHandsetsTo(Json::Document& document) const;

private:
    static constexpr CString APPLICATION_NAME_ = "orlo";
    static constexpr CString BINARY_NAME_ = "Orlo";
    static constexpr CString CONFIG_FILE_ = "/var/run/orlo.conf";
    static constexpr CString DECT_PLUGGED_KEY_ = "DECT_PLUGGED";
    static constexpr CString DECT_HANDSETS_KEY_ = "DECT_HANDSETS";
    static constexpr CString FXS_PLUGGED_KEY_ = "FXS_PLUGGED";

    static constexpr uint32_t HANDSETS_MAX_ = 6;
    static constexpr uint32_t DEFAULT_POLL_INTERVAL_ = 60000;
    static constexpr size_t PARALLEL_CALL_ACTIONS_NUM_ = 11;

    enum class SoftStopT_ { UNCONFIGURE, STOP };
    // HELD_BY_BUTTON: the button was pressed while the daemon was not ready or about to restart,
    // and its start waits for the next daemon that is ready with no restart due.
    enum class RegistrationT_ { IDLE, ACTIVE, BY_BUTTON, HELD_BY_BUTTON };

    // Rows of constant tables, each defined in the file that reads it.
    struct Adapter_;
    struct FlagSetting_;
    struct HandsetFlag_;
    struct NumberSetting_;
    struct PlugCodes_;

    // They wrap around. Durations are in the daemon's unit.
    struct Statistics_ {
        uint32_t restarts, failsRestarts;
        uint32_t externalDuration, internalDuration, maxDuration, maxParallelCalls;
        uint32_t outgoingCalls, incomingCalls, internalCalls;
        uint32_t forwardedCalls, transferedCalls, dndCalls;
        uint32_t usbErrors, sipErrors, initErrors, runtimeErrors, assertErrors;
    };

    struct Counter_ {
        CString name;
        uint32_t Statistics_::*count;
    };

    // lifecycle.cpp
    ReturnT Construct_(Core::Peripheral::Manager& peripherals);
    [[nodiscard]] bool Subscribe_();
    void Apply_();
    bool ApplyIfChanged_(ReturnT result, std::initializer_list<ReturnT> needNoRestart);
    ReturnT Forward_(ReturnT result, ReturnT unchanged);
    ReturnT OnApply_();
    [[nodiscard]] bool UpdateArguments_();
    bool HasDaemon_() const;
    void SoftStop_(SoftStopT_ mode);
    void SetReady_(bool ready);
    void ConfigureIfAdapterIsFree_();
    ReturnT SendCommandToSocket_(CString const& command);
    ReturnT Send_(Pieces command, uint32_t outOfMemory);
    bool Publish_(CString const& key, size_t value, uint32_t failure);

    // config_file.cpp
    [[nodiscard]] bool CreateConfigFile_() const;
    void WriteOwnKeys_(Io::OStream& out) const;
    ReturnT WriteHandsetProfilesToConfig_(Io::OStream& out) const;

    // adapters.cpp
    void OnDevice_(Event::Device const& event);
    void OnAdded_(Adapter_ const& adapter, Event::Device const& event, uint32_t port);
    [[nodiscard]] bool OnBootloaderAdded_(Adapter_ const& adapter, CString const& devpath);
    void Serve_(Adapter_ const& adapter, PlugCodes_ const& codes);
    std::unique_ptr<Event::Usb> Unserve_(Adapter_ const& adapter, PlugCodes_ const& codes);
    bool IsServing_(CString const& devpath) const;
    bool SetBootloader_(CString const& device, CString const& model);
    ReturnT StartFxsFirmware_(CString const& devicePath);
    void LeaveBootloader_();
    void CancelFxsStart_();
    void OnTaskDone_(Event::TaskDone const& event);

    // events.cpp
    void OnIpWan_(Event::IpWan const& event);
    void OnIfDestroyed_(Event::IfDestroyed const& event);
    void OnInternet_(Event::Internet const& event);
    void OnDbKey_(Event::DbKey const& event);
    void OnSchedule_(Event::Schedule const& event);
    void OnFs_(Event::Fs const& event);
    void OnServiceUp_(Event::ServiceUp const& event);
    void OnServiceDown_(Event::ServiceDown const& event);
    void OnSystemReady_(Event::SystemReady const& event);

    // dect_settings.cpp
    CString BasePin_() const;
    ReturnT OnBasePinChanged_(uint32_t fileFailure);
    ReturnT ApplyBasePin_();

    // flag_settings.cpp
    ReturnT SetFlag_(FlagSetting_ const& setting, bool on);
    ReturnT GetFlag_(FlagSetting_ const& setting, bool& on, bool* set, GetT choice) const;
    bool FlagValue_(FlagSetting_ const& setting) const;

    // number_settings.cpp
    ReturnT SetNumber_(NumberSetting_ const& setting, CString const& text);
    ReturnT RstNumber_(NumberSetting_ const& setting);
    ReturnT GetNumber_(NumberSetting_ const& setting, uint32_t& value, bool& set,
                       GetT choice) const;
    uint32_t NumberValue_(NumberSetting_ const& setting) const;

    // text_settings.cpp
    CString PostdialKey_() const;
    CString ParallelCallSequence_(size_t action) const;

    // phone_facade.cpp
    ReturnT CheckCallHistoryFiles_(Core::FileSystem::Repository::Node const& node) const;
    ReturnT HandCallHistoryDirectory_();

    // handsets.cpp
    static bool IsValidIpui_(CString const& ipui);
    void ForgetHandset_(CString const& ipui);
    ReturnT SetHandsetFlag_(HandsetFlag_ const& flag, CString const& ipui, bool value);
    ReturnT GetHandsetFlag_(HandsetFlag_ const& flag, CString const& ipui, bool& value,
                            GetT choice) const;
    ReturnT ApplyHandsetName_(CString const& ipui); // both to every handset for an empty IPUI
    ReturnT ApplyHandsetFlag_(HandsetFlag_ const& flag, CString const& ipui);
    template <class Push>
    ReturnT PushToHandsets_(CString const& ipui, uint32_t done, Push push);
    [[nodiscard]] bool InitDect_(CString const& serial);
    [[nodiscard]] bool InitFxs_(CString const& serial);
    void DropHandsetRecords_(uint32_t failure); // and tells the dashboard
    [[nodiscard]] bool AdoptDectAdapter_(CString const& serial);

    // dect_control.cpp
    ReturnT SendRegisterCommandToSocket_();
    ReturnT SendHandsetDelete_(Status const& handset);
    void EndRegistration_();
    void DropHeldRegistration_();
    void OpenHeldRegistration_();
    bool TakesButtons_() const;
    bool OnHsRegistrationToggleHandler_(unsigned char clicks, bool& on);
    bool OnHsPagingToggleHandler_(unsigned char clicks, bool& on);

    // feedback.cpp
    unsigned OnEventDectRegistration_(Feedback const& feedback);
    unsigned OnEventInit_(Feedback const& feedback);
    unsigned OnEventPaging_(Feedback const& feedback);
    unsigned OnEventStatus_(Feedback const& feedback);
    unsigned OnEventCall_(Feedback const& feedback);
    unsigned OnCallFinished_(Feedback const& feedback);
    unsigned OnEventReboot_(Feedback const& feedback);
    unsigned OnEventFwu_(Feedback const& feedback);
    unsigned OnStatusRuntime_(Feedback const& feedback);
    unsigned OnStatusHs_(Feedback const& feedback);
    unsigned OnHandsetReported_(Feedback const& feedback);
    [[nodiscard]] bool RecordHandset_(Feedback const& feedback, uint32_t id, bool registered);
    bool FitsMasks_(CString const& ipui) const;
    unsigned OnErrorFatal_(Feedback const& feedback);
    unsigned OnUsbError_(Feedback const& feedback);
    unsigned OnError_(Feedback const& feedback);

    // documents.cpp
    bool CountsAsPlugged_() const;
    ReturnT RequestStatusFile_(bool full);

    static FlagSetting_ const EARLY_ENCRYPTION_, ENCRYPTION_, REPEATER_, PARALLEL_CALL_DISABLE_,
        PHONEBOOK_HANDSET_EDIT_, PHONEBOOK_LAST_NAME_FIRST_;
    static NumberSetting_ const OFFHOOK_TIMER_, DIAL_DIGIT_TIMER_, POSTDIAL_PRE_TIMER_,
        POSTDIAL_MID_TIMER_, POSTDIAL_POST_TIMER_, PHONEBOOK_LENGTH_, PHONEBOOK_MATCH_LENGTH_;
    static HandsetFlag_ const CONTINUOUS_RING_, DENY_INTERCEPTION_, DENY_PICKUP_;
    static Adapter_ const ADAPTERS_[];

    Task::Queue& queue_;
    Core::System::Info const& info_;
    Core::FileSystem::Repository& repository_;
    Rpc& rpc_;
    Sip& sip_;
    Fxs& fxs_;
    Phone& phone_;
    CallHistory& callHistory_;
    bool const dectHidden_;
    bool initialized_ = false;

    Condition mutex_{20}; // guards all the fields below; a status request waits on it

    // The host's side.
    Task::Apply<Manager> apply_;
    Event::Delegate serviceUpAcceptor_;
    Event::Delegate serviceDownAcceptor_;
    Event::Delegate taskDone_;
    std::unique_ptr<Service> service_;
    std::unique_ptr<Core::Peripheral::Button::BaseHandler> registrationButton_;
    std::unique_ptr<Core::Peripheral::Button::BaseHandler> pagingButton_;
    Core::Dashboard::KeyHolder dashboard_;
    String softwareVersion_;
    String wanInterface_;
    String wanAddress_;
    bool internet_ = false;
    bool debug_ = false;

    // The adapter. One is served at a time.
    DongleTypeT dongleType_ = DongleTypeT::NONE;
    bool plugged_ = false;                 // and running its firmware
    std::unique_ptr<Event::Usb> usbEvent_; // to raise when the served one goes
    Time::Span unplugHoldUntil_{};
    bool startingFxsFw_ = true;
    uint64_t fxsStartTask_ = 0; // the queue owns the task; 0 for none
    uint32_t fxsUsbErrors_ = 0;
    Mutex bootloaderMutex_{146}; // also held to change the next two, and enough to read them
    String fxsDevicePath_;
    String dongleModel_;

    // A firmware update.
    bool firmwareUpdate_ = false;
    bool firmwareUpdateWaitsInternet_ = false;
    bool pluggedDuringUpdate_ = false;

    // The daemon, as it last reported.
    bool ready_ = false;
    bool restartPending_ = false; // an apply is due, which ends the daemon that runs or starts
    bool started_ = false;        // it has reported the end of its start-up
    bool stopped_ = false;        // by us; what it said before that is still on its way
    bool replugged_ = false;      // it is older than the plug of the adapter that is served
    bool handsetLost_ = false;    // one that it reported has no record
    bool basePinOutdated_ = false;
    std::optional<Status> runtimeStatus_;
    AutoPMap<Status> handsetStatus_; // by IPUI
    RegistrationT_ registration_ = RegistrationT_::IDLE;
    Time::Span registrationStart_ = Time::NEVER;
    String pagingTarget_; // "*", or IPUIs joined by commas
    State state_;
    bool statusRequested_ = false; // somebody is using state_ and the status file
    Time::Span createdAt_{};
    Time::Span serviceUpAt_ = Time::NEVER;
    Statistics_ statistics_{};
    String lastFatalCode_;
    String lastFatalDescription_;

    // Settings. What is not set has its default.
    AutoPMap<HandsetInfo> handsetInfos_; // by IPUI
    StringMap handsetProfiles_;          // by IPUI
    std::optional<String> basePin_;
    std::optional<String> baseSerial_; // of the adapter that the handsets are registered with
    std::optional<uint32_t> handsetPollInterval_;
    std::optional<bool> earlyEncryption_;
    std::optional<bool> encryption_;
    std::optional<bool> repeater_;
    std::optional<uint32_t> offhookTimer_;
    std::optional<uint32_t> dialDigitTimer_;
    std::optional<String> postdialKey_;
    std::optional<uint32_t> postdialPreTimer_;
    std::optional<uint32_t> postdialMidTimer_;
    std::optional<uint32_t> postdialPostTimer_;
    std::optional<bool> parallelCallDisable_;
    std::optional<String> parallelCallActions_[PARALLEL_CALL_ACTIONS_NUM_]; // empty: disabled
    std::optional<uint32_t> phonebookLength_;
    std::optional<uint32_t> phonebookMatchLength_;
    std::optional<size_t> phonebookLocale_; // in DECT_LOCALES
    std::optional<bool> phonebookHandsetEdit_;
    std::optional<bool> phonebookLastNameFirst_;
    Core::FileSystem::Repository::Node callHistoryNode_{APPLICATION_NAME_};
    StringVector configExtras_;
};

} // namespace Orlo
