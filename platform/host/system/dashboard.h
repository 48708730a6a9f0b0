#pragma once

#include "host/io/stream.h"
#include "host/system/singleton.h"

#include <cstdint>

namespace Core {

// Numbers that modules publish by name. Every operation may be called under any lock.
class Dashboard : public Singleton<Dashboard> {
public:
    // The keys of one owner; they leave the dashboard with it.
    class KeyHolder {
    public:
        KeyHolder(Dashboard& dashboard, CString const& owner);
        KeyHolder(KeyHolder const&) = delete;
        KeyHolder& operator=(KeyHolder const&) = delete;
        ~KeyHolder();

        // `key` is a constant text that nobody else holds.
        [[nodiscard]] bool RegisterKey(CString const& key, int32_t value);

        // A change raises Event::DbKey.
        [[nodiscard]] bool SetKey(CString const& key, int32_t value);

    private:
        Dashboard& dashboard_;
        CString owner_;
    };

    void Print(Io::OStream& out) const; // one "KEY value" per line, sorted

private:
    // TO BE FILLED IN BY THE IMPLEMENTATION
};

} // namespace Core
