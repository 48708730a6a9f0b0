#include "host/values/regex.h"

#include "host/log/status.h"

#include <iterator>

namespace Util {

Regex::Regex(char const* pattern) : initialized_(regcomp(&compiled_, pattern, REG_EXTENDED) == 0) {}

Regex::~Regex()
{
    if (initialized_) {
        regfree(&compiled_);
    }
}

Matcher::Matcher(Regex const& regex, CString const& text) : text_(text)
{
    String terminated;
    if (!terminated.Assign(text)) {
        Log("Util::Matcher", 0xCFFE0010);
        return;
    }
    // The library would not look beyond a NUL, and so accept anything behind it.
    matches_ = regex.initialized_ && CString(terminated.CStr()) == text &&
               regexec(&regex.compiled_, terminated.CStr(), std::size(groups_), groups_, 0) == 0;
}

CString Matcher::Group(size_t number) const
{
    if (!matches_ || number >= std::size(groups_) || groups_[number].rm_so < 0) {
        return {};
    }
    regmatch_t const& group = groups_[number];
    return text_.Sub(static_cast<size_t>(group.rm_so),
                     static_cast<size_t>(group.rm_eo - group.rm_so));
}

} // namespace Util
