/*
 * Collects the messages of one request in memory, and keeps for each thread a pointer to the
 * Status that is collecting. A StatusScope swaps that pointer in and puts the previous one back,
 * so scopes nest and must end in reverse order on the thread that opened them.
 */
#include "host/log/status.h"

#include "host/values/try.h"

#include <utility>

namespace {

thread_local Status* current_ = nullptr;

} // namespace

size_t Status::Size() const
{
    return entries_.size() + (lost_ ? 1 : 0);
}

Status::Message Status::operator[](size_t index) const
{
    // Valid only while lost_ is set, when Size() counts one index more: with three entries that is
    // index 3.
    if (index == entries_.size()) {
        return *lost_;
    }
    Entry const& entry = entries_[index];
    return {entry.level, entry.code, entry.source, entry.text};
}

void Status::Add(Message const& message)
{
    // Set before anything can return or fail, so that a warning without a text, or without memory
    // for it, still counts.
    failed_ |= message.level >= Level::WARNING;
    if (message.text.Empty()) {
        return;
    }

    Entry entry{message.level, message.code};
    bool const kept = entry.source.Assign(message.source) && entry.text.Assign(message.text) &&
                      Try([&] { entries_.push_back(std::move(entry)); });
    // A later loss replaces the stock message only if it is more severe.
    if (!kept && (!lost_ || lost_->level < message.level)) {
        lost_ = {message.level, message.code, "Core::Status", "out of memory, see the log"};
    }
}

void Status::Load(Status const& other)
{
    for (size_t index = 0, size = other.Size(); index < size; ++index) {
        Add(other[index]);
    }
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
    return result.Failed() ? StatusLog(source, code, "") : result;
}

void Log(CString const& source, uint32_t code)
{
    if (ReturnT(code).Failed()) {
        Log(source, code, "");
    }
}
