/*
 * Keeps the on/off settings of the DECT base and its phonebook. Each setting is described by a
 * constant that points to the optional<bool> member holding it, together with its default, log
 * words and message codes. The public setters and getters pass that constant to SetFlag_ and
 * GetFlag_, which do the work under the manager's mutex. A change calls Apply_, while storing the
 * value already in force usually does not.
 */
#include "core/message.h"
#include "manager/settings.h"

namespace Orlo {

struct Manager::FlagSetting_ {
    std::optional<bool> Manager::*stored;
    bool defaultValue;
    bool startsSet; // its default counts as a value that was set
    Message set;
    char const* onWord;
    char const* offWord;
    uint32_t read;
};

// clang-format off
constexpr Manager::FlagSetting_ Manager::EARLY_ENCRYPTION_ = {
    &Manager::earlyEncryption_, false, false,
    {0x09E40CE4, "set DECT early encryption \"%1\""}, "enabled", "disabled", 0x09E40CE6};
// Its default is on, unlike that of the other flags here, so an unset value means encryption is
// used.
constexpr Manager::FlagSetting_ Manager::ENCRYPTION_ = {
    &Manager::encryption_, true, false,
    {0x09E40D48, "set DECT encryption \"%1\""}, "enabled", "disabled", 0x09E40D49};
constexpr Manager::FlagSetting_ Manager::REPEATER_ = {
    &Manager::repeater_, false, false,
    {0x09E40DAC, "set DECT repeater support \"%1\""}, "enabled", "disabled", 0x09E40DAD};
// The flag says "disable", so the words are swapped: true logs "disabled parallel calls" and false
// logs "enabled parallel calls".
constexpr Manager::FlagSetting_ Manager::PARALLEL_CALL_DISABLE_ = {
    &Manager::parallelCallDisable_, false, true,
    {0x09E409C4, "%1 parallel calls"}, "disabled", "enabled", 0x09E409C5};
constexpr Manager::FlagSetting_ Manager::PHONEBOOK_HANDSET_EDIT_ = {
    &Manager::phonebookHandsetEdit_, false, true,
    {0x09E40AF0, "%1 a DECT handset to edit a phonebook"}, "enabled", "disabled", 0x09E40AF1};
constexpr Manager::FlagSetting_ Manager::PHONEBOOK_LAST_NAME_FIRST_ = {
    &Manager::phonebookLastNameFirst_, false, true,
    {0x09E40B54, "show %1 first in a DECT phonebook"}, "last name", "name", 0x09E40B55};
// clang-format on

bool Manager::FlagValue_(FlagSetting_ const& setting) const
{
    // The value in force: the stored one, or the default while nothing is stored.
    return (this->*setting.stored).value_or(setting.defaultValue);
}

ReturnT Manager::SetFlag_(FlagSetting_ const& setting, bool on)
{
    Lock const lock(mutex_);

    std::optional<bool>& stored = this->*setting.stored;
    // Compared before the new value is stored, or there would be no difference to see. With
    // nothing stored and a default of false, setting false still applies for early encryption,
    // since it goes from unset to set; for a flag with startsSet it does not, as the default
    // already counted as set.
    if (on != FlagValue_(setting) || (!stored && !setting.startsSet)) {
        Apply_();
    }
    stored = on;
    return setting.set.Report(IDENT, on ? setting.onWord : setting.offWord);
}

ReturnT Manager::GetFlag_(FlagSetting_ const& setting, bool& on, bool* set, GetT choice) const
{
    Lock const lock(mutex_);

    std::optional<bool> const& stored = this->*setting.stored;
    // Where Choose yields no value, a flag with startsSet gives its default, and for the others
    // the caller's variable keeps what it held.
    on = Choose(stored, setting.defaultValue, choice)
             .value_or(setting.startsSet ? setting.defaultValue : on);
    // Flags that start as set pass null here, since for them there is no unset state to report.
    // Asking for the default reports false even if a value is stored.
    if (set != nullptr) {
        *set = stored && choice != GetT::DEFAULT;
    }
    return StatusLog(IDENT, setting.read);
}

ReturnT Manager::RstEarlyEncryption()
{
    Lock const lock(mutex_);

    // Only a value that differs from the default needs applying: a stored true does, a stored
    // false is just forgotten. The check has to come before the reset, which would hide the
    // difference.
    if (FlagValue_(EARLY_ENCRYPTION_) != EARLY_ENCRYPTION_.defaultValue) {
        Apply_();
    }
    earlyEncryption_.reset();
    return StatusLog(IDENT, 0x09E40CE5, "reset DECT early encryption");
}

ReturnT Manager::SetEarlyEncryption(bool on)
{
    return SetFlag_(EARLY_ENCRYPTION_, on);
}

ReturnT Manager::GetEarlyEncryption(bool& on, bool& set, GetT choice) const
{
    return GetFlag_(EARLY_ENCRYPTION_, on, &set, choice);
}

ReturnT Manager::SetEncryption(bool on)
{
    return SetFlag_(ENCRYPTION_, on);
}

ReturnT Manager::GetEncryption(bool& on, bool& set, GetT choice) const
{
    return GetFlag_(ENCRYPTION_, on, &set, choice);
}

ReturnT Manager::SetRepeater(bool on)
{
    return SetFlag_(REPEATER_, on);
}

ReturnT Manager::GetRepeater(bool& on, bool& set, GetT choice) const
{
    return GetFlag_(REPEATER_, on, &set, choice);
}

ReturnT Manager::SetBaseParallelCallDisable(bool disable)
{
    return SetFlag_(PARALLEL_CALL_DISABLE_, disable);
}

ReturnT Manager::GetBaseParallelCallDisable(bool& disable, GetT choice) const
{
    return GetFlag_(PARALLEL_CALL_DISABLE_, disable, nullptr, choice);
}

ReturnT Manager::SetPhonebookHandsetEdit(bool on)
{
    return SetFlag_(PHONEBOOK_HANDSET_EDIT_, on);
}

ReturnT Manager::GetPhonebookHandsetEdit(bool& on, GetT choice) const
{
    return GetFlag_(PHONEBOOK_HANDSET_EDIT_, on, nullptr, choice);
}

ReturnT Manager::SetPhonebookLastNameFirst(bool on)
{
    return SetFlag_(PHONEBOOK_LAST_NAME_FIRST_, on);
}

ReturnT Manager::GetPhonebookLastNameFirst(bool& on, GetT choice) const
{
    return GetFlag_(PHONEBOOK_LAST_NAME_FIRST_, on, nullptr, choice);
}

} // namespace Orlo
