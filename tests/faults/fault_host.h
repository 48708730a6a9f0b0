#pragma once

#include "faults/random_settings.h"
#include "system/system_test.h"

// The module with the real stand-ins, for tests that make as many hosts as they need, one by one.
class FaultHost final : public SystemTest {
public:
    using ModuleTest::APPLY_DELAY;
    using ModuleTest::Configure;
    using ModuleTest::DaemonConfig;
    using ModuleTest::IsDaemonReady;
    using ModuleTest::Log;
    using ModuleTest::Run;
    using SystemTest::WaitUntilReady;

    // Its cloud is the directory /cloud, a copy of the example's.
    explicit FaultHost(std::string startupConfig = {});

    std::string Saved() const { return Root().Read("/etc/startup-config"); }

    std::string RunAtTheTop(std::string const& line); // and leaves the mode that it may enter

    struct Round {
        Lines lines;   // those that were accepted
        Lines refused; // the settings for which none was
    };

    // Tries made-up lines for each setting until one is accepted, and often its `no` form then.
    Round SetEverything(RandomSettings& random);

private:
    void TestBody() override {}
};

bool TellsOfFailure(std::string const& answer);
