/*
 * Keeps the directory that stands for "/" and turns absolute paths into paths below it by working
 * on the text alone, without asking the file system. Set stores a checked absolute directory,
 * which Resolved then puts in front of absolute paths; Resolve wraps that for callers who want a
 * String.
 */
#include "host/io/root.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

namespace Io::Root {
namespace {

char directory_[PATH_MAX] = "/";

} // namespace

bool Set(CString const& directory)
{
    String given;
    char absolute[PATH_MAX];
    struct stat facts {};
    if (!given.Assign(directory) || realpath(given.CStr(), absolute) == nullptr ||
        stat(absolute, &facts) != 0) {
        return false;
    }
    if (!S_ISDIR(facts.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    std::strcpy(directory_, absolute);
    return true;
}

CString Get()
{
    return directory_;
}

bool Resolve(CString const& path, String& resolved)
{
    Resolved const place(path);
    if (place && !resolved.Assign(place.CStr())) {
        errno = ENOMEM;
        return false;
    }
    return static_cast<bool>(place);
}

Resolved::Resolved(CString const& path)
{
    bool const absolute = path.StartsWith("/");
    // A root of "/" counts as empty, so that the result does not begin with two slashes.
    CString const start = !absolute ? path : Get() == "/" ? CString::Nil() : Get();

    text_[0] = '\0';
    if (path.View().find('\0') != CString::NOT_FOUND) {
        errno = EINVAL;
        return;
    }
    if (path.Length() + (absolute ? start.Length() : 0) >= sizeof text_) {
        errno = ENAMETOOLONG;
        return;
    }

    char* const top = std::copy(start.begin(), start.end(), text_);
    // Under "/srv/r" the path "/a/../../b" grows to "/srv/r/a", falls back to "/srv/r", stays
    // there at top, and ends as "/srv/r/b".
    char* end = top;
    for (CString rest = path; absolute && !rest.Empty(); rest = rest.After('/')) {
        CString const step = rest.Before('/');
        if (step == "..") {
            while (end != top && *--end != '/') {
            }
        } else if (!step.Empty() && step != ".") {
            *end++ = '/';
            end = std::copy(step.begin(), step.end(), end);
        }
    }
    if (absolute && end == text_) {
        *end++ = '/';
    }
    *end = '\0';
    valid_ = true;
}

} // namespace Io::Root
