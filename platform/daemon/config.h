#pragma once

#include <cstdint>
#include <map>
#include <string>

// The configuration file. Of two lines with the same key the later one counts.
class Config {
public:
    explicit Config(std::string const& path); // throws when it cannot be read

    std::string Text(std::string const& key, std::string const& fallback = "") const;
    uint32_t Number(std::string const& key, uint32_t fallback) const;

private:
    std::map<std::string, std::string> values_;
};
