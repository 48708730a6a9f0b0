#pragma once

#include "daemon/text.h"

// A change that cannot be written throws and changes nothing.
class Phonebook {
public:
    Phonebook() = default;
    Phonebook(std::string path, size_t limit);

    // The mode says what becomes of the contacts at hand: "replace" drops them all. One with the
    // name of a new contact takes its numbers ("overwrite"), gains them ("extend") or stays beside
    // it ("duplicate").
    void Import(std::string const& path, std::string const& mode);
    void Clear() { Replace_({}); }

    size_t Size() const { return contacts_.size(); }
    Table Records() const;
    Table SortedRecords(std::string const& field) const; // by "fn", "ln" or "num"
    std::string NameOf(std::string const& number) const; // empty for a stranger

private:
    void Replace_(Table contacts);

    std::string path_;
    size_t limit_ = 0;
    Table contacts_; // first name, last name, then one to three pairs of number and type
};
