#include "core/program.h"
#include "host/values/integer.h"
#include "manager/settings.h"

namespace Orlo {
namespace {

constexpr size_t PIN_LENGTH_ = 4;

bool Copy_(std::optional<String> const& setting, String& value, bool& set)
{
    set = setting.has_value();
    return !setting || value.Assign(*setting);
}

} // namespace

CString Manager::GetBasePinDefault()
{
    return DEFAULT_BASE_PIN_;
}

CString Manager::BasePin_() const
{
    return basePin_ ? basePin_->View() : DEFAULT_BASE_PIN_;
}

ReturnT Manager::SetBasePin(CString const& pin)
{
    Lock const lock(mutex_);

    if (uint32_t number = 0; pin.Length() != PIN_LENGTH_ || !Integer::Parse(pin, number)) {
        return StatusLog(IDENT, 0x89E4012C, "pin value should be %1 valid", PIN_LENGTH_);
    }
    if (basePin_ != pin) {
        if (!Store(basePin_, pin)) {
            return StatusLog(IDENT, 0xCFFE0AE4);
        }
        if (ReturnT const spread = OnBasePinChanged_(0xCFFE0AF2); spread.Failed()) {
            return spread;
        }
    }
    return StatusLog(IDENT, 0x09E405DC, "set base pin");
}

ReturnT Manager::RstBasePin()
{
    Lock const lock(mutex_);

    if (std::exchange(basePin_, std::nullopt)) {
        if (ReturnT const spread = OnBasePinChanged_(0xCFFE0B0D); spread.Failed()) {
            return spread;
        }
    }
    return StatusLog(IDENT, 0x09E405DD, "reset base pin");
}

// A new PIN is not worth dropping calls for: the file gets it for the next daemon, and a command
// takes it to this one. The file comes first, so that a daemon that starts meanwhile is not missed.
ReturnT Manager::OnBasePinChanged_(uint32_t fileFailure)
{
    bool const written = CreateConfigFile_();
    basePinOutdated_ |= service_->IsAlive();
    ReturnT const pushed = ApplyBasePin_();
    if (!written) {
        basePinOutdated_ = true;
        return StatusLog(IDENT, fileFailure);
    }
    return pushed;
}

ReturnT Manager::ApplyBasePin_()
{
    if (!ready_) {
        return StatusLog(IDENT, 0x0FFF13B5);
    }
    ReturnT const sent = Send_({"set_pin ", BasePin_()}, 0xCFFE13AE);
    basePinOutdated_ = sent.Failed();
    return sent;
}

ReturnT Manager::GetBasePin(String& pin, bool& set) const
{
    Lock const lock(mutex_);

    return StatusLog(IDENT, Copy_(basePin_, pin, set) ? 0x09E405DE : 0xCFFE0B1F);
}

ReturnT Manager::SetBaseSerial(CString const& serial)
{
    Lock const lock(mutex_);

    return Store(baseSerial_, serial) ? StatusLog(IDENT, 0x09E4076C, "set DECT serial")
                                      : StatusLog(IDENT, 0xCFFE0BFE);
}

ReturnT Manager::RstBaseSerial()
{
    Lock const lock(mutex_);

    baseSerial_.reset();
    return StatusLog(IDENT, 0x09E4076D, "reset DECT serial");
}

ReturnT Manager::GetBaseSerial(String& serial, bool& set) const
{
    Lock const lock(mutex_);

    return StatusLog(IDENT, Copy_(baseSerial_, serial, set) ? 0x09E4076E : 0xCFFE0C22);
}

ReturnT Manager::SetDectHandsetPollInterval(CString const& text)
{
    Lock const lock(mutex_);

    uint32_t interval = 0;
    if (!Integer::Parse(text, interval)) {
        return StatusLog(IDENT, 0x89E402BC,
                         "DECT handset poll interval value should be an integer");
    }
    if (interval != handsetPollInterval_.value_or(DEFAULT_POLL_INTERVAL_)) {
        // The default is never stored, as its saved line would not store it again.
        handsetPollInterval_ =
            interval != DEFAULT_POLL_INTERVAL_ ? std::optional(interval) : std::nullopt;
        Apply_();
    }
    return StatusLog(IDENT, 0x09E40640, "set DECT handset poll interval to %1", interval);
}

ReturnT Manager::RstDectHandsetPollInterval()
{
    Lock const lock(mutex_);

    if (handsetPollInterval_) {
        handsetPollInterval_.reset();
        Apply_();
    }
    return StatusLog(IDENT, 0x09E40641, "reset DECT handset poll interval to default value: %1",
                     DEFAULT_POLL_INTERVAL_);
}

ReturnT Manager::GetDectHandsetPollInterval(uint32_t& interval, bool& set, bool useDefault) const
{
    Lock const lock(mutex_);

    interval =
        useDefault ? DEFAULT_POLL_INTERVAL_ : handsetPollInterval_.value_or(DEFAULT_POLL_INTERVAL_);
    set = useDefault || handsetPollInterval_.has_value();
    return StatusLog(IDENT, 0x09E40642);
}

} // namespace Orlo
