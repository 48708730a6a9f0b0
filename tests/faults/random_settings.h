#pragma once

#include "host/command/step.h"

#include <deque>
#include <random>
#include <string>
#include <vector>

// Makes up console lines for all the settings of the command tree, hidden ones too. The arguments
// come from the commands' own parsers and from a pool of awkward values, so many lines are refused.
class RandomSettings final : private Command::ArgumentVisitor {
public:
    using Setting = Command::Entry const*;

    // Gives the lines, the handsets and the schedules that the made-up lines refer to.
    static std::vector<std::string> Groundwork();

    static std::string PathOf(Setting setting);

    explicit RandomSettings(unsigned seed) : random_(seed) {}

    std::vector<Setting> Shuffled(); // all of them
    std::string LineFor(Setting setting, bool no);
    bool OneIn(size_t count) { return random_() % count == 0; }

private:
    void Spell_(Setting setting, bool no, bool last);
    bool Visit(Command::Argument::Base const& argument, bool required) override;
    std::string Choose_(Command::Argument::Base const& argument);

    std::mt19937 random_;
    Command::Origin origin_;

    // The line in the making.
    std::deque<Command::Step> steps_;
    std::deque<std::string> values_; // what the steps view
    String line_;
    bool mayEnd_ = false; // at an optional argument
    bool ended_ = false;
};
