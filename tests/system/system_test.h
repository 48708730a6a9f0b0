#pragma once

#include "support/module_test.h"

// The module with the real stand-ins: the daemon as a child process, and the simulated adapters.
class SystemTest : public ModuleTest {
protected:
    explicit SystemTest(Options options = {}) : ModuleTest(std::move(options)) {}

    [[nodiscard]] bool WaitUntilReady()
    {
        return Eventually([this] { return IsDaemonReady(); });
    }

    // Waits until the answer to a status command holds `text`.
    [[nodiscard]] bool WaitUntilShown(std::string const& line, std::string const& text)
    {
        return Eventually([&] { return Compact(Run(line)).find(text) != std::string::npos; });
    }
};
