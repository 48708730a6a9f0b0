#pragma once

#include "host/system/qovi.h"
#include "manager/manager.h"

namespace Orlo {

// Flashes an adapter: with the image from the cloud when the daemon asks for other firmware, or
// with one that the user uploaded. That takes minutes, so it has a queue of its own.
class FirmwareUpdater : public Core::Module::Component, public FeedbackListener {
public:
    static constexpr CString IDENT = "Orlo::FirmwareUpdater";

    static constexpr uint32_t IMAGE_SIZE_MAX = 0x200000;
    static constexpr ReturnT COMMITTED{0x0FFF013A};

    FirmwareUpdater(Core::Qovi const& qovi, Manager& manager);
    ~FirmwareUpdater() override;

    bool Initialized() const { return initialized_; }
    CString Ident() const override { return IDENT; }
    unsigned OnFeedback(Feedback const& feedback) override;

    bool IsReady() const; // a DECT adapter is plugged and no update is in progress

    // With COMMITTED the file is the updater's, to flash and to delete. Anything else is a refusal.
    ReturnT Commit(CString const& imagePath);

private:
    // Exactly one of them is set.
    struct Job_ {
        String imagePath;
        String cloudPath;
    };

    struct Source_;

    void Schedule_(Job_ job, Time::Span delay);
    unsigned StartDectFirmwareUpdate(Feedback const& report);
    unsigned StartFxsFirmwareUpdate(Feedback const& report);
    unsigned StartDownload_(Source_ const& source, CString const& version);

    unsigned OnInit_(Feedback const& feedback);
    unsigned OnProgress_(Feedback const& feedback);
    unsigned OnFatal_(Feedback const& feedback);
    void OnDbKey_(Event::DbKey const& event);
    void OnIpWan_(Event::IpWan const& event);

    ReturnT OnApply_();

    Core::Qovi const& qovi_;
    Manager& manager_;

    Mutex mutex_{128}; // guards the fields below; not held while the manager's guard starts or ends
    bool initialized_ = false;
    bool dectPlugged_ = false;
    bool inProgress_ = false;
    bool debug_ = false;
    Job_ job_;                   // until the apply takes it
    unsigned networkErrors_ = 0; // failed runs in a row

    Task::Queue queue_{"Orlo::FirmwareUpdater queue", 240000ms};
    Task::Apply<FirmwareUpdater> apply_;
};

} // namespace Orlo
