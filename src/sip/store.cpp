#include "host/module/global_ptr.h"
#include "host/values/integer.h"
#include "sip/line.h"
#include "sip/lister.h"

#include <algorithm>

namespace Orlo {
namespace {

constexpr size_t LINES_MAX_ = 10; // the daemon names a line by one digit
constexpr size_t ID_LENGTH_MAX_ = 64;

Core::GlobalPtr<Sip, 147> gptr_;

bool GoesBefore_(Sip::Line const& first, Sip::Line const& second)
{
    return first.disabled != second.disabled ? second.disabled
                                             : first.Priority() > second.Priority();
}

} // namespace

Sip::Sip(Core::Mode const& mode, Core::Qovi const& qovi, Core::Dashboard& dashboard,
         Core::Schedule::Manager const& schedules, Core::System::Info const& info, Rpc& rpc,
         Dns::Manager const& dns)
    : FeedbackListener(&mutex_),
      mode_(mode),
      qovi_(qovi),
      schedules_(schedules),
      info_(info),
      dns_(dns),
      rpc_(rpc),
      common_(DIALECT_, "common", commonRules_),
      provider_(&Core::InstanceNumberProvider::DUMMY()),
      dashboard_(dashboard, IDENT)
{
    Lock const lock(mutex_);

    if (!BuildCommonRules_()) {
        Log(IDENT, 0xCFFD038E);
    } else if (!BuildLineRules_()) {
        Log(IDENT, 0xCFFD04B5);
    } else if (!FeedbackListener::Register(Rpc::FEEDBACK)) {
        Log(IDENT, 0xCFFD04B9);
    } else if (!dashboard_.RegisterKey(LINES_KEY_, 0)) {
        Log(IDENT, 0xCFFD04C0);
    } else {
        initialized_ = true;
        gptr_.Set(this);
    }
}

Sip::~Sip()
{
    Lock const lock(mutex_);

    gptr_.Set(nullptr);
    FeedbackListener::Unregister();
    lister_.reset();
}

Sip* Sip::Gptr()
{
    return gptr_.Get();
}

// Stable, so that equal lines keep the order they were created in.
void Sip::SortLines_()
{
    for (size_t next = 1; next < lines_.Size(); ++next) {
        for (size_t at = next; at > 0 && GoesBefore_(lines_[at], lines_[at - 1]); --at) {
            lines_.Swap(at, at - 1);
            OnReordered_();
        }
    }
}

// Until there is a new file, any daemon means other lines by the same positions, even one that has
// yet to end its start-up. So it is neither told nor believed anything about them.
void Sip::OnReordered_()
{
    reordered_ = true;
    ready_ = false;
}

ReturnT Sip::Create(CString const& id)
{
    Lock const lock(mutex_);

    if (Find_(lines_, id) != nullptr) {
        return ReturnT(0x89E5000C); // silently: this is how the mode of a line is entered
    }
    if (lines_.Size() >= LINES_MAX_) {
        return StatusLog(IDENT, 0x89E5000D, "too many SIP lines, the maximum is %1", LINES_MAX_);
    }
    if (id.Empty()) {
        return StatusLog(IDENT, 0x89E5000E, "empty SIP line id");
    }
    if (id.Length() > ID_LENGTH_MAX_ || !std::all_of(id.begin(), id.end(), IsAlphanumeric)) {
        return StatusLog(IDENT, 0x89E5000F, "invalid SIP line id");
    }

    auto line = New<Line>(DIALECT_, lineRules_);
    if (line == nullptr || !line->id.Assign(id) ||
        provider_->Acquire(line->instanceNumber).Failed() ||
        lines_.Append(std::move(line)) == nullptr) {
        return StatusLog(IDENT, 0xCFFE04FC);
    }
    return StatusLog(IDENT, 0x0FFF04FF);
}

ReturnT Sip::Delete(CString const& id)
{
    Lock const lock(mutex_);

    if (!lines_.Remove(Find_(lines_, id))) {
        return LineNotFound_(0x89E5001D, id);
    }
    OnReordered_();
    return StatusLog(IDENT, 0x0FFF0511);
}

ReturnT Sip::GetIds(StringVector& ids) const
{
    Lock const lock(mutex_);

    for (Line const& line : lines_) {
        if (!ids.Append(line.id)) {
            return StatusLog(IDENT, 0xCFFE054D);
        }
    }
    return StatusLog(IDENT, 0x0FFF0551);
}

ReturnT Sip::GetSelectionIds(StringVector& ids) const
{
    Lock const lock(mutex_);

    for (Line const& line : lines_) {
        CString const selectionId = line.params.Stored("selection-id");
        if (!selectionId.Empty() && !ids.Append(selectionId)) {
            return StatusLog(IDENT, 0xCFFE055A);
        }
    }
    return StatusLog(IDENT, 0x0FFF055D);
}

ReturnT Sip::SetInstanceNumber(CString const& id, CString const& number)
{
    Lock const lock(mutex_);

    uint32_t value = 0;
    if (!Integer::Parse(number, value)) {
        return StatusLog(IDENT, 0x89E50190, "invalid instance number value: \"%1\"", number);
    }
    Line* const line = Find_(lines_, id);
    if (line == nullptr) {
        return StatusLog(IDENT, 0x89E5019A, "failed to get a SIP line \"%1\"", id);
    }
    line->instanceNumber = value;
    return StatusLog(IDENT, 0x09E5012C, "set instance number");
}

ReturnT Sip::GetInstanceNumber(CString const& id, uint32_t& number) const
{
    Lock const lock(mutex_);

    Line const* const line = Find_(lines_, id);
    if (line == nullptr) {
        return StatusLog(IDENT, 0x89E501A4, "failed to get a SIP line \"%1\"", id);
    }
    number = line->instanceNumber;
    return StatusLog(IDENT, 0x09E50136);
}

ReturnT Sip::SetDisable(CString const& id, bool disabled)
{
    Lock const lock(mutex_);

    Line* const line = Find_(lines_, id);
    if (line == nullptr) {
        return LineNotFound_(0x89E50029, id);
    }
    if (line->disabled == disabled) {
        return DISABLE_UNCHANGED;
    }
    line->disabled = disabled;
    SortLines_();
    return StatusLog(IDENT, 0x0FFF05AB);
}

ReturnT Sip::GetDisable(CString const& id, bool& disabled) const
{
    Lock const lock(mutex_);

    Line const* const line = Find_(lines_, id);
    if (line == nullptr) {
        return LineNotFound_(0x89E5002F, id);
    }
    disabled = line->disabled;
    return StatusLog(IDENT, 0x0FFF05BF);
}

ReturnT Sip::SetAdminOnly(CString const& id, bool adminOnly)
{
    Lock const lock(mutex_);

    Line* const line = Find_(lines_, id);
    if (line == nullptr) {
        return LineNotFound_(0x89E501FE, id);
    }
    line->adminOnly = adminOnly;
    return StatusLog(IDENT, 0x0FFF05D3);
}

ReturnT Sip::GetAdminOnly(CString const& id, bool& adminOnly) const
{
    Lock const lock(mutex_);

    Line const* const line = Find_(lines_, id);
    if (line == nullptr) {
        return LineNotFound_(0x89E501F4, id);
    }
    adminOnly = line->adminOnly;
    return StatusLog(IDENT, 0x0FFF05E7);
}

void Sip::SetProvider(Core::InstanceNumberProvider& provider)
{
    Lock const lock(mutex_);

    provider_ = &provider;
}

} // namespace Orlo
