#include "core/rpc.h"

#include "core/program.h"
#include "host/io/socket.h"
#include "host/process/process.h"

namespace Orlo {
namespace {

constexpr CString IDENT = "Orlo::Rpc";

constexpr Time::Span DEFAULT_QUERY_TIMEOUT_ = 5000ms;
constexpr CString CHECK_PROCESS_ = "Orlo syntax check";
constexpr Time::Span CHECK_TIMEOUT_ = 5000ms;
constexpr size_t TOKEN_LENGTH_MAX_ = 256;

// A check that did not start or did not end says nothing of the value.
constexpr ReturnT CHECK_NOT_RUN_(0xCFFD01AD);
constexpr ReturnT CHECK_TIMED_OUT_(0xCFFD01BE);

// The check answers 0 for a valid value and 1 for an invalid one. A shell or the loader answers 126
// or 127 for a program that it could not run, and a shell 128 and the signal for a child that a
// signal ended: then the checker has not looked at the value. Every other status is the checker's
// own, and, not being 0, no approval.
bool CheckRan_(int exitCode)
{
    return exitCode >= 0 && exitCode != 126 && exitCode != 127 && exitCode <= 128;
}

ReturnT Send_(CString const& command)
{
    Io::UnixDgramSocket socket(Rpc::INPUT_SOCKET);
    size_t const written = socket.Write(command);
    if (!socket.Good()) {
        return StatusLog(IDENT, 0xCFFD0029, "%1", socket.ErrorString());
    }
    if (written < command.Length()) {
        return StatusLog(IDENT, 0xCFFD002E, "Partial RPC command sent, possibly misparsed");
    }
    return StatusLog(IDENT, 0x0FFF0031);
}

bool ReadCount_(Io::IStream& stream, uint32_t& count)
{
    char bytes[4];
    if (!stream.ReadExactly(bytes, sizeof bytes)) {
        return false;
    }
    count = 0;
    for (size_t index = sizeof bytes; index-- > 0;) {
        count = count << 8 | static_cast<unsigned char>(bytes[index]);
    }
    return true;
}

// One run of the check, reported nowhere, so that the caller can decide what is worth a message.
struct Check_ {
    ReturnT result;     // not yet reported
    int startError = 0; // why the checker could not start, an errno value

    static Check_ Run(CString const& value, Rpc::CheckT kind, bool& valid);
    ReturnT Report() const; // the failed start, if any, and the result

