/*
 * Holds the contacts in memory as rows and keeps a file in step with them. Import works on a copy
 * of the table and hands it to Replace_, which writes the file before it touches contacts_, so a
 * failure at any step leaves the old contacts in force. Lookups and listings read only the memory.
 */
#include "daemon/phonebook.h"

#include "daemon/files.h"

#include <algorithm>
#include <tuple>

namespace {

constexpr size_t FIRST_NUMBER_ = 2;
constexpr size_t MOST_FIELDS_ = 8;
constexpr size_t LONGEST_NAME_ = 64;

bool IsContact_(Row const& row)
{
    // Two names and one to three pairs make 4, 6 or 8 fields. The even size lets the loops below
    // read a number and its type in steps of two without checking the second.
    return row.size() > FIRST_NUMBER_ && row.size() <= MOST_FIELDS_ && row.size() % 2 == 0;
}

bool HasNumber_(Row const& contact, std::string const& number)
{
    for (size_t i = FIRST_NUMBER_; i < contact.size(); i += 2) {
        if (contact[i] == number) {
            return true;
        }
    }
    return false;
}

// Between a header and a trailer, lines of "p", an index, the two names, and pairs of type and
// number. Every field is followed by a TAB.
Table ReadImport_(std::string const& path)
{
    Table const rows = ReadTable(path);
    // The trailer must be there, so a file that was cut short is refused as a whole.
    Require(rows.size() >= 2 && rows.front()[0] == "orlo" && rows.back()[0] == "c");

    Table contacts;
    for (auto row = rows.begin() + 1; row != rows.end() - 1; ++row) {
        Require(row->size() >= 3 && row->front() == "p");
        // Leaves out the "p", the index and the empty field behind the last TAB. A line with one
        // pair splits into 7 fields, of which 4 remain.
        Row contact(row->begin() + 2, row->end() - 1);
        Require(IsContact_(contact));
        // The import has the type first, but contacts are stored with the number first.
        for (size_t i = FIRST_NUMBER_; i < contact.size(); i += 2) {
            std::swap(contact[i], contact[i + 1]);
        }
        contacts.push_back(std::move(contact));
    }
    return contacts;
}

void Extend_(Row& contact, Row const& other)
{
    // Sizes are even, so a pair added below the limit cannot exceed it. Once three pairs are
    // there, the remaining numbers are dropped.
    for (size_t i = FIRST_NUMBER_; i < other.size() && contact.size() < MOST_FIELDS_; i += 2) {
        if (!HasNumber_(contact, other[i])) {
            contact.insert(contact.end(), {other[i], other[i + 1]});
        }
    }
}

// The record of an active call has little room. The cut falls between two UTF-8 characters.
std::string Shorten_(std::string name)
{
    size_t length = std::min(name.size(), LONGEST_NAME_);
    // When the name is short enough, this reads the terminating NUL and stops at once. If a
    // two-byte character occupies bytes 63 and 64, the cut moves from 64 to 63.
    while (length > 0 && (name[length] & 0xC0) == 0x80) {
        --length;
    }
    name.resize(length);
    return name;
}

} // namespace

Phonebook::Phonebook(std::string path, size_t limit)
    : path_(std::move(path)), limit_(limit), contacts_(ReadTable(path_))
{
    // Malformed rows vanish from memory only; the file keeps them until the next change is
    // written.
    std::erase_if(contacts_, [](Row const& row) { return !IsContact_(row); });
}

void Phonebook::Import(std::string const& path, std::string const& mode)
{
    bool const merge = mode == "overwrite" || mode == "extend";
    Require(merge || mode == "replace" || mode == "duplicate");

    Table contacts = mode == "replace" ? Table() : contacts_;
    for (Row const& contact : ReadImport_(path)) {
        // The search covers contacts added earlier in this import too, so namesakes within one
        // file are also merged. Without merging it finds nobody, and each contact is appended.
        auto const namesake = std::ranges::find_if(contacts, [&](Row const& other) {
            return merge && other[0] == contact[0] && other[1] == contact[1];
        });
        if (namesake == contacts.end()) {
            // A full phonebook skips new names silently, yet namesakes are still updated.
            if (contacts.size() < limit_) {
                contacts.push_back(contact);
            }
        } else if (mode == "overwrite") {
            *namesake = contact;
        } else {
            Extend_(*namesake, contact);
        }
    }
    Replace_(std::move(contacts));
}

Table Phonebook::Records() const
{
    Table records = contacts_;
    for (size_t i = 0; i < records.size(); ++i) {
        records[i].insert(records[i].begin(), FormatIndex(i));
    }
    return records;
}

Table Phonebook::SortedRecords(std::string const& field) const
{
    Require(field == "fn" || field == "ln" || field == "num");
    size_t const column = field == "fn" ? 1 : field == "ln" ? 2 : 3;

    Table records = Records();
    // The index in front shifts the columns by one. It also breaks ties, so equal names or numbers
    // keep their stored order.
    std::ranges::sort(records, {}, [&](Row const& row) { return std::tie(row[column], row[0]); });
    return records;
}

std::string Phonebook::NameOf(std::string const& number) const
{
    for (Row const& contact : contacts_) {
        if (HasNumber_(contact, number)) {
            bool const both = !contact[0].empty() && !contact[1].empty();
            return Shorten_(contact[0] + (both ? " " : "") + contact[1]);
        }
    }
    return "";
}

void Phonebook::Replace_(Table contacts)
{
    ReplaceTable(path_, contacts);
    contacts_ = std::move(contacts);
}
