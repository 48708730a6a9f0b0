/*
 * Turns the host's strings and results into standard strings or printed text, for matchers and
 * failure messages. The test framework finds PrintTo by argument-dependent lookup, so each
 * overload must stay in the namespace of its type.
 */
#pragma once

#include "host/log/status.h"
#include "host/values/integer.h"
#include "host/values/string_vector.h"

#include <ostream>
#include <string>
#include <vector>

// The host's values as the test framework can match and print them.

inline std::string Text(CString const& text)
{
    return std::string(text.View());
}

// These are copies, so the result remains valid when the original vector changes or goes.
inline std::vector<std::string> Texts(StringVector const& texts)
{
    std::vector<std::string> copies;
    for (String const& text : texts) {
        copies.push_back(Text(text));
    }
    return copies;
}

inline void PrintTo(CString const& text, std::ostream* out)
{
    *out << '"' << text.View() << '"';
}

inline void PrintTo(String const& text, std::ostream* out)
{
    PrintTo(text.View(), out);
}

inline void PrintTo(ReturnT const& result, std::ostream* out)
{
    *out << "0x" << HexString(result.Code()).View().View();
}
