#pragma once

#include <string_view>

// Digit maps and substitutes; README.md gives the notation.
namespace DialRule {

bool IsValid(std::string_view rule);
bool Matches(std::string_view rule, std::string_view number);

} // namespace DialRule