    bool CouldNotRun() const { return result == CHECK_NOT_RUN_ || result == CHECK_TIMED_OUT_; }
};

Check_ Check_::Run(CString const& value, Rpc::CheckT kind, bool& valid)
{
    if (kind == Rpc::CheckT::NONE) {
        return {ReturnT(0xCFFD019C)};
    }
    CString const flag = kind == Rpc::CheckT::DIGIT_MAP    ? "--check-digitmap"
                         : kind == Rpc::CheckT::SUBSTITUTE ? "--check-substitute"
                                                           : "--check-fail";

    Io::Process process(CHECK_PROCESS_, BINARY_);
    if (!process.SetArguments({flag, value})) {
        return {ReturnT(0xCFFE01B2)};
    }
    auto const outcome = process.ExecuteQuietly(CHECK_TIMEOUT_);
    if (outcome.timedOut) {
        return {CHECK_TIMED_OUT_};
    }
    if (outcome.interrupted) {
        return {ReturnT(0xCFFD01C3)};
    }
    if (!CheckRan_(outcome.exitCode)) {
        return {CHECK_NOT_RUN_, outcome.startError};
    }
    valid = outcome.exitCode == 0;
    return {ReturnT(0x0FFF01C8)};
}

ReturnT Check_::Report() const
{
    if (startError != 0) {
        Io::ReportStartFailure(CHECK_PROCESS_, BINARY_, startError).Ignore();
    }
    return StatusLog(IDENT, result.Code());
}

} // namespace

bool Rpc::IsSafeArgument(CString const& text, ArgumentT place)
{
    return !text.HasControl() && !(place == ArgumentT::BARE && text.Contains(" ")) &&
           !(place == ArgumentT::QUOTED && text.Contains("\""));
}

ReturnT Rpc::CheckArgument(CString const& what, CString const& text, ArgumentT place)
{
    if (IsSafeArgument(text, place)) {
        return {};
    }
    char const* const culprit = text.HasControl()          ? "a control character"
                                : place == ArgumentT::BARE ? "a blank"
                                                           : "a double quote";
    return StatusLog(IDENT, 0x89ED0001, "%1 must not contain %2", what, culprit);
}

ReturnT Rpc::SyntaxCheck(CString const& value, CheckT kind, bool& valid)
{
    return Check_::Run(value, kind, valid).Report();
}

ReturnT Rpc::CheckValue(CString const& what, CString const& value, CheckT kind, bool& valid)
{
    PhaseT_ phase = phase_.load();
    if (phase != PhaseT_::REPLAY_UNCHECKED) {
        Check_ const check = Check_::Run(value, kind, valid);
        if (phase == PhaseT_::READY || !check.CouldNotRun()) {
            return check.Report();
        }
        // Only a check that hangs costs the start its time, and one that crashed may still judge
        // the next value. The value belongs to the replay all the same; the phase moves on unless
        // the host has become ready meanwhile.
        if (check.result == CHECK_TIMED_OUT_) {
            phase_.compare_exchange_strong(phase, PhaseT_::REPLAY_UNCHECKED);
        }
    }
    // The value is not refused, so the warning is all there is to say of it.
    valid = true;
    StatusLog(IDENT, Level::WARNING,
              "the daemon's syntax check could not run: %1 \"%2\" kept unchecked", what, value);
    return StatusLog(IDENT, 0x0FFF01CD);
}

void Rpc::OnSystemReady()
{
    phase_.store(PhaseT_::READY);
}

ReturnT Rpc::SendCommand(CString const& command) const
{
    Lock const lock(mutex_);

    if (!ready_) {
        return StatusLog(IDENT, 0xCFFD004D, "unable to send RPC, service is down");
    }
    return Send_(command);
}

ReturnT Rpc::SendCommandQueued(CString const& command)
{
    Lock const lock(mutex_);

    if (ready_) {
        return Send_(command);
    }
    return StatusLog(IDENT, queue_.Append(command) ? 0x0FFF005E : 0xCFFE005B);
}

ReturnT Rpc::SendCommandIfReady(CString const& command) const
{
    Lock const lock(mutex_);

    return ready_ ? Send_(command) : ReturnT();
}

ReturnT Rpc::SendCommandExit()
{
    return SendLast_("exit");
}

ReturnT Rpc::SendCommandExitToBootloader()
{
    return SendLast_("exit bootloader");
}

ReturnT Rpc::SendLast_(CString const& command)
{
    Lock const lock(mutex_);

    ready_ = false;
    return Send_(command);
}

void Rpc::SetReady(bool ready)
{
    Lock const lock(mutex_);

    ready_ = ready;
}

void Rpc::PushQueuedCommands()
{
    Lock const lock(mutex_);

    for (String const& command : queue_) {
        Send_(command).Ignore();
    }
    queue_.Clear();
}

void Rpc::ClearQueuedCommands()
{
    Lock const lock(mutex_);

    queue_.Clear();
}

// The two queries differ in their records and in the codes of their steps.
struct Rpc::QueryKind_ {
    CString element;
    bool (*isComplete)(size_t fieldsRead, size_t fieldsNamed);
    struct {
        uint32_t connect, token, emptyToken, commandMemory, send, count;
    } opening;
    struct {
        uint32_t tooLong, elementMemory, incomplete;
    } record;
    struct {
        uint32_t cutShort, documentMemory, done;
    } end;

