#pragma once

#include "daemon/files.h"

// A non-blocking socket at a router path, in place of whatever an earlier run left there.
Descriptor Bind(std::string const& path, int type);

// A write to the connection waits for room, but not for ever. Invalid when the client has gone.
Descriptor Accept(Descriptor const& listener);

// The channel on which the daemon reports. A message that finds no room within a second, or nobody
// listening, is lost.
class Feedback {
public:
    using Fields = std::vector<std::pair<std::string, std::string>>;

    explicit Feedback(std::string path) : path_(std::move(path)) {}

    void Event(std::string const& system, Fields const& fields) const;
    void Status(std::string const& system, Fields const& fields) const;
    void Error(std::string const& severity, std::string const& system, std::string const& code,
               std::string const& description, Fields fields = {}) const;

private:
    void Send_(std::string datagram, std::string const& system, Fields const& fields) const;

    std::string path_;
};
