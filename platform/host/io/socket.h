#pragma once

#include "host/io/descriptor.h"
#include "host/io/stream.h"
#include "host/time/time.h"

// Unix sockets at router paths. No operation raises SIGPIPE.
namespace Io {

class UnixDgramSocket final : public Stateful {
public:
    explicit UnixDgramSocket(CString const& path);

    // One datagram. Waits at most 1000 ms for room in the peer's queue. The number of bytes sent;
    // after an error Good is false.
    size_t Write(CString const& datagram);

private:
    Descriptor fd_;
};

class UnixStreamSocket final : public IStream {
public:
    // `timeout` limits the connecting and each wait for data; running out of it is an error, and
    // so is an interruption of the waiting thread.
    UnixStreamSocket(CString const& path, Time::Span timeout);

private:
    size_t Fill(char* data, size_t size) override;

    Descriptor fd_;
    Time::Span timeout_;
};

// The receiving end, which never blocks. Its file has mode 0600 and goes with it. It takes the
// place of a file that a dead process left behind, but not of a socket that is in use.
class UnixDgramReceiver final : public Stateful {
public:
    explicit UnixDgramReceiver(CString const& path);
    ~UnixDgramReceiver() override;

    int Fd() const { return fd_.Get(); }
    void Unlink(); // frees the path for a successor right away

private:
    Descriptor fd_;
    String file_;
};

} // namespace Io
