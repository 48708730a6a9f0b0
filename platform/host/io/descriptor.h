#pragma once

#include "host/values/cstring.h"

#include <utility>

namespace Io {

// Owns a file descriptor, or none.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int number) : number_(number) {}
    Descriptor(Descriptor&& other) noexcept : number_(std::exchange(other.number_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    ~Descriptor() { Reset(); }

    int Get() const { return number_; }
    explicit operator bool() const { return number_ >= 0; }
    void Reset(int number = -1); // leaves errno alone

    // Both leave the reason for a failure in errno.
    [[nodiscard]] bool WriteAll(CString const& data) const;
    [[nodiscard]] bool Close();

private:
    int number_ = -1;
};

// Opens a regular file at a path of this machine, with mode 0600 if it is created. Anything else
// fails, with errno set and without blocking.
Descriptor OpenRegular(char const* path, int flags);

} // namespace Io
