/*
 * Keeps the latest calls in memory, oldest first, with a file behind them. A new call is appended
 * to the file, while a deletion rewrites it whole; in both cases the file is changed before the
 * memory, so a failed write leaves the list as it was. Queries and the CSV text are built from
 * memory, newest call first.
 */
#include "daemon/history.h"

#include "daemon/files.h"

#include <algorithm>

namespace {

using std::to_string;

// Must agree with the fields of Store_ and Restore_, which also have to keep the same order; rows
// of another length are skipped on loading.
constexpr size_t STORED_FIELDS_ = 8;

Row Store_(Call const& call)
{
    return {call.type,
            to_string(call.index),
            to_string(call.start),
            call.line,
            call.phone,
            call.number,
            call.name,
            to_string(call.duration)};
}

Call Restore_(Row const& row)
{
    auto const number = [&](size_t field) { return ParseNumber(row[field]).value_or(0); };
    return {row[0], number(1), number(2), row[3], row[4], row[5], row[6], number(7)};
}

Row Record_(Call const& call)
{
    // The release code and reason are not stored but derived from the type. The fields here must
    // follow the columns of the heading in Csv.
    bool const missed = call.type == "missed";
    return {call.type,
            FormatIndex(call.index),
            FormatTime(call.start),
            call.line,
            call.phone,
            call.number,
            call.name,
            to_string(call.duration),
            missed ? "487" : "200",
            missed ? "Request Terminated" : "OK"};
}

bool Passes_(Call const& call, History::Filter const& filter)
{
    return call.start >= filter.from && call.start <= filter.to &&
           (filter.type.empty() || call.type.substr(0, 3) == filter.type) &&
           (call.number + '\t' + call.name).find(filter.text) != std::string::npos;
}

std::string CsvField_(std::string const& text)
{
    if (text.find_first_of(",\"") == text.npos) {
        return text;
    }
    // Doubles the quotes inside and puts the field in quotes: 5" pipe becomes "5"" pipe".
    return '"' + Join(Split(text, '"'), "\"\"") + '"';
}

} // namespace

History::History(std::string path, size_t limit) : path_(std::move(path)), limit_(limit)
{
    // The file may hold more rows than the limit, as Add only appends; Keep_ leaves the newest.
    for (Row const& row : ReadTable(path_)) {
        if (row.size() == STORED_FIELDS_) {
            Keep_(Restore_(row));
        }
    }
}

void History::Add(Call call)
{
    // Counts on from the newest call and wraps from 65535 to 0. After the newest call is deleted,
    // its index is given out again.
    call.index = calls_.empty() ? 0 : (calls_.back().index + 1) & 0xFFFF;
    AppendRow(path_, Store_(call));
    Keep_(std::move(call));
}

void History::Delete(uint32_t index)
{
    std::deque<Call> rest = calls_;
    // An unknown index is refused here, before the file is touched.
    Require(std::erase_if(rest, [&](Call const& call) { return call.index == index; }) > 0);
    Replace(std::move(rest));
}

Table History::Records(Filter const& filter) const
{
    Table records;
    for (auto call = calls_.rbegin(); call != calls_.rend(); ++call) {
        if (Passes_(*call, filter)) {
            records.push_back(Record_(*call));
        }
    }
    return records;
}

std::string History::Csv() const
{
    std::string text = "type,index,start_time,line,phone,other_party_number,other_party_name,"
                       "duration,release_code,release_reason\n";
    for (Row& record : Records({})) {
        std::ranges::transform(record, record.begin(), CsvField_);
        text += Join(record, ",") + '\n';
    }
    return text;
}

void History::Keep_(Call call)
{
    calls_.push_back(std::move(call));
    if (calls_.size() > limit_) {
        calls_.pop_front();
    }
}

void History::Replace(std::deque<Call> calls)
{
    Table table;
    std::ranges::transform(calls, std::back_inserter(table), Store_);
    ReplaceTable(path_, table);
    calls_ = std::move(calls);
}