    ReturnT AppendRecord(CString const& line, StringTable names, Xml::Node const& node) const;
};

ReturnT Rpc::GetCalls(CString const& command, StringTable fields, size_t maxLine,
                      Xml::Node const& node, Time::Span timeout) const
{
    static constexpr QueryKind_ CALLS = {
        .element = "call",
        .isComplete = [](size_t read, size_t named) { return read >= named; },
        .opening = {0xCFFD00A4, 0xCFFD00AE, 0xCFFD00B3, 0xCFFE00C4, 0xCFFD00C9, 0xCFFD00D0},
        .record = {0xCFFD00E1, 0xCFFE00ED, 0xCFFD00F4},
        .end = {0xCFFD00FB, 0xCFFE00FF, 0x0FFF0102},
    };
    return Query_(CALLS, command, fields, maxLine, node, timeout);
}

ReturnT Rpc::GetContacts(CString const& command, size_t maxLine, Xml::Node const& node,
                         Time::Span timeout) const
{
    static constexpr CString FIELDS_[] = {"index",        "first_name",   "last_name",
                                          "number1",      "number1_type", "number2",
                                          "number2_type", "number3",      "number3_type"};
    static constexpr QueryKind_ CONTACTS = {
        .element = "record",
        // A contact has one, two or three numbers.
        .isComplete = [](size_t read,
                         size_t named) { return read == 5 || read == 7 || read >= named; },
        .opening = {0xCFFD011B, 0xCFFD0125, 0xCFFD012A, 0xCFFE013B, 0xCFFD0140, 0xCFFD0147},
        .record = {0xCFFD0167, 0xCFFE0177, 0xCFFD0184},
        .end = {0xCFFD018B, 0xCFFE018F, 0x0FFF0192},
    };
    return Query_(CONTACTS, command, FIELDS_, maxLine, node, timeout);
}

ReturnT Rpc::QueryKind_::AppendRecord(CString const& line, StringTable names,
                                      Xml::Node const& node) const
{
    Xml::Node const item = node.AppendToArray(element);
    if (!item) {
        return StatusLog(IDENT, record.elementMemory);
    }
    size_t read = 0;
    for (size_t at = 0; at <= line.Length() && read < names.size(); ++read) {
        CString const field = line.Sub(at).Before('\t');
        item.AppendElement(names[read], field);
        at += field.Length() + 1;
    }
    return isComplete(read, names.size()) ? ReturnT() : StatusLog(IDENT, record.incomplete);
}

// The daemon greets a connection with a token, and answers on the connection whose token the
// command carries as its first argument.
ReturnT Rpc::Query_(QueryKind_ const& kind, CString const& command, StringTable fields,
                    size_t maxLine, Xml::Node const& node, Time::Span timeout) const
{
    Lock const lock(mutex_);

    Io::UnixStreamSocket socket(SERVER_SOCKET, timeout != 0ms ? timeout : DEFAULT_QUERY_TIMEOUT_);
    auto const broken = [&socket](uint32_t code) {
        return StatusLog(IDENT, code, "%1", socket.ErrorString());
    };
    if (!socket.Good()) {
        return broken(kind.opening.connect);
    }

    String token;
    if (!socket.ReadLine(token, TOKEN_LENGTH_MAX_) && !socket.Good()) {
        return broken(kind.opening.token);
    }
    if (token.Empty()) {
        return StatusLog(IDENT, kind.opening.emptyToken, "empty token");
    }

    CString const word = command.Sub(0, command.FindAnyOf(" \t\n\v\f\r"));
    String request;
    if (!request.Concat(word, " ", token, command.Sub(word.Length()))) {
        return StatusLog(IDENT, kind.opening.commandMemory);
    }
    if (Send_(request).Failed()) {
        return StatusLog(IDENT, kind.opening.send);
    }

    uint32_t remaining = 0;
    if (!ReadCount_(socket, remaining)) {
        return broken(kind.opening.count);
    }

    // One more read follows the last record, so that the daemon is the one to close.
    String line;
    for (; socket.ReadLine(line, maxLine + 1) && remaining > 0; --remaining) {
        if (line.Length() > maxLine && line.View().Characters() > maxLine) {
            return StatusLog(IDENT, kind.record.tooLong);
        }
        if (ReturnT const result = kind.AppendRecord(line, fields, node); result.Failed()) {
            return result;
        }
    }

    // The daemon may announce more than it has and then close; a stream that broke is another
    // matter.
    if (remaining > 0 && !socket.Good()) {
        return broken(kind.end.cutShort);
    }
    return StatusLog(IDENT, node.Valid() ? kind.end.done : kind.end.documentMemory);
}

} // namespace Orlo
