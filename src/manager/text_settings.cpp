#include "manager/settings.h"

namespace Orlo {
namespace {

// Keys of a phone. R is the flash key.
constexpr CString ALL_KEYS_ = "0123456789R*#";
constexpr CString ALLOWED_CHARS = ALL_KEYS_.View().substr(10);
constexpr CString ALLOWED_DIGITS = ALL_KEYS_.View().substr(0, 10);
constexpr size_t SEQUENCE_LENGTH_MAX_ = 3;

constexpr CString DEFAULT_POSTDIAL_KEY_ = "***";

constexpr size_t NO_ACTION_ = std::size(PARALLEL_CALL_ACTIONS);
constexpr char const* UNKNOWN_ACTION_ = "unknown parallel call action: \"%1\"";

size_t FindParallelCallAction_(CString const& name)
{
    size_t action = 0;
    while (action != NO_ACTION_ && PARALLEL_CALL_ACTIONS[action].name != name) {
        ++action;
    }
    return action;
}

// A sequence that began with a digit could not be told from dialling.
ReturnT CheckSequence_(CString const& sequence, CString const& description)
{
    constexpr CString IDENT = Manager::IDENT;

    if (sequence.Empty()) {
        return StatusLog(IDENT, 0x89E40384, "sequence to %1 is empty", description);
    }
    if (sequence.Characters() > SEQUENCE_LENGTH_MAX_) {
        return StatusLog(IDENT, 0x89E40386, "\"%1\" sequence to %2 is too long", sequence,
                         description);
    }
    if (!sequence.Sub(0, 1).ConsistsOf(ALLOWED_CHARS)) {
        return StatusLog(
            IDENT, 0x89E40388,
            "\"%1\" sequence to %2 should start with one of the following characters: \"%3\"",
            sequence, description, ALLOWED_CHARS);
    }
    if (!sequence.ConsistsOf(ALL_KEYS_)) {
        return StatusLog(IDENT, 0x89E40387,
                         "wrong \"%1\" sequence to %2, \"%3%4\" characters are allowed only",
                         sequence, description, ALLOWED_CHARS, ALLOWED_DIGITS);
    }
    return {};
}

} // namespace

CString Manager::PostdialKey_() const
{
    return postdialKey_ ? postdialKey_->View() : DEFAULT_POSTDIAL_KEY_;
}

ReturnT Manager::SetPostdialKey(CString const& key)
{
    Lock const lock(mutex_);

    if (key.Characters() > SEQUENCE_LENGTH_MAX_) {
        return StatusLog(IDENT, 0x89E404B0,
                         "postdial key is too long, maximum length is %2 characters", key,
                         SEQUENCE_LENGTH_MAX_);
    }
    if (!key.ConsistsOf(ALL_KEYS_)) {
        return StatusLog(IDENT, 0x89E404B1,
                         "wrong postdial key \"%1\", allowed characters are \"%2\"", key,
                         ALL_KEYS_);
    }
    if (postdialKey_ != key) {
        if (!Store(postdialKey_, key)) {
            return StatusLog(IDENT, 0xCFFE0F7E);
        }
        Apply_();
    }
    return StatusLog(IDENT, 0x09E40E10, "set postdial key");
}

ReturnT Manager::RstPostdialKey()
{
    Lock const lock(mutex_);

    if (PostdialKey_() != DEFAULT_POSTDIAL_KEY_) {
        Apply_();
    }
    postdialKey_.reset();
    return StatusLog(IDENT, 0x09E40E11, "reset postdial key");
}

ReturnT Manager::GetPostdialKey(String& key, bool& set, GetT choice) const
{
    Lock const lock(mutex_);

    set = postdialKey_ && choice != GetT::DEFAULT;
    if (set && !key.Assign(PostdialKey_())) {
        return StatusLog(IDENT, 0xCFFE0FAD);
    }
    if (!set && choice != GetT::STORED && !key.Assign(DEFAULT_POSTDIAL_KEY_)) {
        return StatusLog(IDENT, 0xCFFE0FA8);
    }
    return StatusLog(IDENT, 0x09E40E12);
}

CString Manager::ParallelCallSequence_(size_t action) const
{
    static_assert(std::size(PARALLEL_CALL_ACTIONS) == PARALLEL_CALL_ACTIONS_NUM_);

    std::optional<String> const& stored = parallelCallActions_[action];
    return stored ? stored->View() : PARALLEL_CALL_ACTIONS[action].defaultSequence;
}

ReturnT Manager::SetBaseParallelCallAction(CString const& name, CString const& sequence)
{
    Lock const lock(mutex_);

    size_t const action = FindParallelCallAction_(name);
    if (action == NO_ACTION_) {
        return StatusLog(IDENT, 0x89E40385, UNKNOWN_ACTION_, name);
    }
    CString const description = PARALLEL_CALL_ACTIONS[action].description;
    if (ReturnT const checked = CheckSequence_(sequence, description); checked.Failed()) {
        return checked;
    }
    if (parallelCallActions_[action] != sequence) {
        if (!Store(parallelCallActions_[action], sequence)) {
            return StatusLog(IDENT, 0xCFFE0C93);
        }
        Apply_();
    }
    return StatusLog(IDENT, 0x09E40A28, "\"%1\" sequence set to %2", sequence, description);
}

ReturnT Manager::RstBaseParallelCallAction(CString const& name)
{
    Lock const lock(mutex_);

    size_t const action = FindParallelCallAction_(name);
    if (action == NO_ACTION_) {
        return StatusLog(IDENT, 0x89E403E8, UNKNOWN_ACTION_, name);
    }
    if (!ParallelCallSequence_(action).Empty()) {
        parallelCallActions_[action].emplace();
        Apply_();
    }
    return StatusLog(IDENT, 0x09E40A29, "disabled an action to %1",
                     PARALLEL_CALL_ACTIONS[action].description);
}

ReturnT Manager::GetBaseParallelCallAction(CString const& name, String& sequence, bool& set,
                                           GetT choice) const
{
    Lock const lock(mutex_);

    size_t const action = FindParallelCallAction_(name);
    if (action == NO_ACTION_) {
        return StatusLog(IDENT, 0x89E403E9, UNKNOWN_ACTION_, name);
    }
    set = parallelCallActions_[action] && choice != GetT::DEFAULT;
    bool const copied = sequence.Assign(set ? ParallelCallSequence_(action)
                                            : PARALLEL_CALL_ACTIONS[action].defaultSequence);
    return StatusLog(IDENT, copied ? 0x09E40A2A : 0xCFFE0CDF);
}

ReturnT Manager::SetPhonebookLocale(CString const& name)
{
    Lock const lock(mutex_);

    for (size_t locale = 0; locale < std::size(DECT_LOCALES); ++locale) {
        if (DECT_LOCALES[locale].EqualsNoCase(name)) {
            if (std::exchange(phonebookLocale_, locale).value_or(0) != locale) {
                Apply_();
            }
            return StatusLog(IDENT, 0x09E40C1C, "set %1 locale for a DECT phonebook",
                             DECT_LOCALES[locale]);
        }
    }
    return StatusLog(IDENT, 0x89E4044E, "locale \"%1\" not supported", name);
}

ReturnT Manager::RstPhonebookLocale()
{
    Lock const lock(mutex_);

    if (std::exchange(phonebookLocale_, std::nullopt).value_or(0) != 0) {
        Apply_();
    }
    return StatusLog(IDENT, 0x09E40C1D, "selected default locale %1 for a DECT phonebook",
                     DECT_LOCALES[0]);
}

ReturnT Manager::GetPhonebookLocale(String& name, bool& set, GetT choice) const
{
    Lock const lock(mutex_);

    set = phonebookLocale_ && choice != GetT::DEFAULT;
    std::optional<size_t> const locale = Choose(phonebookLocale_, size_t{0}, choice);
    return StatusLog(IDENT,
                     !locale || name.Assign(DECT_LOCALES[*locale]) ? 0x09E40C1E : 0xCFFE0EF0);
}

ReturnT Manager::AddConfigExtras(CString const& line)
{
    Lock const lock(mutex_);

    if (!configExtras_.Append(line)) {
        return StatusLog(IDENT, 0xCFFE05A2);
    }
    Apply_();
    return StatusLog(IDENT, 0x0FFF05A7);
}

ReturnT Manager::ClrConfigExtras()
{
    Lock const lock(mutex_);

    if (!configExtras_.Empty()) {
        configExtras_.Clear();
        Apply_();
    }
    return StatusLog(IDENT, 0x0FFF05B5);
}

} // namespace Orlo
