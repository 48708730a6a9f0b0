/*
 * Carries out the commands on the history, the phonebook and the active calls, and simulates calls
 * for them. Listings fetch a table, cut a page from it and pass it to Answer_. Commands that alter
 * the history store the change first and then raise the event, so a change that throws is never
 * announced. Simulated calls all start from NewCall_, which fills in what the command leaves open.
 */
#include "daemon/daemon.h"

#include <algorithm>
#include <ctime>
#include <filesystem>

namespace {

using std::to_string;

constexpr size_t LONGEST_NUMBER_ = 32;
constexpr uint32_t DEFAULT_LIMIT_ = 500;

uint32_t Now_()
{
    return static_cast<uint32_t>(time(nullptr));
}

// Only empty text gets the fallback; malformed text still ends the command.
uint32_t NumberOr_(std::string const& text, uint32_t fallback, int base = 10)
{
    return text.empty() ? fallback : RequireNumber(text, base);
}

Table Page_(Table records, std::string const& count, std::string const& offset)
{
    // An offset beyond the end gives an empty page. The count is then limited by what is left: of
    // 5 records, offset 4 and count 3 yield one. Without that limit, resize would add empty rows.
    size_t const skipped = std::min<size_t>(RequireNumber(offset), records.size());
    records.erase(records.begin(), records.begin() + static_cast<ptrdiff_t>(skipped));
    records.resize(std::min<size_t>(RequireNumber(count), records.size()));
    return records;
}

} // namespace

// An empty directory stands for the configured one.
void Daemon::OpenFiles_(std::string const& directory)
{
    directory_ = directory.empty() ? config_.Text("files.path", "/tmp/") : directory;
    std::filesystem::path const place = directory_;
    // Both stores are built anew from directory_, which must therefore be set before them.
    history_ = History(place / config_.Text("files.history_calls", "orlo.history_calls"),
                       config_.Number("db.history_max", DEFAULT_LIMIT_));
    phonebook_ = Phonebook(place / config_.Text("files.phonebook", "orlo.phonebook"),
                           config_.Number("db.pb_max", DEFAULT_LIMIT_));
}

void Daemon::ReportHistoryChange_() const
{
    feedback_.Event("history", {{"status", "changed"}});
}

// A call that starts now, on the first line and the first phone.
Call Daemon::NewCall_(std::string const& type, std::string const& number) const
{
    // Checked before anything is built, so callers have changed nothing when a type or an overlong
    // number is refused. An empty number passes.
    Require(type == "in" || type == "out" || type == "missed" || type == "internal");
    Require(number.size() <= LONGEST_NUMBER_);

    auto const phones = Phones_();
    // Index and duration stay 0 for the caller to set. An internal call uses no line, and with no
    // phones the phone is left empty.
    return {.type = type,
            .start = Now_(),
            .line = lines_.empty() || type == "internal" ? "" : lines_[0].account,
            .phone = phones.empty() ? "" : PhoneIdentifier_(phones.begin()->first),
            .number = number,
            .name = phonebook_.NameOf(number)};
}

void Daemon::SetFilesPath_(Arguments arguments)
{
    std::string const before = directory_;
    OpenFiles_(arguments[0]);
    // The files are reopened in either case, but the event is raised only if the directory has
    // become a different one.
    if (directory_ != before) {
        ReportHistoryChange_();
    }
}

void Daemon::GetActiveCalls_(Arguments arguments)
{
    Table records;
    for (Call const& call : activeCalls_) {
        // The index is just the position in this answer, and the duration is counted up to now.
        records.push_back({call.type, FormatIndex(records.size()), "connected", call.phone,
                           call.line, call.number, FormatTime(call.start),
                           to_string(Now_() - call.start), call.name});
    }
    Answer_(arguments[0], records);
}

void Daemon::GetHistory_(Arguments arguments)
{
    Answer_(arguments[0], Page_(history_.Records({}), arguments[1], arguments[2]));
}

