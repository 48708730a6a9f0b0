#include "console/standard_streams.h"

#include <cerrno>

#include <poll.h>
#include <unistd.h>

namespace {

// Calls read or write once the descriptor is ready for it, and gives its result.
template <class Transfer>
ssize_t WhenReady_(int descriptor, short event, int stop, Transfer transfer)
{
    for (;;) {
        pollfd waits[] = {{descriptor, event, 0}, {stop, POLLIN, 0}};
        ssize_t result = poll(waits, 2, -1);
        if (result > 0 && waits[0].revents == 0) {
            errno = ECANCELED;
            return -1;
        }
        if (result > 0) {
            result = transfer();
        }
        if (result >= 0 || (errno != EINTR && errno != EAGAIN)) {
            return result;
        }
    }
}

} // namespace

bool Output::Write(CString const& data)
{
    for (size_t done = 0; done < data.Length() && (used_ < sizeof buffer_ || Flush());) {
        size_t const taken = data.View().copy(buffer_ + used_, sizeof buffer_ - used_, done);
        used_ += taken;
        done += taken;
    }
    return Good();
}

bool Output::Flush()
{
    for (size_t done = 0; done < used_ && Good();) {
        ssize_t const written = WhenReady_(descriptor_, POLLOUT, stop_, [&] {
            return write(descriptor_, buffer_ + done, used_ - done);
        });
        if (written < 0) {
            Fail(errno);
        } else {
            done += static_cast<size_t>(written);
        }
    }
    used_ = 0;
    return Good();
}

size_t Input::Fill(char* data, size_t size)
{
    if (!answers_.Flush()) {
        Fail(ECANCELED);
        return 0;
    }
    ssize_t const got =
        WhenReady_(STDIN_FILENO, POLLIN, stop_, [&] { return read(STDIN_FILENO, data, size); });
    if (got < 0) {
        Fail(errno);
        return 0;
    }
    return static_cast<size_t>(got);
}
