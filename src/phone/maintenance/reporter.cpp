#include "phone/maintenance/reporter.h"

#include "host/values/integer.h"

namespace Orlo {
namespace {

constexpr CString IDENT = Reporter::IDENT;

constexpr CString REPORT_NAME_ = "orlo";
constexpr size_t REPORT_SIZE_MAX_ = 65536;

// The first retry comes at a random moment, so that routers do not retry together.
constexpr uint32_t FIRST_RETRY_SPREAD_MS_ = 30000;
constexpr Time::Span RETRY_STEP_ = 300000ms;
constexpr Time::Span RETRY_GROWS_BELOW_ = 3600000ms;

class DumpDect_ final : public Task::Object {
public:
    DumpDect_(Core::Qovi const& qovi, Manager const& manager, Sip const& sip)
        : qovi_(qovi), manager_(manager), sip_(sip)
    {}

    CString Ident() const override { return "Orlo::Reporter::DumpDect_"; }

    ReturnT Run() override
    {
        Io::StringStream report(REPORT_SIZE_MAX_);
        if (ReturnT const written = GetDectReport_(manager_, sip_, report); written.Failed()) {
            return written;
        }
        ReturnT const uploaded =
            qovi_.DumpReport(REPORT_NAME_, Core::Qovi::DumpReportType::JSON, report.Text());
        return ReturnT(uploaded.Failed() ? 0x89E8000A : 0x0FFF0082);
    }

private:
    Core::Qovi const& qovi_;
    Manager const& manager_;
    Sip const& sip_;
};

} // namespace

ReturnT GetDectReport_(Manager const& manager, Sip const& sip, Io::OStream& out)
{
    Json::Document report;
    if (!manager.AttachStatsTo(report) || !manager.AttachHandsetsTo(report) ||
        !sip.AttachLinesTo(report)) {
        return StatusLog(IDENT, 0xCFFD0041);
    }
    return StatusLog(IDENT, report.Print(out) && out.Good() ? 0x0FFF004A : 0xCFFE0047);
}

Reporter::Reporter(Task::Queue& queue, Core::Qovi const& qovi, Manager const& manager,
                   Sip const& sip)
    : queue_(queue),
      qovi_(qovi),
      manager_(manager),
      sip_(sip),
      taskOwner_(Event::Bind<&Reporter::OnTaskDone_>(*this, mutex_)),
      timer_("Orlo::Reporter", mutex_, *this, &Reporter::OnTimer_)
{
    Lock const lock(mutex_);

    Event::Handler const handlers[] = {
        Event::Bind<&Reporter::OnIpWan_>(*this, mutex_),
        Event::Bind<&Reporter::OnDbKey_>(*this, mutex_),
        Event::Bind<&Reporter::OnTaskDone_>(*this, mutex_),
        Event::Bind<&Reporter::OnQoviNotify_>(*this, mutex_),
    };
    if (!delayFormat_.Initialized()) {
        Log(IDENT, 0xCFFD00A4);
    } else if (!Event::SubscribeAll(IDENT, handlers)) {
        Log(IDENT, 0xCFFD00AF);
    } else {
        initialized_ = true;
    }
}

Reporter::~Reporter()
{
    Lock const lock(mutex_);

    Event::Unsubscribe(IDENT);
    CancelTask_();
}

void Reporter::OnQoviNotify_(Event::QoviNotify const& event)
{
    Xml::Node const request = event.document.FirstElement();
    CString delay;
    CString reports;
    if (event.id != "dr1" || !request.GetAttribute("delay", delay) ||
        !request.GetAttribute("reports", reports)) {
        return;
    }
    Util::Matcher const matcher(delayFormat_, delay);
    uint32_t seconds = 0;
    if (!matcher.Matches() || !Integer::Parse(matcher.Group(1), seconds)) {
        return;
    }

    delay_ = std::chrono::seconds(seconds);
    CancelTask_();
    requested_ = reports.Contains(REPORT_NAME_);
    Restart_();
}

// Once it has been synchronised the clock stays good enough.
void Reporter::OnDbKey_(Event::DbKey const& event)
{
    if (!clockSynchronised_ && event.name == "NTP_CLIENT" &&
        (event.value == 2 || event.value == 3)) {
        clockSynchronised_ = true;
        Restart_();
    }
}

// The cloud asks again over the new connection if it still wants the report.
void Reporter::OnIpWan_(Event::IpWan const& event)
{
    CancelTask_();
    requested_ = false;
    wanUp_ = !event.interface.Empty();
}

void Reporter::Restart_()
{
    if (clockSynchronised_ && wanUp_ && requested_ && !armed_) {
        timer_.Set(delay_ + 1ms);
        armed_ = true;
    }
}

void Reporter::OnTimer_()
{
    auto task = New<DumpDect_>(qovi_, manager_, sip_);
    task_ = task != nullptr ? task->Id() : 0;
    if (task != nullptr && queue_.EnqueueTask(taskOwner_, std::move(task))) {
        return;
    }

    Log(IDENT, 0xCFFD0158);
    if (retryDelay_ == 0ms) {
        retryDelay_ = Time::Span(Random::GetAbs() % FIRST_RETRY_SPREAD_MS_ + 1);
    } else if (retryDelay_ < RETRY_GROWS_BELOW_) {
        retryDelay_ += RETRY_STEP_;
    }
    timer_.Set(retryDelay_);
}

void Reporter::OnTaskDone_(Event::TaskDone const& event)
{
    if (event.TaskId() == task_) {
        CancelTask_();
    }
}

void Reporter::CancelTask_()
{
    armed_ = false;
    timer_.Cancel();
    queue_.CancelAllTasks(taskOwner_);
    task_ = 0;
    retryDelay_ = 0ms;
}

} // namespace Orlo