void Daemon::GetFilteredHistory_(Arguments arguments)
{
    // The range is two hexadecimal numbers around a dash, and either may be missing: "10-20" means
    // 16 to 32, "10-" has no upper end and "-" alone covers everything. Text without a dash, or
    // with two, is refused.
    Row const range = Split(arguments[3], '-');
    Require(range.size() == 2);
    History::Filter const filter = {.from = NumberOr_(range[0], 0, 16),
                                    .to = NumberOr_(range[1], UINT32_MAX, 16),
                                    .type = arguments[4] == "-" ? "" : arguments[4],
                                    .text = arguments[5]};
    Answer_(arguments[0], Page_(history_.Records(filter), arguments[1], arguments[2]));
}

void Daemon::DeleteCall_(Arguments arguments)
{
    // The index is read as hexadecimal, the form in which FormatIndex writes it.
    history_.Delete(RequireNumber(arguments[0], 16));
    ReportHistoryChange_();
}

void Daemon::ClearCalls_(Arguments)
{
    history_.Replace({});
    ReportHistoryChange_();
}

void Daemon::DumpHistory_(Arguments)
{
    // Rewrites the journal with the calls at hand. The history itself stays the same, so no event
    // is raised.
    history_.Compact();
}

void Daemon::ExportHistory_(Arguments arguments)
{
    // A failed write is told in the event and does not refuse the command.
    bool const written = WriteFile(arguments[0], history_.Csv());
    feedback_.Event(
        "history",
        {{"status", "csv"}, {"file", arguments[0]}, {"result", written ? "success" : "failure"}});
}

void Daemon::GetContacts_(Arguments arguments)
{
    Answer_(arguments[0], Page_(phonebook_.Records(), arguments[1], arguments[2]));
}

void Daemon::GetSortedContacts_(Arguments arguments)
{
    Answer_(arguments[0],
            Page_(phonebook_.SortedRecords(arguments[1]), arguments[2], arguments[3]));
}

void Daemon::ReadContacts_(Arguments arguments)
{
    phonebook_.Import(arguments[0], arguments[1]);
}

void Daemon::ClearContacts_(Arguments)
{
    phonebook_.Clear();
}

void Daemon::SimActive_(Arguments arguments)
{
    activeCalls_.push_back(NewCall_(arguments[0], arguments[1]));
}

void Daemon::SimCall_(Arguments arguments)
{
    Call call = NewCall_(arguments[0], arguments[1]);
    call.duration = NumberOr_(arguments[2], 0);
    // Without a given start, the call is taken to end now: at time 1000, a duration of 60 gives
    // 940. The minimum keeps the unsigned subtraction from wrapping, so a duration of 1200 gives
    // 0.
    call.start = NumberOr_(arguments[3], call.start - std::min(call.duration, call.start));
    // Stored before the active calls are touched; if this throws, they remain. Afterwards, every
    // active call with the same number is removed, whatever its type.
    history_.Add(call);
    std::erase_if(activeCalls_, [&](Call const& active) { return active.number == call.number; });

    char const* const type = call.type == "internal" ? "internal"
                             : call.type == "out"    ? "outgoing"
                                                     : "incoming";
    // The finished call is no longer in activeCalls_, so one is added for it: with no other call
    // active, the event says 1.
    feedback_.Event("call", {{"status", "finished"},
                             {"type", type},
                             {"duration", to_string(call.duration)},
                             {"num_par_calls", to_string(activeCalls_.size() + 1)}});
    ReportHistoryChange_();
}

void Daemon::SimAction_(Arguments arguments)
{
    feedback_.Event("call", {{"status", "action"}, {"action", arguments[0]}});
}

void Daemon::SimHistory_(Arguments arguments)
{
    constexpr char const* TYPES[] = {"in", "out", "missed"};
    // More calls than the history can hold are not even made.
    auto const count =
        static_cast<uint32_t>(std::min<size_t>(RequireNumber(arguments[0]), history_.Limit()));

    std::deque<Call> calls;
    for (uint32_t i = 0; i < count; ++i) {
        Call& call = calls.emplace_back(NewCall_(TYPES[i % 3], to_string(5550000 + i)));
        call.index = i;
        // Calls lie a minute apart, the oldest first as Replace expects: of three, the first
        // starts 180 seconds ago and the last 60. Durations run from 1 to 59 seconds, so no call
        // reaches into the next.
        call.start -= (count - i) * 60;
        call.duration = call.type == "missed" ? 0 : 1 + i % 59;
    }
    history_.Replace(std::move(calls));
    ReportHistoryChange_();
}
