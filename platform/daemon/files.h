#pragma once

#include "daemon/text.h"

#include <utility>

#include <unistd.h>

class Descriptor {
public:
    explicit Descriptor(int descriptor = -1) : descriptor_(descriptor) {}
    Descriptor(Descriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

    Descriptor& operator=(Descriptor&& other) noexcept
    {
        std::swap(descriptor_, other.descriptor_);
        return *this;
    }

    ~Descriptor()
    {
        if (*this) {
            close(descriptor_);
        }
    }

    int Get() const { return descriptor_; }
    int Release() { return std::exchange(descriptor_, -1); } // the caller's to close
    explicit operator bool() const { return descriptor_ >= 0; }

private:
    int descriptor_;
};

// Throws std::system_error, with errno, unless a system call succeeded.
void Check(bool succeeded, std::string const& what);

// Where a router path is on this machine: below $ZYK_ROOT. Everything else here takes router paths.
std::string Resolve(std::string const& path);

std::optional<std::string> ReadFile(std::string const& path);
Table ReadTable(std::string const& path); // empty when there is no such file

[[nodiscard]] bool WriteAll(Descriptor const& file, std::string_view text);
[[nodiscard]] bool WriteFile(std::string const& path, std::string_view text); // in place

// These make the directory when it is missing, and throw std::system_error.
void AppendRow(std::string const& path, Row const& row);
void ReplaceTable(std::string const& path, Table const& table); // wholly or not at all
