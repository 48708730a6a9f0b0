#pragma once

#include "host/io/stream.h"
#include "host/time/time.h"

// Clients of Unix sockets at router paths. No operation raises SIGPIPE.
namespace Io {

class UnixDgramSocket final : public Stateful {
public:
    explicit UnixDgramSocket(CString const& path);

    // One datagram. Waits at most 1000 ms for room in the peer's queue. The number of bytes sent;
    // after an error Good is false.
    size_t Write(CString const& datagram);

private:
    // TO BE FILLED IN BY THE IMPLEMENTATION
};

class UnixStreamSocket final : public IStream {
public:
    // `timeout` limits the connecting and each wait for data; running out of it is an error.
    UnixStreamSocket(CString const& path, Time::Span timeout);

private:
    size_t Fill(char* data, size_t size) override;

    // TO BE FILLED IN BY THE IMPLEMENTATION
};

} // namespace Io
