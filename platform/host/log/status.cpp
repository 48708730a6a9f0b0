#include "host/log/status.h"

#include "host/values/try.h"

#include <algorithm>
#include <utility>

namespace {

thread_local Status* current_ = nullptr;

} // namespace

ReturnT Status::Code() const
{
    return code_;
}

bool Status::Failed() const
{
    return worst_ >= Level::WARNING;
}

Level Status::Worst() const
{
    return worst_;
}

size_t Status::Size() const
{
    return entries_.size() + (lost_ ? 1 : 0);
}

Status::Message Status::operator[](size_t index) const
{
    if (index == entries_.size()) {
        return *lost_;
    }
    Entry const& entry = entries_[index];
    return {entry.level, entry.code, entry.source, entry.text};
}

void Status::Add(Message const& message)
{
    worst_ = std::max(worst_, message.level);
    if (message.code != 0) {
        code_ = ReturnT(message.code);
    }
    if (message.text.Empty()) {
        return;
    }

    Entry entry{message.level, message.code};
    bool const kept = entry.source.Assign(message.source) && entry.text.Assign(message.text) &&
                      Try([&] { entries_.push_back(std::move(entry)); });
    if (!kept && (!lost_ || lost_->level < message.level)) {
        lost_ = {message.level, message.code, "Core::Status", "out of memory, see the log"};
    }
}

void Status::Load(Status const& other)
{
    for (size_t index = 0, size = other.Size(); index < size; ++index) {
        Add(other[index]);
    }
    code_ = other.code_;
    worst_ = std::max(worst_, other.worst_);
}

void Status::Clear()
{
    *this = {};
}

StatusScope::StatusScope(Status* status) : previous_(std::exchange(current_, status)) {}

StatusScope::~StatusScope()
{
    current_ = previous_;
}

Status* StatusScope::Current()
{
    return current_;
}

ReturnT StatusLog(CString const& source, uint32_t code)
{
    ReturnT const result(code);
    if (result.Failed()) {
        return StatusLog(source, code, "");
    }
    if (current_ != nullptr) {
        current_->Add({result.GetLevel(), code});
    }
    return result;
}

void Log(CString const& source, uint32_t code)
{
    if (ReturnT(code).Failed()) {
        Log(source, code, "");
    }
}
