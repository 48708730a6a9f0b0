#pragma once

#include "host/log/status.h"

namespace Orlo {

// A result with its text, for the tables whose rows differ in what they say.
struct Message {
    uint32_t code;
    char const* format = "";

    template <class... Args>
    ReturnT Report(CString const& source, Args const&... args) const
    {
        return StatusLog(source, code, format, args...);
    }
};

// For operations that answer with a flag: passes it on, and reports `failure` when it is false.
[[nodiscard]] inline bool Succeeded(bool succeeded, CString const& source, uint32_t failure)
{
    if (!succeeded) {
        StatusLog(source, failure).Ignore();
    }
    return succeeded;
}

constexpr char const* EnabledText(bool enabled)
{
    return enabled ? "enabled" : "disabled";
}

} // namespace Orlo
