#pragma once

#include "host/values/string.h"

#include <climits>

// The directory that stands for the router's "/", so that the host needs no privileges and two runs
// do not collide.
namespace Io::Root {

// Before any thread starts. The directory must exist.
[[nodiscard]] bool Set(CString const& directory);
CString Get(); // absolute

// Where a router path is on this machine. ".." does not lead out of the root; a relative path is
// left as it is. Fails, with errno set, for a path that is too long or holds a NUL.
[[nodiscard]] bool Resolve(CString const& path, String& resolved);

// The same without an allocation, for handing straight to the system.
class Resolved {
public:
    explicit Resolved(CString const& path);

    explicit operator bool() const { return valid_; }
    char const* CStr() const { return text_; }

private:
    char text_[PATH_MAX];
    bool valid_ = false;
};

} // namespace Io::Root
