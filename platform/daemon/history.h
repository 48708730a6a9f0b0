#pragma once

#include "daemon/text.h"

#include <deque>

struct Call {
    std::string type; // "in", "out", "missed" or "internal"
    uint32_t index = 0;
    uint32_t start = 0;
    std::string line;
    std::string phone;
    std::string number;
    std::string name;
    uint32_t duration = 0;
};

// The finished calls. Their file is a journal: a call is appended, and those that fell out of the
// history stay in the file until it is next written whole. A change that cannot be written throws
// and changes nothing.
class History {
public:
    struct Filter {
        uint32_t from = 0;
        uint32_t to = UINT32_MAX;
        std::string type; // its first three letters; empty for any
        std::string text; // part of the number or the name
    };

    History() = default;
    History(std::string path, size_t limit);

    void Add(Call call);
    void Replace(std::deque<Call> calls); // in place of all others, the oldest first
    void Delete(uint32_t index);
    void Compact() { Replace(calls_); }

    size_t Size() const { return calls_.size(); }
    size_t Limit() const { return limit_; }
    Table Records(Filter const& filter) const; // the newest first
    std::string Csv() const;

private:
    void Keep_(Call call);

    std::string path_;
    size_t limit_ = 0;
    std::deque<Call> calls_; // the oldest first
};
