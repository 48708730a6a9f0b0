#pragma once

#include "host/values/cstring.h"

namespace Utf8 {

constexpr char32_t INVALID = 0xFFFFFFFF;
constexpr CString REPLACEMENT = "\xEF\xBF\xBD"; // stands for what a format cannot hold

struct Character {
    char32_t code; // INVALID for a byte that starts no well-formed sequence
    size_t length; // in bytes; 1 for such a byte
};

// The first character of a text that is not empty.
Character Decode(CString const& text);

} // namespace Utf8
