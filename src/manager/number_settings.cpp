#include "core/message.h"
#include "host/values/integer.h"
#include "manager/settings.h"

namespace Orlo {

struct Manager::NumberSetting_ {
    std::optional<uint32_t> Manager::*stored;
    uint32_t min;
    uint32_t max;
    uint32_t defaultValue; // 0 for one that is left to the daemon
    bool startsSet;        // its default counts as a value that was set
    Message invalid;       // gets the text and the limits
    Message outOfRange;    // gets the limits; without a code, `invalid` serves for this too
    Message set;           // both get the new value
    Message reset;
    uint32_t read;
};

namespace {

constexpr char const* BAD_POSTDIAL_TIMER_ =
    "\"%1\" not match, timeout should be integer in range [%2..%3]";

} // namespace

// clang-format off
constexpr Manager::NumberSetting_ Manager::OFFHOOK_TIMER_ = {
    &Manager::offhookTimer_, 100, 10000, 0, false,
    {0x89E4012E, "offhook timer value should be an integer"},
    {0x89E4012F, "offhook timer value should be in range [%1..%2]"},
    {0x09E406A4, "set offhook timer"}, {0x09E406A5, "reset offhook timer"}, 0x09E406A6};
constexpr Manager::NumberSetting_ Manager::DIAL_DIGIT_TIMER_ = {
    &Manager::dialDigitTimer_, 100, 10000, 0, false,
    {0x89E40130, "dial digit timer value should be an integer"},
    {0x89E40131, "dial digit timer value should be in range [%1..%2]"},
    {0x09E40708, "set dial digit timer"}, {0x09E40709, "reset dial digit timer"}, 0x09E4070A};
constexpr Manager::NumberSetting_ Manager::POSTDIAL_PRE_TIMER_ = {
    &Manager::postdialPreTimer_, 250, 1000000, 4000, false, {0x89E404B2, BAD_POSTDIAL_TIMER_}, {},
    {0x09E40E74, "set postdial pre timer"}, {0x09E40E75, "reset postdial pre timer"}, 0x09E40E76};
constexpr Manager::NumberSetting_ Manager::POSTDIAL_MID_TIMER_ = {
    &Manager::postdialMidTimer_, 250, 1000000, 250, false, {0x89E404B3, BAD_POSTDIAL_TIMER_}, {},
    {0x09E40ED8, "set postdial mid timer"}, {0x09E40ED9, "reset postdial mid timer"}, 0x09E40EDA};
constexpr Manager::NumberSetting_ Manager::POSTDIAL_POST_TIMER_ = {
    &Manager::postdialPostTimer_, 250, 1000000, 250, false, {0x89E404B4, BAD_POSTDIAL_TIMER_}, {},
    {0x09E40F3C, "set postdial post timer"}, {0x09E40F3D, "reset postdial post timer"}, 0x09E40F3E};
constexpr Manager::NumberSetting_ Manager::PHONEBOOK_LENGTH_ = {
    &Manager::phonebookLength_, 2, 5000, 500, true,
    {0x89E4044C, "\"%1\" length should be an integer in range [%2..%3]"}, {},
    {0x09E40A8C, "set DECT phonebook length to %1"},
    {0x09E40A8D, "reset DECT phonebook length to default (%1)"}, 0x09E40A8E};
constexpr Manager::NumberSetting_ Manager::PHONEBOOK_MATCH_LENGTH_ = {
    &Manager::phonebookMatchLength_, 0, 20, 7, true,
    {0x89E4044D, "\"%1\" match length should be in range [%2..%3]"}, {},
    {0x09E40BB8, "set a DECT phonebook match length to %1"},
    {0x09E40BB9, "reset a DECT phonebook match length to %1"}, 0x09E40BBA};
// clang-format on

uint32_t Manager::NumberValue_(NumberSetting_ const& setting) const
{
    return (this->*setting.stored).value_or(setting.defaultValue);
}

ReturnT Manager::SetNumber_(NumberSetting_ const& setting, CString const& text)
{
    Lock const lock(mutex_);

    uint32_t value = 0;
    bool const parsed = Integer::Parse(text, value);
    if (!parsed || value < setting.min || value > setting.max) {
        return parsed && setting.outOfRange.code != 0
                   ? setting.outOfRange.Report(IDENT, setting.min, setting.max)
                   : setting.invalid.Report(IDENT, text, setting.min, setting.max);
    }

    std::optional<uint32_t>& stored = this->*setting.stored;
    if (value != NumberValue_(setting) || (!stored && !setting.startsSet)) {
        Apply_();
    }
    stored = value;
    return setting.set.Report(IDENT, value);
}

ReturnT Manager::RstNumber_(NumberSetting_ const& setting)
{
    Lock const lock(mutex_);

    if (NumberValue_(setting) != setting.defaultValue) {
        Apply_();
    }
    (this->*setting.stored).reset();
    return setting.reset.Report(IDENT, setting.defaultValue);
}

ReturnT Manager::GetNumber_(NumberSetting_ const& setting, uint32_t& value, bool& set,
                            GetT choice) const
{
    Lock const lock(mutex_);

    std::optional<uint32_t> const& stored = this->*setting.stored;
    value = Choose(stored, setting.defaultValue, choice)
                .value_or(setting.startsSet ? setting.defaultValue : value);
    set = stored && choice != GetT::DEFAULT;
    return StatusLog(IDENT, setting.read);
}

ReturnT Manager::SetBaseOffhookTimer(CString const& text)
{
    return SetNumber_(OFFHOOK_TIMER_, text);
}

ReturnT Manager::RstBaseOffhookTimer()
{
    return RstNumber_(OFFHOOK_TIMER_);
}

void Manager::GetBaseOffhookTimer(uint32_t& timer, bool& set) const
{
    GetNumber_(OFFHOOK_TIMER_, timer, set, GetT::STORED).Ignore();
}

ReturnT Manager::SetBaseDialDigitTimer(CString const& text)
{
    return SetNumber_(DIAL_DIGIT_TIMER_, text);
}

ReturnT Manager::RstBaseDialDigitTimer()
{
    return RstNumber_(DIAL_DIGIT_TIMER_);
}

void Manager::GetBaseDialDigitTimer(uint32_t& timer, bool& set) const
{
    GetNumber_(DIAL_DIGIT_TIMER_, timer, set, GetT::STORED).Ignore();
}

ReturnT Manager::SetPostdialPreTimer(CString const& text)
{
    return SetNumber_(POSTDIAL_PRE_TIMER_, text);
}

ReturnT Manager::RstPostdialPreTimer()
{
    return RstNumber_(POSTDIAL_PRE_TIMER_);
}

ReturnT Manager::GetPostdialPreTimer(uint32_t& timer, bool& set, GetT choice) const
{
    return GetNumber_(POSTDIAL_PRE_TIMER_, timer, set, choice);
}

ReturnT Manager::SetPostdialMidTimer(CString const& text)
{
    return SetNumber_(POSTDIAL_MID_TIMER_, text);
}

ReturnT Manager::RstPostdialMidTimer()
{
    return RstNumber_(POSTDIAL_MID_TIMER_);
}

ReturnT Manager::GetPostdialMidTimer(uint32_t& timer, bool& set, GetT choice) const
{
    return GetNumber_(POSTDIAL_MID_TIMER_, timer, set, choice);
}

ReturnT Manager::SetPostdialPostTimer(CString const& text)
{
    return SetNumber_(POSTDIAL_POST_TIMER_, text);
}

ReturnT Manager::RstPostdialPostTimer()
{
    return RstNumber_(POSTDIAL_POST_TIMER_);
}

ReturnT Manager::GetPostdialPostTimer(uint32_t& timer, bool& set, GetT choice) const
{
    return GetNumber_(POSTDIAL_POST_TIMER_, timer, set, choice);
}

ReturnT Manager::SetPhonebookLength(CString const& text)
{
    return SetNumber_(PHONEBOOK_LENGTH_, text);
}

ReturnT Manager::RstPhonebookLength()
{
    return RstNumber_(PHONEBOOK_LENGTH_);
}

ReturnT Manager::GetPhonebookLength(uint32_t& length, bool& set, GetT choice) const
{
    return GetNumber_(PHONEBOOK_LENGTH_, length, set, choice);
}

ReturnT Manager::SetPhonebookMatchLength(CString const& text)
{
    return SetNumber_(PHONEBOOK_MATCH_LENGTH_, text);
}

ReturnT Manager::RstPhonebookMatchLength()
{
    return RstNumber_(PHONEBOOK_MATCH_LENGTH_);
}

ReturnT Manager::GetPhonebookMatchLength(uint32_t& length, bool& set, GetT choice) const
{
    return GetNumber_(PHONEBOOK_MATCH_LENGTH_, length, set, choice);
}

} // namespace Orlo
