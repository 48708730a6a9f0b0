#include "phone/fxs.h"
#include "sip/line.h"

// Try-dial asks the daemon which line a call would take, without placing it.
namespace Orlo {
namespace {

using enum RequestItem::StateT;

constexpr Time::Span PLAIN_TIMEOUT_ = 2000ms;
constexpr Time::Span EXTENDED_TIMEOUT_ = 5000ms;
constexpr unsigned HANDSET_SLOTS_ = 6;

constexpr char const* NOT_RUNNING_ = "service Orlo is not running";

// Keeps a request in the store's list, where the feedback handlers find it, for one scope.
class Pending_ {
public:
    Pending_(AutoPVector<RequestItem>& requests, RequestItem request)
        : requests_(requests), item_(requests.Append(New<RequestItem>(std::move(request))))
    {}
    Pending_(Pending_ const&) = delete;
    Pending_& operator=(Pending_ const&) = delete;
    ~Pending_() { requests_.Remove(item_); }

    RequestItem* Get() const { return item_; } // null without memory

private:
    AutoPVector<RequestItem>& requests_;
    RequestItem* item_;
};

// The reply's field whose name is `prefix` and a number.
CString Field_(StringMap const& reply, CString const& prefix, Piece const& number)
{
    Piece::Digits digits;
    CString const suffix = number.Text(digits);
    for (auto const& [name, value] : reply) {
        if (name.View().StartsWith(prefix) && name.View().Sub(prefix.Length()) == suffix) {
            return value;
        }
    }
    return {};
}

// "name" with what the daemon calls it, or else with its kind and number.
bool AppendName_(Xml::Node const& node, CString const& name, CString const& kind,
                 Piece const& number)
{
    String text;
    return (name.Empty() ? text.Concat(kind, number) : text.Assign(name)) &&
           node.AppendElement("name", text);
}

bool Describe_(Sip::Line const& line, bool daemonReady, StringMap& reply)
{
    reply.Clear();
    if (!reply.Set("line_id", line.id) || !reply.Set("line_name", line.Name())) {
        return false;
    }
    CString const missing = line.MissingStatus(daemonReady);
    if (!missing.Empty() || !line.status) {
        return reply.Set("status", missing);
    }
    for (CString const& name : LINE_STATUS_) {
        if (!reply.Set(name, (*line.status)[name])) {
            return false;
        }
    }
    return true;
}

} // namespace

CString Sip::GetPhoneId(CString const& phone) const
{
    if (String const* const number = handsetNumbers_.Find(phone)) {
        return *number;
    }
    return Fxs::IsPortId(phone) ? phone : CString::Nil();
}

bool Sip::GetTryDialPhoneIdentifiers(StringVector& phones) const
{
    Lock const lock(mutex_);

    for (auto const& handset : handsetNumbers_) {
        if (!phones.Append(handset.key)) {
            return false;
        }
    }
    return Fxs::GetPortIds(phones);
}

// False when it could not be sent. A request that is still pending afterwards has timed out.
bool Sip::Ask_(RequestItem& request, CString const& command, Time::Span timeout)
{
    if (!Rpc::IsSafeArgument(request.number, Rpc::ArgumentT::LAST) ||
        rpc_.SendCommand(command).Failed()) {
        return false;
    }
    mutex_.Wait(timeout, [&request] { return request.state != PENDING; });
    return true;
}

ReturnT Sip::AttachTryDialTo(Xml::Node const& node, CString const& phone, CString const& number)
{
    Lock const lock(mutex_);

    if (!ready_) {
        return StatusLog(IDENT, 0xCFFD0E25, NOT_RUNNING_);
    }
    CString const handset = GetPhoneId(phone);
    if (handset.Empty()) {
        return StatusLog(IDENT, 0x89E5014A, "phone \"%1\" not found", phone);
    }

    RequestItem fresh{.extended = false};
    String command;
    if (!fresh.handset.Assign(handset) || !fresh.number.Assign(number) ||
        !command.Concat("try_dial ", handset, " ", number)) {
        return StatusLog(IDENT, 0xCFFE0E3B);
    }
    Pending_ const pending(requests_, std::move(fresh));
    RequestItem* const request = pending.Get();
    if (request == nullptr) {
        return StatusLog(IDENT, 0xCFFE0E44);
    }
    if (!Ask_(*request, command, PLAIN_TIMEOUT_)) {
        return StatusLog(IDENT, 0x89E5014B, "failed to try_dial %1 via %2", number, phone);
    }
    if (request->state == PENDING) {
        return StatusLog(IDENT, 0x89E5014C, "failed to try_dial %1 via %2: timed out", number,
                         phone);
    }
    if (request->state == NO_MEMORY) {
        return StatusLog(IDENT, 0xCFFE10E1);
    }

    if (request->state == DONE) {
        node.AppendElement("line", request->reply["line_id"]);
        for (CString const name : {"line_id", "line_name", "status", "code", "description"}) {
            if (request->reply.Has(name)) {
                node.AppendElement(name, request->reply[name]);
            }
        }
    }
    return StatusLog(IDENT, node.Valid() ? 0x0FFF0E81 : 0xCFFE0E7E);
}

ReturnT Sip::AttachTryDialExtTo(Xml::Node const& node, CString const& number)
{
    Lock const lock(mutex_);

    if (!ready_) {
        return StatusLog(IDENT, 0xCFFD0E8C, NOT_RUNNING_);
    }

    RequestItem fresh{.extended = true};
    String command;
    if (!fresh.number.Assign(number) || !command.Concat("try_dial_ext ", number)) {
        return StatusLog(IDENT, 0xCFFE0E97);
    }
    Pending_ const pending(requests_, std::move(fresh));
    RequestItem* const request = pending.Get();
    if (request == nullptr) {
        return StatusLog(IDENT, 0xCFFE0EA0);
    }
    if (!Ask_(*request, command, EXTENDED_TIMEOUT_)) {
        return StatusLog(IDENT, 0x89E5014F, "failed to try_dial_ext %1", number);
    }
    if (request->state == PENDING) {
        return StatusLog(IDENT, 0x89E50150, "failed to try_dial ext %1: timed out", number);
    }
    if (request->state == NO_MEMORY) {
        return StatusLog(IDENT, 0xCFFE1137);
    }

    if (request->state == DONE) {
        node.AppendElement("number", request->reply["dialed"]);
        for (unsigned slot = 1; slot <= HANDSET_SLOTS_; ++slot) {
            if (ReturnT const attached = AttachHandsetAnswer_(node, request->reply, slot);
                attached.Failed()) {
                return attached;
            }
        }
    }
    return StatusLog(IDENT, node.Valid() ? 0x0FFF0F43 : 0xCFFE0F40);
}

// A handset's "dest" is a digit for each line that it could take, or "-" for none. The handset's
// item is built aside, so that one the reply got wrong is not shown in part.
ReturnT Sip::AttachHandsetAnswer_(Xml::Node const& node, StringMap const& reply,
                                  unsigned slot) const
{
    CString const dest = Field_(reply, "dest_hs", slot);
    if (dest.Empty()) {
        return {};
    }
    Xml::Document aside;
    Xml::Node const handset = aside.Root().AppendToArray("handset");
    ReturnT const built = AttachHandset_(handset, reply, slot, dest);
    if (!built.Failed()) {
        node.AppendCopy(handset); // a failure shows in the node's document
    }
    return built;
}

ReturnT Sip::AttachHandset_(Xml::Node const& handset, StringMap const& reply, unsigned slot,
                            CString const& dest) const
{
    if (!AppendName_(handset, Field_(reply, "name_hs", slot), "hs", slot)) {
        return StatusLog(IDENT, 0xCFFE0EDB);
    }
    if (dest == "-") {
        return {};
    }
    if (!dest.ConsistsOf("0123456789")) {
        return StatusLog(IDENT, 0x89E50151,
                         "try_dial_ext response format error: dest_hs%1 = \"%2\"", slot, dest);
    }

    for (char const digit : dest) {
        auto const position = static_cast<size_t>(digit - '0');
        if (position >= lines_.Size()) {
            return StatusLog(IDENT, 0xCFFD0F08, "line \"%1\" not found", position);
        }
        Xml::Node const line = handset.AppendToArray("line");
        if (!line.AppendElement("id", lines_[position].id)) {
            return StatusLog(IDENT, 0xCFFE0F12);
        }
        if (!AppendName_(line, Field_(reply, "name_line", position), "line", position)) {
            return StatusLog(IDENT, 0xCFFE0F28);
        }
        CString const status = Field_(reply, "status_line", position);
        if (!status.Empty() && !line.AppendElement("status", status)) {
            return StatusLog(IDENT, 0xCFFE0F36);
        }
    }
    return {};
}

unsigned Sip::OnTryDial_(Feedback const& feedback)
{
    CString const handset = HandsetId_(feedback["source"]);
    CString const dest = feedback["dest"];
    if (debug_) {
        Log(IDENT, Level::INFORMATION,
            "SIP try dial event:\n\n"
            "\tstatus:\t\"%1\"\n"
            "\thandset: \"%2\"\n"
            "\tdialed: \"%3\"\n"
            "\tdest: \"%4\"\n",
            feedback["status"], handset, feedback["dialed"], dest);
    }

    size_t const position = LineIndex_(dest);
    if (!dest.Empty() && position >= lines_.Size()) {
        Log(IDENT, 0xCFFD10ED);
    }
    for (RequestItem& request : requests_) {
        if (request.extended || request.handset != handset ||
            request.number != feedback["dialed"] || (dest.Empty() && request.state != PENDING)) {
            continue;
        }
        request.state = FAILED;
        if (position >= lines_.Size()) {
            continue;
        }
        request.state = Describe_(lines_[position], ready_, request.reply) ? DONE : NO_MEMORY;
    }
    mutex_.Broadcast();
    return HANDLED;
}

unsigned Sip::OnTryDialExt_(Feedback const& feedback)
{
    if (debug_) {
        Log(IDENT, Level::INFORMATION, "SIP try_dial_ext feedback dump: %1", feedback.From());
        for (size_t index = 0; index < feedback.Arguments().Size(); ++index) {
            Log(IDENT, Level::INFORMATION, "argv[%1] = '%2'", index, feedback.Arguments()[index]);
        }
        for (auto const& [name, value] : feedback.Fields()) {
            Log(IDENT, Level::INFORMATION, "env[%1] = '%2'", name, value);
        }
    }

    RequestItem* const request = requests_.FindIf([&feedback](RequestItem const& item) {
        return item.extended && item.state == PENDING && item.number == feedback["dialed"];
    });
    if (request != nullptr) {
        request->state = request->reply.Assign(feedback.Fields()) ? DONE : NO_MEMORY;
    }
    mutex_.Broadcast();
    return HANDLED;
}

// The pending plain requests of one handset, or with null of all. Says whether there was any.
bool Sip::FailTryDials_(CString const* handset)
{
    bool any = false;
    for (RequestItem& request : requests_) {
        if (!request.extended && request.state == PENDING &&
            (handset == nullptr || request.handset == *handset)) {
            request.state = FAILED;
            any = true;
        }
    }
    mutex_.Broadcast();
    return any;
}

void Sip::CancelTryDials_()
{
    for (RequestItem& request : requests_) {
        request.state = CANCELLED;
        mutex_.Broadcast();
    }
}

unsigned Sip::OnErrorMedium_(Feedback const& feedback)
{
    CString const handset = feedback["code"];
    if (feedback["system"] == "try_dial" && FailTryDials_(&handset)) {
        Log(IDENT, Level::WARNING, "invalid handset id: %1", handset);
    }
    return HANDLED;
}

// The daemon has refused a command, and quotes it as the error's code.
unsigned Sip::OnErrorHigh_(Feedback const& feedback)
{
    if (feedback["system"] != "input") {
        return HANDLED;
    }
    StringVector words;
    if (!feedback["code"].Split(0, words)) {
        Log(IDENT, 0xCFFE117C);
        return FAULT;
    }
    if (words[0] == "try_dial") {
        if (CString const handset = HandsetId_(words[1]); !FailTryDials_(&handset)) {
            FailTryDials_(nullptr);
        }
        Log(IDENT, Level::WARNING, "try-dial command error");
    }
    return HANDLED;
}

} // namespace Orlo
