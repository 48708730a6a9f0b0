/*
 * Fetches the list of profiles in the background and hands it out as XML. ListProfiles starts a
 * Lister_ and answers STILL_FETCHING until its thread has stopped; the caller has to ask again.
 * The finished Lister_ then serves as the cache, for failures too, until IsStale lets the next
 * request replace it. AttachTo turns the JSON into elements and repeats the messages of the fetch
 * to whoever asks.
 */
#include "sip/lister.h"

// Provider profiles are ready-made line settings that the maker's cloud publishes.
namespace Orlo {
namespace {

using Kind_ = Json::Value::Kind;

constexpr CString PROFILES_PATH_ = "download/orlo/sip/profiles.json";
constexpr Time::Span FETCH_TIMEOUT_ = 30000ms;
constexpr size_t REPLY_SIZE_MAX_ = size_t{1024} * 1024;

// A failure is kept for a much shorter time: long enough to be read by those who are waiting,
// short enough for a new try soon.
constexpr Time::Span LIST_LIFETIME_ = 600000ms;
constexpr Time::Span FAILURE_LIFETIME_ = 5000ms;

enum class MultipleT_ { ELEMENT, ARRAY_ITEM };

// An object that names regions is only for those.
bool IsForRegion_(Json::Value const& object, CString const& region)
{
    // With the region "DE", the list ["DE", "AT"] fits and ["FR"] does not. An empty list, or one
    // without any text in it, restricts nothing.
    Json::Value const* const regions = object.Find("regions");
    if (region.Empty() || regions == nullptr || regions->kind != Kind_::ARRAY) {
        return true;
    }
    bool namesAny = false;
    for (Json::Value const& item : regions->children) {
        if (item.kind == Kind_::TEXT) {
            if (item.text == region) {
                return true;
            }
            namesAny = true;
        }
    }
    return !namesAny;
}

// The parser's limit on nesting bounds the recursion.
void RecursiveAttach_(CString const& name, Json::Value const& value, MultipleT_ multiple,
                      Xml::Node const& node, CString const& region)
{
    // An object for another region is dropped with everything below it, as no later branch takes
    // an object.
    if (value.kind == Kind_::OBJECT && IsForRegion_(value, region)) {
        Xml::Node const element = node.AppendElement(name);
        for (Json::Value const& member : value.children) {
            RecursiveAttach_(member.name, member, MultipleT_::ELEMENT, element, region);
        }
    } else if (value.kind == Kind_::ARRAY) {
        // XML has no arrays, so the name is repeated: "codec": ["a", "b"] becomes two codec
        // elements. Numbers and booleans in an array are left out, as are nulls anywhere.
        for (Json::Value const& item : value.children) {
            RecursiveAttach_(name, item, MultipleT_::ARRAY_ITEM, node, region);
        }
    } else if (value.kind == Kind_::TEXT) {
        node.AppendElement(name, value.text);
    } else if (value.kind == Kind_::INTEGER && multiple == MultipleT_::ELEMENT) {
        node.AppendElement(name, value.integer);
    } else if (value.kind == Kind_::BOOLEAN && multiple == MultipleT_::ELEMENT) {
        node.AppendElement(name, value.integer != 0);
    }
}

} // namespace

Sip::Lister_::Lister_(Core::Qovi const& qovi) : Thread("Component lister"), qovi_(qovi)
{
    // Has to come last: Run may begin at once on the new thread and needs the fields initialized.
    started_ = Start();
    if (!started_) {
        Log(IDENT, 0xCFFD022C);
    }
}

Sip::Lister_::~Lister_()
{
    // The thread must end here, while the fields that Run writes to still exist; the base class's
    // destructor would be too late.
    Stop();
}

ReturnT Sip::Lister_::Run()
{
    // Gathers what is reported during the fetch into status_, as no caller is there to receive it.
    // AttachTo passes it on later.
    StatusScope const scope(&status_);

    result_ = Fetch_();
    // Taken after the fetch, so that a slow reply does not use up its own lifetime.
    fetchedAt_ = Time::Monotonic();
    return result_;
}

ReturnT Sip::Lister_::Fetch_()
{
    Core::Qovi::Reply reply;
    ReturnT const called = qovi_.Call(PROFILES_PATH_, FETCH_TIMEOUT_, reply);
    String body;
    // The body is read even if the call failed, since a refusal may carry its explanation there.
    bool const received =
        reply.body != nullptr && reply.body->ReadAll(body, REPLY_SIZE_MAX_) && !body.Empty();

    if (!called.Failed()) {
        return received && profiles_.Parse(body)
                   ? called
                   : StatusLog(IDENT, 0x89E50154, "invalid server response");
    }
    // A body that cannot be parsed is merely logged: the failure of the call itself is the answer.
    if (received && called != Core::Qovi::SERVER_ERROR && !errorReply_.Parse(body)) {
        Log(IDENT, 0xCFFD0259);
    }
    return called;
}

bool Sip::Lister_::IsStale() const
{
    return Time::Monotonic() - fetchedAt_ > (result_.Failed() ? FAILURE_LIFETIME_ : LIST_LIFETIME_);
}

ReturnT Sip::Lister_::AttachTo(Xml::Node const& node, CString const& region) const
{
    // If the fetch left neither document, as after a timeout, nothing is attached and result_
    // alone tells of it.
    if (errorReply_.FirstElement()) {
        Core::Qovi::FormatError(errorReply_, node);
    } else if (profiles_.Root() != nullptr) {
        RecursiveAttach_("profile", *profiles_.Root(), MultipleT_::ELEMENT, node, region);
    }
    if (!node.Valid()) {
        return StatusLog(IDENT, 0xCFFE0206);
    }
    if (::Status* const caller = StatusScope::Current()) {
        caller->Load(status_);
    }
    return result_;
}

ReturnT Sip::ListProfiles(Xml::Node const& node)
{
    Lock const lock(mutex_);

    // IsStopped must be asked before IsStale, which reads fields that belong to the thread until
    // it has stopped.
    if (lister_ == nullptr || (lister_->IsStopped() && lister_->IsStale())) {
        // The old list is freed before the new object is made, so the two never take up memory
        // together.
        lister_.reset();
        lister_ = New<Lister_>(qovi_);
        return lister_ != nullptr ? STILL_FETCHING : StatusLog(IDENT, 0xCFFD130B);
    }
    return lister_->IsStopped() ? lister_->AttachTo(node, info_.Region()) : STILL_FETCHING;
}

// Its words are those of the cloud's profiles, not the values of a line's parameters.
ReturnT Sip::AttachDefaultProfileTo(Xml::Node const& node)
{
    // A name may stand twice: codec is a list, given as repeated elements just like the arrays of
    // the fetched profiles.
    static constexpr struct {
        CString name;
        CString value;
    } ELEMENTS[] = {
        {"provider", "CUSTOM"},
        {"name", "CUSTOM"},
        {"registration-uri", ""},
        {"reg-timeout", "180"},
        {"proxy", ""},
        {"domain", ""},
        {"transport", "udp"},
        {"tls-security-mode", "SIP-TLS"},
        {"dtmf-mode", "rfc2833"},
        {"lock-codec", "yes"},
        {"disable-stun", "yes"},
        {"sdp-nat-rewrite", "no"},
        {"keepalive", "30"},
        {"codec", "g711u"},
        {"codec", "g711a"},
        {"digit-map", ""},
        {"substitute", ""},
    };

    Xml::Node const profile = node.AppendToArray("profile");
    for (auto const& [name, value] : ELEMENTS) {
        profile.AppendElement(name, value);
    }
    return StatusLog(IDENT, profile.Valid() ? 0x0FFF133A : 0xCFFE1337);
}

} // namespace Orlo
