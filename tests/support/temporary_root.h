#pragma once

#include <string>

// A fresh root directory with /etc, /tmp, /var/run and an open log. It is the host's root while it
// lives, and is removed afterwards. The paths that it takes are the router's.
class TemporaryRoot {
public:
    TemporaryRoot();
    TemporaryRoot(TemporaryRoot const&) = delete;
    TemporaryRoot& operator=(TemporaryRoot const&) = delete;
    ~TemporaryRoot();

    std::string Path(std::string const& path) const; // where it is on this machine
    std::string Read(std::string const& path) const; // empty when there is no such file
    void Write(std::string const& path, std::string const& text) const; // makes its directory too
    bool Exists(std::string const& path) const;
    std::string Log() const;

private:
    std::string directory_;
};
