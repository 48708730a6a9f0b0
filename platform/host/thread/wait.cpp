#include "host/thread/wait.h"

#include "host/thread/monitor.h"
#include "host/thread/thread.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

#include <sys/eventfd.h>

namespace {

thread_local Interruption const* current_ = nullptr;

} // namespace

Interruption::Scope::Scope(Interruption const& interruption)
    : previous_(std::exchange(current_, &interruption))
{}

Interruption::Scope::~Scope()
{
    current_ = previous_;
}

Interruption::Interruption() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

Interruption const* Interruption::Current()
{
    return current_;
}

void Interruption::Raise()
{
    int const error = errno;
    raised_ = true;
    eventfd_write(Fd(), 1);
    errno = error;
}

Waited WaitFor(std::span<pollfd> fds, Time::Span deadline)
{
    std::array<pollfd, Monitor::MAX_FDS> all{};
    size_t count = 0;
    for (pollfd const& each : fds) {
        all[count++] = each;
    }
    if (current_ != nullptr) {
        all[count++] = {current_->Fd(), POLLIN};
    }

    for (;;) {
        bool const inTime = Monitor().Wait(nullptr, deadline, {all.data(), count});
        std::copy_n(all.begin(), fds.size(), fds.begin());
        if (Thread::IsInterrupted()) {
            return Waited::INTERRUPTED;
        }
        if (std::any_of(fds.begin(), fds.end(), [inTime](pollfd const& each) {
                return each.revents != 0 || (each.fd < 0 && inTime);
            })) {
            return Waited::READY;
        }
        if (!inTime) {
            return Waited::TIMED_OUT;
        }
    }
}

Waited WaitFor(int fd, short events, Time::Span deadline)
{
    pollfd fds[] = {{fd, events}};
    return WaitFor(fds, deadline);
}
