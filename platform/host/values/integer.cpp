#include "host/values/integer.h"

#include <charconv>
#include <cstdio>
#include <ctime>

#include <sys/random.h>

namespace {

template <class T>
bool Parse_(CString const& text, T& value)
{
    T parsed = 0;
    auto const [stop, error] = std::from_chars(text.begin(), text.end(), parsed);
    if (error != std::errc() || stop != text.end()) {
        return false;
    }
    value = parsed;
    return true;
}

} // namespace

bool Integer::Parse(CString const& text, uint32_t& value)
{
    return Parse_(text, value);
}

bool Integer::Parse(CString const& text, int32_t& value)
{
    return Parse_(text, value);
}

HexString::HexString(uint16_t value)
{
    std::snprintf(digits_, sizeof digits_, "%04X", value);
}

HexString::HexString(uint32_t value)
{
    std::snprintf(digits_, sizeof digits_, "%08X", value);
}

uint32_t Random::GetAbs()
{
    uint32_t value = 0;
    if (getrandom(&value, sizeof value, GRND_NONBLOCK) != sizeof value) {
        value = static_cast<uint32_t>(std::clock()); // a router that just booted has no entropy yet
    }
    return value;
}
