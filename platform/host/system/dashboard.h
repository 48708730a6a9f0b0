#pragma once

#include "host/io/stream.h"
#include "host/system/singleton.h"
#include "host/values/pointer_vector.h"

#include <cstdint>
#include <mutex>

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

        // A change raises Event::DbKey. After a failure the key has its old value.
        [[nodiscard]] bool SetKey(CString const& key, int32_t value);

    private:
        Dashboard& dashboard_;
        CString owner_;
    };

    void Print(Io::OStream& out) const; // one "KEY value" per line, sorted

private:
    struct Key {
        CString name;
        KeyHolder const* holder;
        int32_t value;
    };

    mutable std::mutex mutex_;
    AutoPVector<Key> keys_; // sorted by name; guarded by mutex_
};

} // namespace Core
