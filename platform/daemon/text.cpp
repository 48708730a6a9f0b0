/*
 * Converts between text and the rows, numbers, indexes and times that the daemon works with.
 * FormatTable and ParseTable undo each other only while no field contains a TAB or a line break,
 * as nothing is escaped.
 */
#include "daemon/text.h"

#include <charconv>
#include <cstdio>
#include <ctime>

Row Split(std::string_view text, char separator)
{
    Row row;
    for (size_t end; (end = text.find(separator)) != text.npos; text.remove_prefix(end + 1)) {
        row.emplace_back(text.substr(0, end));
    }
    // The rest after the last separator is always added, so even empty text gives one piece and
    // pop_back in ParseTable has something to remove.
    row.emplace_back(text);
    return row;
}

std::string Join(Row const& row, std::string_view separator)
{
    std::string text;
    for (std::string const& field : row) {
        // Compares addresses, not contents, so a later field equal to the first still gets its
        // separator.
        if (&field != &row.front()) {
            text += separator;
        }
        text += field;
    }
    return text;
}

Table ParseTable(std::string_view text)
{
    Row lines = Split(text, '\n');
    lines.pop_back();

    Table table;
    for (std::string const& line : lines) {
        table.push_back(Split(line, '\t'));
    }
    return table;
}

std::string FormatTable(Table const& table)
{
    std::string text;
    for (Row const& row : table) {
        text += Join(row, "\t");
        text += '\n';
    }
    return text;
}

std::optional<uint32_t> ParseNumber(std::string_view text, int base)
{
    uint32_t number = 0;
    char const* const end = text.data() + text.size();
    auto const [stop, error] = std::from_chars(text.data(), end, number, base);
    // The whole text must be the number: "12x", empty text, a sign and a value beyond 32 bits all
    // give nothing.
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return number;
}

uint32_t RequireNumber(std::string_view text, int base)
{
    auto const number = ParseNumber(text, base);
    Require(number.has_value());
    return *number;
}

std::string FormatIndex(size_t index)
{
    // The mask keeps the width at four digits; index 65536 starts again at "0000".
    char text[8];
    snprintf(text, sizeof text, "%04zX", index & 0xFFFF);
    return text;
}

std::string FormatTime(uint32_t time)
{
    auto const seconds = static_cast<time_t>(time);
    tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    return {text, strftime(text, sizeof text, "%F %T", &parts)};
}
