#pragma once

#include "host/values/string.h"

#include <utility>

namespace Orlo {

// What the user has set for one DECT handset. The setters of flags say whether they changed one.
class HandsetInfo {
public:
    static constexpr size_t NAME_LENGTH_MIN = 2; // in bytes
    static constexpr size_t NAME_LENGTH_MAX = 64;

    static bool FitsAsName(CString const& name)
    {
        return name.Length() >= NAME_LENGTH_MIN && name.Length() <= NAME_LENGTH_MAX;
    }

    [[nodiscard]] bool SetName(CString const& name) { return name_.Assign(name); }
    void RstName() { name_.Clear(); }
    bool HasName() const { return !name_.Empty(); }
    CString GetNameOrNil() const { return name_; }

    bool SetContinuousRing(bool on) { return std::exchange(continuousRing_, on) != on; }
    bool SetDenyInterception(bool deny) { return std::exchange(denyInterception_, deny) != deny; }
    bool SetDenyPickup(bool deny) { return std::exchange(denyPickup_, deny) != deny; }

    bool GetContinuousRing() const { return continuousRing_; }
    bool GetDenyInterception() const { return denyInterception_; }
    bool GetDenyPickup() const { return denyPickup_; }

private:
    String name_; // empty when not set
    bool continuousRing_ = true;
    bool denyInterception_ = false;
    bool denyPickup_ = false;
};

} // namespace Orlo
