#pragma once

#include "module/scripted_test.h"

#include <thread>

// The module with two lines, a handset and a daemon that is ready. Its root is also the working
// directory and the cloud. Its clock runs a hundred times as fast as ours, so that an input loses
// little time waiting for an answer that the daemon never gives. A failed expectation is a crash.
class FuzzedHost final : public ScriptedTest {
public:
    FuzzedHost();

    void Take(std::string const& input); // each fuzzer defines it

private:
    void TestBody() override {}

    // Runs a line, and checks that the document in its answer can be read again.
    void Show_(std::string const& line);

    void CheckThatItSaves_();

    std::jthread ticker_;
};
