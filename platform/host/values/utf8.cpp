#include "host/values/utf8.h"

#include <bit>

Utf8::Character Utf8::Decode(CString const& text)
{
    constexpr Character STRAY_BYTE = {INVALID, 1};
    constexpr char32_t SMALLEST_OF_LENGTH[] = {0, 0, 0x80, 0x800, 0x10000};

    auto const first = static_cast<unsigned char>(text[0]);
    auto const length = static_cast<size_t>(std::countl_one(first));
    if (length == 0) {
        return {first, 1};
    }
    if (length == 1 || length > 4 || length > text.Length()) {
        return STRAY_BYTE;
    }

    char32_t code = first & (0x7FU >> length);
    for (char const next : text.Sub(1, length - 1)) {
        auto const byte = static_cast<unsigned char>(next);
        if (std::countl_one(byte) != 1) {
            return STRAY_BYTE;
        }
        code = code << 6 | (byte & 0x3FU);
    }
    bool const surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (code < SMALLEST_OF_LENGTH[length] || code > 0x10FFFF || surrogate) {
        return STRAY_BYTE;
    }
    return {code, length};
}
