#pragma once

#include "host/system/qovi.h"
#include "host/task/timer.h"
#include "host/values/regex.h"
#include "manager/manager.h"

namespace Orlo {

// Writes the report: statistics, handset models and the lines' domains, as JSON.
ReturnT GetDectReport_(Manager const& manager, Sip const& sip, Io::OStream& out);

// Uploads the report when the maker's cloud asks for it: after the delay that the cloud names, and
// only with a synchronised clock and a WAN connection.
class Reporter : public Core::Module::Component {
public:
    static constexpr CString IDENT = "Orlo::Reporter";

    Reporter(Task::Queue& queue, Core::Qovi const& qovi, Manager const& manager, Sip const& sip);
    ~Reporter() override;

    bool Initialized() const { return initialized_; }

private:
    void OnIpWan_(Event::IpWan const& event);
    void OnDbKey_(Event::DbKey const& event);
    void OnTaskDone_(Event::TaskDone const& event);
    void OnQoviNotify_(Event::QoviNotify const& event);
    void OnTimer_();
    void Restart_();
    void CancelTask_();

    Task::Queue& queue_;
    Core::Qovi const& qovi_;
    Manager const& manager_;
    Sip const& sip_;
    Util::Regex const delayFormat_{"^([0-9][0-9]*)s$"};

    // Guards the fields below. It ranks with the manager's, so only the task reads the manager.
    Mutex mutex_{20};
    bool initialized_ = false;
    bool clockSynchronised_ = false;
    bool wanUp_ = false;
    bool requested_ = false;
    bool armed_ = false; // from setting the timer until the task is done
    Time::Span delay_{};
    Time::Span retryDelay_{};
    uint64_t task_ = 0; // the queue owns the task; 0 for none

    Event::Delegate taskOwner_;
    Timer<Reporter> timer_;
};

} // namespace Orlo
