#pragma once

#include "host/values/cstring.h"

#include <regex.h>

namespace Util {

// A POSIX extended regular expression.
class Regex {
public:
    explicit Regex(char const* pattern);
    Regex(Regex const&) = delete;
    Regex& operator=(Regex const&) = delete;
    ~Regex();

    bool Initialized() const { return initialized_; }

private:
    friend class Matcher;

    regex_t compiled_{};
    bool initialized_ = false;
};

// One attempt of an expression on a text, which must outlive it.
class Matcher {
public:
    Matcher(Regex const& regex, CString const& text);

    bool Matches() const { return matches_; }
    CString Group(size_t number) const; // empty when the group took no part

private:
    CString text_;
    regmatch_t groups_[4]{};
    bool matches_ = false;
};

} // namespace Util
