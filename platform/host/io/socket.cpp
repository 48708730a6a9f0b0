/*
 * Connects and binds Unix sockets by path, and turns non-blocking calls into waits with a
 * deadline. Address first resolves a path and builds the socket address, then Connect or Bind uses
 * it, so Resolve has to succeed before either. The sending and reading sockets try the call, wait
 * when it reports EAGAIN and try again until Fail ends the loop; the receiver removes a stale
 * socket file before it binds.
 */
#include "host/io/socket.h"

#include "host/io/root.h"
#include "host/thread/monitor.h"
#include "host/thread/wait.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Io {
namespace {

constexpr Time::Span SEND_TIMEOUT_ = 1000ms;

// Every operation fails with errno set.
class Address {
public:
    bool Resolve(CString const& path)
    {
        errno = ENOMEM;
        if (!Root::Resolve(path, file_)) {
            return false;
        }
        if (Store_(file_)) {
            return true;
        }

        // Too deep for a socket address: name the directory by a descriptor.
        size_t const name = file_.View().FindLast('/') + 1;
        String text;
        errno = ENOMEM;
        // The dot stands for the working directory when the path has no directory part.
        if (!text.Concat(file_.View().Sub(0, name), ".")) {
            return false;
        }
        // The descriptor has to stay open until connect or bind, since the address built from it
        // goes through this process's open descriptors; hence the member. O_PATH needs no read
        // permission on the directory.
        directory_.Reset(open(text.CStr(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!directory_) {
            return false;
        }
        errno = ENOMEM;
        return text.Concat("/proc/self/fd/", directory_.Get(), "/", file_.View().Sub(name)) &&
               Store_(text);
    }

    bool Connect(Descriptor const& fd) const { return connect(fd.Get(), Raw_(), SIZE_) == 0; }
    bool Bind(Descriptor const& fd) const { return bind(fd.Get(), Raw_(), SIZE_) == 0; }
    String& File() { return file_; }

private:
    static constexpr socklen_t SIZE_ = sizeof(sockaddr_un);

    sockaddr const* Raw_() const { return reinterpret_cast<sockaddr const*>(&address_); }

    bool Store_(CString const& path)
    {
        // An equal length is refused too, which leaves a byte for the ending NUL. That NUL comes
        // from the zeroed address_, which a refused first attempt leaves untouched.
        if (path.Length() >= sizeof address_.sun_path) {
            errno = ENAMETOOLONG;
            return false;
        }
        std::copy(path.begin(), path.end(), address_.sun_path);
        return true;
    }

    String file_;
    Descriptor directory_;
    sockaddr_un address_{AF_UNIX};
};

Descriptor Open_(int type)
{
    return Descriptor(socket(AF_UNIX, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
}

// After a call that failed: waits if that call would have blocked. 0 means to try again.
int WaitOrError_(int fd, Time::Span deadline)
{
    if (errno != EAGAIN) {
        return errno;
    }
    Waited const waited = WaitFor(fd, POLLIN, deadline);
    return waited == Waited::READY ? 0 : waited == Waited::TIMED_OUT ? ETIMEDOUT : ECANCELED;
}

} // namespace

UnixDgramSocket::UnixDgramSocket(CString const& path) : fd_(Open_(SOCK_DGRAM))
{
    Address address;
    if (!fd_ || !address.Resolve(path) || !address.Connect(fd_)) {
        Fail(errno);
    }
}

// Deaf to interruption: a host that is shutting down still has to tell its daemons to end.
size_t UnixDgramSocket::Write(CString const& datagram)
{
    // Set once, so that repeated waits share the 1000 ms instead of starting anew.
    Time::Span const deadline = Time::After(SEND_TIMEOUT_);
    pollfd room[] = {{fd_.Get(), POLLOUT}};
    while (Good()) {
        ssize_t const sent = send(fd_.Get(), datagram.Data(), datagram.Length(), MSG_NOSIGNAL);
        if (sent >= 0) {
            return static_cast<size_t>(sent);
        }
        if (errno != EAGAIN) {
            Fail(errno);
        } else if (!Monitor().Wait(nullptr, deadline, room)) {
            Fail(ETIMEDOUT);
        }
    }
    return 0;
}

UnixStreamSocket::UnixStreamSocket(CString const& path, Time::Span timeout)
    : fd_(Open_(SOCK_STREAM)), timeout_(timeout)
{
    Address address;
    if (!fd_ || !address.Resolve(path)) {
        Fail(errno);
    }
    Time::Span const deadline = Time::After(timeout_);
    while (Good() && !address.Connect(fd_)) {
        // No descriptor tells when a listener's backlog has room again.
        if (int const error = WaitOrError_(-1, deadline)) {
            Fail(error);
        }
    }
}

size_t UnixStreamSocket::Fill(char* data, size_t size)
{
    Time::Span const deadline = Time::After(timeout_);
    while (Good()) {
        ssize_t const received = recv(fd_.Get(), data, size, 0);
        // 0 means the peer has closed, which the reader sees as the end, not as an error.
        if (received >= 0) {
            return static_cast<size_t>(received);
        }
        if (int const error = WaitOrError_(fd_.Get(), deadline)) {
            Fail(error);
        }
    }
    return 0;
}

UnixDgramReceiver::UnixDgramReceiver(CString const& path) : fd_(Open_(SOCK_DGRAM))
{
    Address address;
    if (!fd_ || !address.Resolve(path)) {
        Fail(errno);
        return;
    }
    // A connection that succeeds shows a living receiver, whose file stays, so that Bind fails
    // with EADDRINUSE. ECONNREFUSED shows that nobody is bound to it any more, and the file may
    // go.
    if (!address.Connect(Open_(SOCK_DGRAM)) && errno == ECONNREFUSED) {
        unlink(address.File().CStr());
    }
    // The file takes its mode from the socket, so it is never open to others.
    if (fchmod(fd_.Get(), 0600) != 0 || !address.Bind(fd_)) {
        Fail(errno);
        return;
    }
    // Set only after Bind, so that a receiver that failed does not unlink a file that belongs to
    // another.
    file_ = std::move(address.File());
}

UnixDgramReceiver::~UnixDgramReceiver()
{
    Unlink();
}

void UnixDgramReceiver::Unlink()
{
    if (!file_.Empty()) {
        unlink(file_.CStr());
        // Forgetting the name keeps the destructor from removing a successor's file.
        file_.Clear();
    }
}

} // namespace Io
