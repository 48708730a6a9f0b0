/*
 * Reads and changes the settings of the SIP section and of the lines, and offers codec lists and
 * the RTP port range as friendlier views of stored parameters. An empty id stands for the common
 * section, any other for a line, and the generic calls leave checking to Parameters and its rules.
 * Codecs are stored as a string of digits, the RTP range as a first port and a count. The public
 * methods run under mutex_, which some of them take again through one another.
 */
#include "host/values/integer.h"
#include "sip/line.h"

namespace Orlo {
namespace {

constexpr CString CODECS_ = "codecs";
// A codec's digit is its position in DECT_AUDIO_CODECS. Stored lists consist of these digits, so
// another order of that array would change what they mean.
constexpr CString CODEC_DIGITS_ = "0123";
constexpr char const* INVALID_CODEC_ = "invalid audio codec: %1";

constexpr CString RTP_PORT_ = "rtp-port";   // the first port
constexpr CString RTP_RANGE_ = "rtp-range"; // the number of ports
constexpr uint32_t RTP_PORT_MAX_ = 65534;

// Empty for a name that is no codec's.
CString CodecDigit_(CString const& codec)
{
    return CODEC_DIGITS_.Sub(IndexOf(Sip::DECT_AUDIO_CODECS, codec), 1);
}

bool ParseRtpPort_(CString const& text, uint32_t& port)
{
    return Integer::Parse(text, port) && port >= 1 && port <= RTP_PORT_MAX_;
}

} // namespace

// SetParam recognises a real change by set.done, which therefore has to differ from
// PARAM_UNCHANGED.
constexpr Parameters::Dialect Sip::DIALECT_ = {
    .ident = IDENT,
    .unknownFormat = "SIP %1 parameter \"%2\" is unknown",
    .set = {0x89E50034, 0xCFFE0611, 0xCFFE0625, PARAM_UNCHANGED, ReturnT(0x0FFF0637)},
    .reset = {0x89E50036, 0xCFFE0661, 0xCFFE0666, PARAM_ALREADY_RESET, ReturnT(0x0FFF0672)},
    .get = {0x89E50038, 0xCFFE06AD, 0xCFFE06A7, ReturnT(0x89E50039), ReturnT(0x0FFF06B1)},
    .asUnsigned = {0xCFFD06C6, 0x0FFF06C9},
    .asSigned = {}, // no SIP parameter is signed
    .asFlagDone = 0x0FFF06DE,
};

Parameters const* Sip::FindSection_(CString const& id) const
{
    // Null is left for an id that is neither empty nor a line's; callers turn it into their own
    // "not found" code.
    if (id.Empty()) {
        return &common_;
    }
    Line const* const line = Find_(lines_, id);
    return line != nullptr ? &line->params : nullptr;
}

Parameters* Sip::FindSection_(CString const& id)
{
    // Casting const away is sound here, because this overload runs on a Sip that is not const.
    return const_cast<Parameters*>(std::as_const(*this).FindSection_(id));
}

ReturnT Sip::CheckParam(CString const& id, CString const& name, CString const& value) const
{
    Lock const lock(mutex_);

    Parameters const* const section = FindSection_(id);
    return section != nullptr ? section->Check(name, value) : LineNotFound_(0x89E50033, id);
}

ReturnT Sip::SetParam(CString const& id, CString const& name, CString const& value,
                      String& description)
{
    Lock const lock(mutex_);

    if (id.Empty()) {
        return common_.Set(name, value, description);
    }
    Line* const line = Find_(lines_, id);
    if (line == nullptr) {
        return LineNotFound_(0x89E50033, id);
    }

    ReturnT const result = line->params.Set(name, value, description);
    // An unchanged value or a failure stops here, so nothing is sent and no line moves without
    // cause.
    if (result != DIALECT_.set.done) {
        return result;
    }
    // These two have a step of their own for applying the change, and its outcome replaces that of
    // the store. The value stays stored even if that step fails.
    if (name == "digit-map") {
        return ApplyDigitMap_(*line);
    }
    if (name == "substitute") {
        return ApplySubstitute_(*line);
    }
    // Lines are sorted after any other change, whether or not the parameter bears on their order.
    SortLines_();
    return result;
}

ReturnT Sip::RstParam(CString const& id, CString const& name, String& defaultValue,
                      String& description)
{
    Lock const lock(mutex_);

    Parameters* const section = FindSection_(id);
    return section != nullptr ? section->Reset(name, defaultValue, description)
                              : LineNotFound_(0x89E50035, id);
}

template <class T>
ReturnT Sip::GetParam(CString const& id, CString const& name, T& value, ParamFilterT filter) const
{
    Lock const lock(mutex_);

    Parameters const* const section = FindSection_(id);
    return section != nullptr ? section->Get(name, value, filter) : LineNotFound_(0x89E50037, id);
}

// The template's body is in this source file, so a type without an instantiation here would fail
// to link in other files.
template ReturnT Sip::GetParam(CString const&, CString const&, String&, ParamFilterT) const;
template ReturnT Sip::GetParam(CString const&, CString const&, uint32_t&, ParamFilterT) const;
template ReturnT Sip::GetParam(CString const&, CString const&, bool&, ParamFilterT) const;

// The first codec added replaces the default list: that is how a saved list is rebuilt.
ReturnT Sip::AddCodec(CString const& id, CString const& codec)
{
    Lock const lock(mutex_);

    Line* const line = Find_(lines_, id);
    if (line == nullptr) {
        return LineNotFound_(0x89E5007D, id);
    }
    CString const digit = CodecDigit_(codec);
    if (digit.Empty()) {
        return StatusLog(IDENT, 0x89E5007E, INVALID_CODEC_, codec);
    }
    // Stored, not Effective: a codec of the default list can still be added while nothing is
    // stored. Starting from the default "3012", adding the codec of digit 1 stores "1", and then
    // that of digit 0 makes it "10".
    CString const listed = line->params.Stored(CODECS_);
    if (listed.Contains(digit)) {
        return CODEC_ALREADY_LISTED;
    }
    String codecs;
    if (!codecs.Concat(listed, digit)) {
        return StatusLog(IDENT, 0xCFFE08C0);
    }
    return StatusLog(IDENT, line->params.Store(CODECS_, codecs) ? 0x0FFF08CE : 0xCFFE08CB);
}

ReturnT Sip::DelCodec(CString const& id, CString const& codec)
{
    Lock const lock(mutex_);

    Line* const line = Find_(lines_, id);
    if (line == nullptr) {
        return LineNotFound_(0x89E50083, id);
    }
    CString const digit = CodecDigit_(codec);
    if (digit.Empty()) {
        return StatusLog(IDENT, 0x89E50084, INVALID_CODEC_, codec);
    }
    // Effective, unlike in AddCodec: deleting from a line that has no list of its own starts from
    // the default one.
    CString const listed = line->params.Effective(CODECS_);
    if (!listed.Contains(digit)) {
        return CODEC_NOT_LISTED;
    }
    String codecs;
    // The list is joined again around the digit: "3012" without 0 is "3" and "12", stored as
    // "312". One cut is enough, since AddCodec refuses duplicates.
    if (!codecs.Concat(listed.Before(digit[0]), listed.After(digit[0]))) {
        return StatusLog(IDENT, 0xCFFE08EE);
    }
    if (codecs.Empty()) {
        // Deleting the last codec thus brings the whole default list back.
        line->params.Remove(CODECS_); // a line cannot do without codecs
    } else if (!line->params.Store(CODECS_, codecs)) {
        return StatusLog(IDENT, 0xCFFE0900);
    }
    return StatusLog(IDENT, 0x0FFF0903);
}

ReturnT Sip::RstCodecs(CString const& id)
{
    Lock const lock(mutex_);

    Line* const line = Find_(lines_, id);
    if (line == nullptr) {
        return LineNotFound_(0x89E50089, id);
    }
    return line->params.Remove(CODECS_) ? StatusLog(IDENT, 0x0FFF0916) : CODECS_ALREADY_RESET;
}

// Takes no lock itself: GetParam does, and the loop works on a copy of the digits. Names are added
// behind whatever the caller's vector already holds.
ReturnT Sip::GetCodecs(CString const& id, StringVector& codecs, ParamFilterT filter) const
{
    String digits;
    if (ReturnT const read = GetParam(id, CODECS_, digits, filter); read.Failed()) {
        return read;
    }
    for (char const digit : digits.View()) {
        auto const position = static_cast<size_t>(digit - '0');
        // A character below '0' wraps round to a huge position, so this one comparison skips
        // strays on both sides.
        if (position < std::size(DECT_AUDIO_CODECS) &&
            !codecs.Append(DECT_AUDIO_CODECS[position])) {
            return StatusLog(IDENT, 0xCFFE0932);
        }
    }
    return StatusLog(IDENT, 0x0FFF0937);
}

ReturnT Sip::SetRtpRange(CString const& port, CString const& endPort)
{
    Lock const lock(mutex_);

    uint32_t first = 0;
    uint32_t last = 0;
    if (!ParseRtpPort_(port, first)) {
        return StatusLog(IDENT, 0x89E50070, "SIP RTP port must be in the range [1, %1]",
                         RTP_PORT_MAX_);
    }
    if (!ParseRtpPort_(endPort, last)) {
        return StatusLog(IDENT, 0x89E50071, "SIP RTP end-port must be in the range [1, %1]",
                         RTP_PORT_MAX_);
    }
    if (last < first) {
        return StatusLog(IDENT, 0x89E50072,
                         "SIP RTP end-port must be equal or greater than SIP RTP port");
    }

    uint32_t storedFirst = 0;
    uint32_t storedLast = 0;
    // GetRtpRange locks mutex_ again on this thread, so the mutex has to be a recursive one. If it
    // fails there is no complete range to compare with, and the new one is stored.
    if (!GetRtpRange(storedFirst, storedLast).Failed() && storedFirst == first &&
        storedLast == last) {
        return RTP_RANGE_UNCHANGED;
    }
    // Both ends count: ports 16384 to 16391 are stored as 16384 and 8. The widest range, 1 to
    // 65534, gives 65534, just the limit of the rtp-range rule.
    if (!common_.Store(RTP_PORT_, first) || !common_.Store(RTP_RANGE_, last - first + 1)) {
        // Without its port a range does not count, because GetRtpRange asks for the port first.
        // Removing that is enough to leave no half-written range.
        common_.Remove(RTP_PORT_);
        return StatusLog(IDENT, 0xCFFE0872);
    }
    return StatusLog(IDENT, 0x0FFF0875);
}

ReturnT Sip::RstRtpRange()
{
    Lock const lock(mutex_);

    common_.Remove(RTP_RANGE_);
    // The port alone decides whether there was a range to reset.
    return common_.Remove(RTP_PORT_) ? StatusLog(IDENT, 0x0FFF0884) : RTP_RANGE_ALREADY_RESET;
}

ReturnT Sip::GetRtpRange(uint32_t& port, uint32_t& endPort) const
{
    Lock const lock(mutex_);

    uint32_t range = 0;
    ReturnT read = common_.Get(RTP_PORT_, port, ParamFilterT::STORED);
    if (!read.Failed()) {
        read = common_.Get(RTP_RANGE_, range, ParamFilterT::STORED);
    }
    if (read.Failed()) {
        return read;
    }
    // The reverse of SetRtpRange: 16384 and 8 give 16391. On a failure the port may have been
    // written already, so callers must go by the result.
    endPort = port + range - 1;
    return StatusLog(IDENT, 0x0FFF08A0);
}

} // namespace Orlo
