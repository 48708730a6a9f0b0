#pragma once

#include "host/values/cstring.h"

#include <cstdint>

namespace Integer {

// Decimal digits only, with one leading minus for the signed target. What does not fit is refused,
// and a refusal leaves `value` alone.
[[nodiscard]] bool Parse(CString const& text, uint32_t& value);
[[nodiscard]] bool Parse(CString const& text, int32_t& value);

} // namespace Integer

// A number in upper-case hexadecimal, two digits per byte of its type. Empty by default.
class HexString {
public:
    HexString() = default;
    explicit HexString(uint16_t value);
    explicit HexString(uint32_t value);

    CString View() const { return digits_; }

private:
    char digits_[9] = {};
};

namespace Random {

uint32_t GetAbs(); // good for spreading retries, not for secrets

} // namespace Random
