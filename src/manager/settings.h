#pragma once

#include "host/command/configuration.h"
#include "manager/manager.h"

// What the manager's setters share with the writer of its configuration file.
namespace Orlo {

inline constexpr CString DECT_LOCALES[] = {"en_US.UTF-8", "ru_RU.UTF-8", "uk_UA.UTF-8"};

struct ParallelCallAction {
    CString name;
    CString daemonName;
    CString description;
    CString defaultSequence;
};

inline constexpr ParallelCallAction PARALLEL_CALL_ACTIONS[] = {
    {"toggle", "toggle", "toggle a call", "R"},
    {"hold-resume", "hold_resume", "hold or resume a call", "R"},
    {"accept", "accept", "accept a call", "R"},
    {"reject", "reject", "reject a call", "#"},
    {"release-passive", "release_pas", "release a passive call", "R0"},
    {"release-active", "release_act", "release an active call", "R1"},
    {"transfer", "transfer", "transfer a call", "*"},
    {"call-internal", "outg_int", "start an internal call", "*"},
    {"call-external", "outg_ext", "start an external call", "R"},
    {"intercept", "intercept", "intercept a call", "R"},
    {"replace", "replace", "replace a call", "R"},
};

// A setting stays as it was, set or not, when the copy fails.
[[nodiscard]] inline bool Store(std::optional<String>& setting, CString const& value)
{
    String copy;
    if (!copy.Assign(value)) {
        return false;
    }
    setting = std::move(copy);
    return true;
}

// Whether a value that the daemon has reported may be kept: the save must be able to write it in
// the line of the command at `path`, with `values`, and in each line below that. One that could not
// be read back would stop every later save. Warns of one that may not.
[[nodiscard]] bool IsSavable(CString const& path,
                             std::initializer_list<::Command::Step::Value> values);

// What a getter answers for a setting; nothing when it is to leave its output alone.
template <class T>
std::optional<T> Choose(std::optional<T> const& stored, T const& fallback, Manager::GetT choice)
{
    if (choice == Manager::GetT::STORED) {
        return stored;
    }
    return choice == Manager::GetT::DEFAULT ? fallback : stored.value_or(fallback);
}

} // namespace Orlo
