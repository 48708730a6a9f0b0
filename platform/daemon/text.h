#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using Row = std::vector<std::string>;
using Table = std::vector<Row>;

// Ends a command that is malformed or makes no sense at the moment.
struct Refusal : std::exception {};

inline void Require(bool condition)
{
    if (!condition) {
        throw Refusal();
    }
}

Row Split(std::string_view text, char separator); // empty pieces included
std::string Join(Row const& row, std::string_view separator);

// A row per line, its fields separated by TAB. A last line without its end was cut short and is
// left out.
Table ParseTable(std::string_view text);
std::string FormatTable(Table const& table);

std::optional<uint32_t> ParseNumber(std::string_view text, int base = 10);
uint32_t RequireNumber(std::string_view text, int base = 10);

std::string FormatIndex(size_t index); // four hexadecimal digits
std::string FormatTime(uint32_t time); // UTC
