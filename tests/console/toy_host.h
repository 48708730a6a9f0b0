#pragma once

#include "support/test_host.h"

#include <gmock/gmock.h>

#include <initializer_list>

// A host with the module of tests/toy_module.
class ToyHost : public testing::Test, public TestHost {
protected:
    using TestHost::Run;

    struct Exchange {
        std::string line;
        std::string answer;
    };

    ToyHost() : TestHost({.module = TOY_MODULE}) {}

    void Expect(std::initializer_list<Exchange> exchanges)
    {
        for (auto const& [line, answer] : exchanges) {
            EXPECT_EQ(Run(line), answer) << line;
        }
    }

    void Given(std::initializer_list<char const*> lines)
    {
        for (char const* const line : lines) {
            EXPECT_THAT(Run(line), testing::Not(testing::ContainsRegex("error|warning"))) << line;
        }
    }

    std::string Configuration() { return Run("show running-config"); }
    std::string Saved() const { return Root().Read("/etc/startup-config"); }
    static std::string Error(std::string const& text) { return "error: Console: " + text + "\n"; }
};
