#include "phone/call_history.h"

#include "core/dispatch.h"
#include "host/io/file.h"
#include "phone/vcard.h"

#include <cerrno>
#include <iterator>

namespace Orlo {
namespace {

constexpr uint32_t LENGTH_MIN_ = 2;
constexpr uint32_t LENGTH_MAX_ = 8000;
constexpr size_t CALL_INDEX_LENGTH_ = 4;

constexpr CString DEFAULT_DIRECTORY_ = "/tmp/";
constexpr CString JOURNAL_FILE_ = CallHistory::FILES[0];
constexpr CString FILE_KEYS_[] = {"files.history_calls=", "files.active_calls=",
                                  "files.phonebook="}; // of FILES, in the daemon's configuration
static_assert(std::size(FILE_KEYS_) == std::size(CallHistory::FILES));
constexpr CString CONTACTS_FILE_ = "/tmp/orlo.contacts.tmp";

// The journal grows with every change until a dump compacts it. Without a directory it grows in
// the router's memory, so it is looked at more often.
constexpr uint64_t JOURNAL_SIZE_MAX_ = 2800000;
constexpr Time::Span MEMORY_JOURNAL_PERIOD_ = 300000ms;
constexpr Time::Span STORAGE_JOURNAL_PERIOD_ = 86400000ms;

constexpr size_t RECORD_LENGTH_MAX_ = 600;
constexpr Time::Span QUERY_TIMEOUT_ = 15000ms;
constexpr Time::Span EXPORT_TIMEOUT_ = 15000ms;

// An open end stays empty. The daemon counts seconds in 32 bits.
bool ParseFilterTime_(CString const& text, HexString& time)
{
    if (text == CallHistory::ZYK_ANY) {
        return true;
    }
    Time::Stamp stamp;
    if (!Time::Stamp::Parse(text, stamp) || stamp.Posix() > UINT32_MAX) {
        return false;
    }
    time = HexString(static_cast<uint32_t>(stamp.Posix()));
    return true;
}

ReturnT CheckRange_(CString const& offset, CString const& count)
{
    ReturnT const checked = Rpc::CheckArgument("offset", offset, Rpc::ArgumentT::BARE);
    return checked.Failed() ? checked : Rpc::CheckArgument("count", count, Rpc::ArgumentT::BARE);
}

bool AppendRange_(String& query, CString const& offset, CString const& count)
{
    return query.Append(" ", count.Empty() ? Piece(LENGTH_MAX_) : Piece(count), " ",
                        offset.Empty() ? "0" : offset);
}

void Dump_(Feedback const& feedback)
{
    Io::StringStream dump;
    dump << "\n\nFeedback received:\n\tSource: \"" << feedback.From() << "\"\n\tArguments:";
    for (String const& argument : feedback.Arguments()) {
        dump << " \"" << argument << "\"";
    }
    dump << "\n\tEnvironment:\n";
    for (auto const& [name, value] : feedback.Fields()) {
        dump << "\t\t" << name << " = " << value << "\n";
    }
    Log(CallHistory::IDENT, Level::INFORMATION, "%1", dump.Text());
}

} // namespace

CallHistory::CallHistory(Rpc const& rpc)
    : FeedbackListener(&mutex_),
      rpc_(rpc),
      timer_("Orlo::CallHistory", mutex_, *this, &CallHistory::OnTimer_)
{
    Lock const lock(mutex_);

    if (!FeedbackListener::Register(Rpc::FEEDBACK)) {
        Log(IDENT, 0xCFFD0075);
        return;
    }
    initialized_ = true;
    timer_.Set(MEMORY_JOURNAL_PERIOD_);
}

// The daemon has been stopped by now, so what it wrote late is all there is.
CallHistory::~CallHistory()
{
    Lock const lock(mutex_);

    FeedbackListener::Unregister();
    timer_.Cancel();
    DeleteLateExports_(true);
}

StringTable CallHistory::SortFields()
{
    static constexpr CString FIELDS[] = {"fn", "ln", "num"};
    return FIELDS;
}

bool CallHistory::IsReady() const
{
    Lock const lock(mutex_);

    return ready_;
}

// A second report of the same start changes nothing: that daemon still owes what it was asked.
void CallHistory::SetReady(bool ready)
{
    Lock const lock(mutex_);

    if (ready == ready_) {
        return;
    }
    if (ready) {
        PushDirectory_().Ignore();
    } else {
        for (Export_& record : exports_) {
            if (record.waiters > 0 && record.state == Export_::StateT::PENDING) {
                record.state = Export_::StateT::STOPPED;
                mutex_.Broadcast();
            }
        }
        DeleteLateExports_(false); // it may still write, and report it
    }
    ready_ = ready;
}

void CallHistory::DaemonEnded()
{
    Lock const lock(mutex_);

    SetReady(false);
    DeleteLateExports_(true);
}

void CallHistory::SetDebug(bool debug)
{
    Lock const lock(mutex_);

    debug_ = debug;
}

ReturnT CallHistory::SetLength(CString const& text)
{
    Lock const lock(mutex_);

    uint32_t length = LENGTH_DEFAULT_;
    if (!text.Empty() &&
        (!Integer::Parse(text, length) || length < LENGTH_MIN_ || length > LENGTH_MAX_)) {
        return StatusLog(IDENT, 0x89E6003A, "length value should be in range [%1..%2]", LENGTH_MIN_,
                         LENGTH_MAX_);
    }
    if (std::exchange(length_, length) == length) {
        return StatusLog(IDENT, LENGTH_UNCHANGED.Code(),
                         "set history length to %1 (already has this value)", length);
    }
    return StatusLog(IDENT, 0x09E60038, "set history length to %1", length);
}

ReturnT CallHistory::RstLength()
{
    Lock const lock(mutex_);

    if (std::exchange(length_, LENGTH_DEFAULT_) == LENGTH_DEFAULT_) {
        return StatusLog(IDENT, LENGTH_ALREADY_DEFAULT.Code(),
                         "reset history length to default value (%1, already has this value)",
                         length_);
    }
    return StatusLog(IDENT, 0x09E60039, "reset history length to default value (%1)", length_);
}

ReturnT CallHistory::GetLength(uint32_t& length, ParamFilterT filter) const
{
    Lock const lock(mutex_);

    length = filter == ParamFilterT::DEFAULT ? LENGTH_DEFAULT_ : length_;
    return StatusLog(IDENT, 0x0FFF0134);
}

ReturnT CallHistory::SetHandsetEdit(bool allowed)
{
    Lock const lock(mutex_);

    return std::exchange(handsetEdit_, allowed) == allowed ? HANDSET_EDIT_UNCHANGED
                                                           : StatusLog(IDENT, 0x0FFF00AB);
}

ReturnT CallHistory::GetHandsetEdit(bool& allowed) const
{
    Lock const lock(mutex_);

    allowed = handsetEdit_;
    return StatusLog(IDENT, 0x0FFF00B4);
}

ReturnT CallHistory::SetDirectory(CString const& directory)
{
    Lock const lock(mutex_);

    if (ReturnT const checked = Rpc::CheckArgument("directory", directory, Rpc::ArgumentT::QUOTED);
        checked.Failed()) {
        return checked;
    }
    if (directory == directory_ && !directoryPushFailed_) {
        return DIRECTORY_IN_USE;
    }
    if (!directory_.Assign(directory)) {
        return StatusLog(IDENT, 0xCFFE00C9);
    }
    return ready_ ? PushDirectory_() : StatusLog(IDENT, 0x0FFF00E4);
}

ReturnT CallHistory::PushDirectory_()
{
    directoryPushFailed_ = true;

    String command;
    if (!command.Assign("set_files_path") ||
        (!directory_.Empty() && !command.Append(" \"", directory_, "\""))) {
        return StatusLog(IDENT, 0xCFFE00D5);
    }
    if (rpc_.SendCommand(command).Failed()) {
        return StatusLog(IDENT, 0x89E6002F, "failed to set history file path to %1",
                         directory_.Empty() ? "default" : directory_.View());
    }
    directoryPushFailed_ = false;
    return DIRECTORY_IN_USE;
}

ReturnT CallHistory::SetFilter(CString const& from, CString const& to, CString const& type,
                               CString const& text)
{
    Lock const lock(mutex_);

    Filter_ filter;
    if (!ParseFilterTime_(from, filter.start)) {
        return StatusLog(IDENT, 0x89E60047, "invalid start time: \"%1\"", from);
    }
    if (!ParseFilterTime_(to, filter.end)) {
        return StatusLog(IDENT, 0x89E60048, "invalid end time: \"%1\"", to);
    }
    if (!filter.end.View().Empty() && filter.start.View() > filter.end.View()) {
        return StatusLog(IDENT, 0x89E60049, "start time is greater than end time");
    }
    ReturnT checked = Rpc::CheckArgument("filter type", type, Rpc::ArgumentT::BARE);
    if (!checked.Failed()) {
        checked = Rpc::CheckArgument("filter text", text, Rpc::ArgumentT::QUOTED);
    }
    if (checked.Failed()) {
        return checked;
    }
    if (!filter.from.Assign(from) || !filter.to.Assign(to) || !filter.type.Assign(type) ||
        !filter.text.Assign(text)) {
        return StatusLog(IDENT, 0xCFFE0187);
    }
    filter_ = std::move(filter);
    return StatusLog(IDENT, 0x09E60047, "filter enabled");
}

ReturnT CallHistory::RstFilter()
{
    Lock const lock(mutex_);

    filter_.reset();
    return StatusLog(IDENT, 0x09E6004F, "filter disabled");
}

ReturnT CallHistory::GetFilter(String& from, String& to, String& type, String& text) const
{
    Lock const lock(mutex_);

    if (!filter_) {
        return ReturnT(0x89E6005C);
    }
    bool const copied = from.Assign(filter_->from) && to.Assign(filter_->to) &&
                        type.Assign(filter_->type) && text.Assign(filter_->text);
    return StatusLog(IDENT, copied ? 0x0FFF01B2 : 0xCFFE01AF);
}

ReturnT CallHistory::WriteConfig(Io::OStream& out) const
{
    Lock const lock(mutex_);

    out << "db.history_max=" << length_ << Io::Endl;
    out << "dect.history_editable=" << int{handsetEdit_} << Io::Endl;
    for (size_t file = 0; file < std::size(FILES); ++file) {
        out << FILE_KEYS_[file] << FILES[file] << Io::Endl;
    }
    out << "files.path=" << DEFAULT_DIRECTORY_ << Io::Endl;
    return StatusLog(IDENT, out.Good() ? 0x0FFF036B : 0xCFFD0368);
}

ReturnT CallHistory::Clear()
{
    ReturnT const sent = rpc_.SendCommand("clear_calls");
    return sent.Failed() ? sent : StatusLog(IDENT, 0x09E6000D, "call history cleared");
}

ReturnT CallHistory::DelCall(CString const& index)
{
    if (index.Characters() != CALL_INDEX_LENGTH_) {
        return StatusLog(IDENT, 0x89E6001F, "call index should contain %1 hex symbols",
                         CALL_INDEX_LENGTH_);
    }
    if (!index.ConsistsOf("0123456789abcdefABCDEF")) {
        return StatusLog(IDENT, 0x89E60020, "call index should be a hex number");
    }
    String command;
    if (!command.Concat("delete_call ", index)) {
        return StatusLog(IDENT, 0xCFFE01D6);
    }
    if (rpc_.SendCommand(command).Failed()) {
        return StatusLog(IDENT, 0x89E6001E, "failed to send delete_call command to ORLO");
    }
    return StatusLog(IDENT, 0x0FFF01E0);
}

bool CallHistory::GetJournalPath_(String& path) const
{
    CString const directory = directory_.Empty() ? DEFAULT_DIRECTORY_ : directory_.View();
    return path.Concat(directory, directory.EndsWith("/") ? "" : "/", JOURNAL_FILE_);
}

ReturnT CallHistory::DumpToFile()
{
    Lock const lock(mutex_);

    String path;
    if (!GetJournalPath_(path)) {
        return StatusLog(IDENT, 0xCFFE01F0);
    }
    if (rpc_.SendCommand("dump_history").Failed()) {
        return StatusLog(IDENT, 0x89E60039, "failed to send dump_history command");
    }
    return StatusLog(IDENT, 0x09E60050, "dump call history to file: %1", path);
}

void CallHistory::OnTimer_()
{
    // A daemon may write what it was late for and never say so.
    DeleteLateExports_(false);

    String path;
    bool const known = GetJournalPath_(path);
    if (uint64_t size = 0;
        known && FileSystem::File::Size(path, size) && size >= JOURNAL_SIZE_MAX_) {
        DumpToFile().Ignore();
    }
    timer_.Set(known && !directory_.Empty() ? STORAGE_JOURNAL_PERIOD_ : MEMORY_JOURNAL_PERIOD_);
}

ReturnT CallHistory::ImportPhonebook(CString const& vcardPath, CString const& mode) const
{
    Lock const lock(mutex_);

    ReturnT result = Rpc::CheckArgument("import mode", mode, Rpc::ArgumentT::QUOTED);
    if (!result.Failed()) {
        result = VCard::ConvertToPhonebook(vcardPath, CONTACTS_FILE_);
    }
    if (result.Failed()) {
        return result;
    }
    String command;
    if (!command.Concat("read_contacts \"", CONTACTS_FILE_, "\" \"", mode, "\"")) {
        return StatusLog(IDENT, 0xCFFE038E);
    }
    if (rpc_.SendCommand(command).Failed()) {
        return StatusLog(IDENT, 0x89E600B4, "failed to import contacts from %1", vcardPath);
    }
    return StatusLog(IDENT, 0x0FFF0398);
}

ReturnT CallHistory::ExportToCsv(CString const& path)
{
    using enum Export_::StateT;

    Lock const lock(mutex_);

    if (!ready_) {
        return ReturnT(0x0FFF0301);
    }
    if (ReturnT const checked = Rpc::CheckArgument("path", path, Rpc::ArgumentT::QUOTED);
        checked.Failed()) {
        return checked;
    }
    // One that the daemon is writing for somebody else will do; one that nobody waits for any
    // more may never come.
    Export_* record = exports_.FindIf([&path](Export_ const& other) {
        return other.waiters > 0 && other.state == PENDING && other.path == path;
    });
    if (record == nullptr) {
        String command;
        std::unique_ptr<Export_> fresh = New<Export_>();
        record = fresh != nullptr && fresh->path.Assign(path) &&
                         command.Concat("copy_history_csv \"", path, "\"")
                     ? exports_.Append(std::move(fresh))
                     : nullptr;
        if (record == nullptr) {
            return StatusLog(IDENT, 0xCFFE031C);
        }
        if (rpc_.SendCommand(command).Failed()) {
            record->state = FAILED;
            record->owed = false;
        }
    }

    ++record->waiters;
    mutex_.Wait(EXPORT_TIMEOUT_, [record] { return record->state != PENDING; });
    Export_::StateT const state = record->state;
    if (--record->waiters == 0 && !record->owed) {
        exports_.Remove(record);
    }

    if (state == PENDING) {
        return StatusLog(IDENT, 0x89E600B3, "failed to copy_history_csv to %1: timed out", path);
    }
    if (state != WRITTEN) {
        return StatusLog(IDENT, 0x89E600B2, "failed to copy_history_csv to %1", path);
    }
    return StatusLog(IDENT, 0x0FFF034C);
}

// The daemon reports in the order it was asked, so a report is for the oldest command to its path.
void CallHistory::OnExportReport_(CString const& path, Export_::StateT state)
{
    Export_* const record =
        exports_.FindIf([&path](Export_ const& each) { return each.owed && each.path == path; });
    if (record == nullptr) {
        return;
    }
    record->owed = false;
    if (record->waiters == 0) {
        DeleteLateFile_(record->path);
        exports_.Remove(record);
    } else if (record->state == Export_::StateT::PENDING) {
        record->state = state;
        mutex_.Broadcast();
    }
}

// Of the exports that nobody waits for. `forget` when no daemon owes them a report any more.
void CallHistory::DeleteLateExports_(bool forget)
{
    exports_.RemoveIf([this, forget](Export_& record) {
        if (record.waiters > 0) {
            record.owed = record.owed && !forget;
            return false;
        }
        DeleteLateFile_(record.path);
        return forget;
    });
}

// Unless it is also the file of an export that is waited for, which the daemon is yet to write.
void CallHistory::DeleteLateFile_(CString const& path) const
{
    bool const waited = nullptr != exports_.FindIf([&path](Export_ const& each) {
        return each.waiters > 0 && each.path == path;
    });
    if (!waited && !FileSystem::File::Delete(path) && errno != ENOENT) {
        Log(IDENT, Level::ERROR, "unable to delete a late call history export: %1", path);
    }
}

ReturnT CallHistory::AttachTo(Xml::Node const& node, CString const& offset,
                              CString const& count) const
{
    static constexpr CString FIELDS_[] = {"type",
                                          "index",
                                          "start_time",
                                          "line",
                                          "phone",
                                          "other_party_number",
                                          "other_party_name",
                                          "duration",
                                          "release_code",
                                          "release_reason"};

    Lock const lock(mutex_);

    if (ReturnT const checked = CheckRange_(offset, count); checked.Failed()) {
        return checked;
    }
    Xml::Node const history = node.AppendElement("call_history");
    if (!history) {
        return StatusLog(IDENT, 0xCFFD020A);
    }
    if (!ready_) {
        return StatusLog(IDENT, 0x0FFF020F);
    }

    String query;
    bool built = query.Assign(filter_ ? "get_filtered_history_lite2" : "get_history2") &&
                 AppendRange_(query, offset, count);
    if (built && filter_) {
        CString const type = filter_->type == ZYK_ANY ? "-" : filter_->type.View().Sub(0, 3);
        built = query.Append(" ", filter_->start.View(), "-", filter_->end.View(), " ", type) &&
                (filter_->text.Empty() || query.Append(" \"", filter_->text, "\""));
    }
    if (!built) {
        return StatusLog(IDENT, 0xCFFE0270);
    }
    ReturnT const read = rpc_.GetCalls(query, FIELDS_, RECORD_LENGTH_MAX_, history, QUERY_TIMEOUT_);
    return StatusLog(IDENT, read.Failed() ? 0xCFFD028D : 0x0FFF0290);
}

ReturnT CallHistory::AttachContactsTo(Xml::Node const& node, CString const& sortField,
                                      CString const& offset, CString const& count) const
{
    Lock const lock(mutex_);

    ReturnT checked = Rpc::CheckArgument("sort field", sortField, Rpc::ArgumentT::BARE);
    if (!checked.Failed()) {
        checked = CheckRange_(offset, count);
    }
    if (checked.Failed()) {
        return checked;
    }
    Xml::Node const phonebook = node.AppendElement("phonebook");
    if (!phonebook) {
        return StatusLog(IDENT, 0xCFFD02A3);
    }
    if (!ready_) {
        return StatusLog(IDENT, 0x0FFF02A8);
    }

    String query;
    if (!query.Concat(sortField.Empty() ? "get_contacts" : "get_sorted_contacts ", sortField) ||
        !AppendRange_(query, offset, count)) {
        return StatusLog(IDENT, 0xCFFE02D0);
    }
    ReturnT const read = rpc_.GetContacts(query, RECORD_LENGTH_MAX_, phonebook, QUERY_TIMEOUT_);
    return StatusLog(IDENT, read.Failed() ? 0xCFFD02E9 : 0x0FFF02EC);
}

ReturnT CallHistory::AttachStatusTo(Xml::Node const& node) const
{
    Lock const lock(mutex_);

    return StatusLog(IDENT, node.AppendElement("revision", revision_) ? 0x0FFF02F8 : 0xCFFE02F5);
}

unsigned CallHistory::OnFeedback(Feedback const& feedback)
{
    static constexpr Route<CallHistory> ROUTES[] = {
        {"event", "system", "history", &CallHistory::OnHistoryEvent_},
    };

    if (debug_) {
        Dump_(feedback);
    }
    return Dispatch(*this, ROUTES, feedback);
}

unsigned CallHistory::OnHistoryEvent_(Feedback const& feedback)
{
    if (feedback["status"] == "changed") {
        ++revision_;
    } else if (feedback["status"] == "csv") {
        OnExportReport_(feedback["file"], feedback["result"] == "success"
                                              ? Export_::StateT::WRITTEN
                                              : Export_::StateT::FAILED);
    }
    return HANDLED;
}

} // namespace Orlo
