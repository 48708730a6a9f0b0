#pragma once

#include "host/io/stream.h"

#include <climits>

// Both streams give up a wait, with an error, once the descriptor `stop` is readable.

// Writes to a descriptor that somebody else owns, when the buffer is full or flushed.
class Output final : public Io::OStream {
public:
    static constexpr int NEVER_STOP = -1;

    Output(int descriptor, int stop) : descriptor_(descriptor), stop_(stop) {}
    ~Output() override { Flush(); }

    bool Write(CString const& data) override;
    bool Flush();

private:
    int const descriptor_;
    int const stop_;
    char buffer_[PIPE_BUF]; // no more than a pipe that has room takes without blocking
    size_t used_ = 0;
};

// The standard input. Whoever feeds it has all the answers before more is awaited.
class Input final : public Io::IStream {
public:
    Input(Output& answers, int stop) : answers_(answers), stop_(stop) {}

private:
    size_t Fill(char* data, size_t size) override;

    Output& answers_;
    int const stop_;
};
