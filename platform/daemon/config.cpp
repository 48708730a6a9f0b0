#include "daemon/config.h"

#include "daemon/files.h"

#include <stdexcept>

Config::Config(std::string const& path)
{
    auto const text = ReadFile(path);
    if (!text) {
        throw std::runtime_error("cannot read " + path);
    }
    for (std::string const& line : Split(*text, '\n')) {
        if (size_t const equals = line.find('='); equals != line.npos) {
            values_[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
}

std::string Config::Text(std::string const& key, std::string const& fallback) const
{
    auto const found = values_.find(key);
    return found != values_.end() ? found->second : fallback;
}

uint32_t Config::Number(std::string const& key, uint32_t fallback) const
{
    return ParseNumber(Text(key)).value_or(fallback);
}
