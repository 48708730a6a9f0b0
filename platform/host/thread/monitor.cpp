#include "host/thread/monitor.h"

#include "host/io/descriptor.h"
#include "host/time/clock.h"
#include "host/values/intrusive_list.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <utility>

#include <sys/eventfd.h>

namespace {

constexpr int UNWATCHED_PERIOD_MS_ = 10;

struct Sleeper : Linked<Sleeper> {
    void Wake()
    {
        if (!std::exchange(woken, true)) {
            eventfd_write(bell, 1);
        }
    }

    void const* topic = nullptr;
    Time::Span deadline{};
    int bell = -1;
    bool woken = false;
};

std::mutex mutex_;
constinit IntrusiveList<Sleeper> sleepers_; // guarded by mutex_

// What wakes the calling thread. Negative while the process is out of descriptors.
int Bell_()
{
    thread_local Io::Descriptor bell;
    if (!bell) {
        bell.Reset(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    }
    return bell.Get();
}

} // namespace

Monitor::Monitor() : lock_(mutex_) {}

bool Monitor::Wait(void const* topic, Time::Span deadline, std::span<pollfd> fds)
{
    assert(fds.size() <= MAX_FDS);

    Sleeper self;
    self.topic = topic;
    self.deadline = deadline;
    self.bell = Bell_();

    std::array<pollfd, MAX_FDS + 1> all{};
    size_t count = 0;
    for (pollfd const& each : fds) {
        all[count++] = {each.fd, each.events};
    }
    all[count++] = {self.bell, POLLIN};

    int timeout = Time::PollTimeout(deadline);
    if (std::any_of(all.begin(), all.end(), [](pollfd const& each) { return each.fd < 0; }) &&
        (timeout < 0 || timeout > UNWATCHED_PERIOD_MS_)) {
        timeout = UNWATCHED_PERIOD_MS_;
    }

    sleepers_.Append(self);
    {
        Leave const leave(*this);
        poll(all.data(), count, timeout);
    }
    sleepers_.Remove(self);

    if (self.woken) {
        eventfd_t rings = 0;
        eventfd_read(self.bell, &rings);
    }
    std::copy_n(all.begin(), fds.size(), fds.begin());
    return Time::Monotonic() < deadline;
}

void Monitor::Notify(void const* topic) const
{
    sleepers_.ForEach([topic](Sleeper& sleeper) {
        if (sleeper.topic == topic) {
            sleeper.Wake();
        }
    });
}

void Monitor::NotifyAll() const
{
    sleepers_.ForEach([](Sleeper& sleeper) { sleeper.Wake(); });
}

bool Monitor::HasSleeper(Time::Span deadline) const
{
    return sleepers_.FindIf([deadline](Sleeper const& sleeper) {
        return !sleeper.woken && sleeper.deadline == deadline;
    }) != nullptr;
}
