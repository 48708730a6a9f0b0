/*
 * Makes up console lines by walking the command tree and letting each command describe its
 * arguments. LineFor spells a setting from its outermost group inwards; every entry on the way
 * begins a step, whose Describe calls back Visit, and Choose_ picks the value. The line, the steps
 * and the values grow side by side and are cleared for each new line.
 */
#include "faults/random_settings.h"

#include <gtest/gtest.h>

namespace {

using Kind = Command::Argument::Base::Kind;

// clang-format off
constexpr char const* NUMBERS_[] = {
    "0", "1", "2", "3", "7", "007", "15", "30", "60", "100", "200", "0400", "1234", "5000", "10000",
    "60000", "65534", "4294967295", "-0", "-4", "-04",
};
constexpr char const* TEXTS_[] = {
    "", " ", " two  words ", "\"", "\\x41", "?", "no", "!", "@defaults=yes", "********", "name",
    "Зоя", "\xFF", "a\tb", "a=b", "*", "#", "R", "R1", "*1#", "x.|[1-5]xx", "<8:+7>x.", "flash:",
    "flash:/calls", "1 Jan 2024 00:00:00", "long-enough-for-a-text-to-need-memory.example",
};
// clang-format on

void Collect_(Command::Entry const& group, std::vector<RandomSettings::Setting>& settings)
{
    for (auto const* entry = group.FirstMember(); entry != nullptr; entry = entry->Next()) {
        // An alias or an unsaved entry is left out together with all its members. A group is not
        // listed itself, but its members are.
        if (!entry->IsAlias() && !entry->HasFlag(Command::UNSAVED)) {
            if (!entry->HasFlag(Command::GROUP)) {
                settings.push_back(entry);
            }
            Collect_(*entry, settings);
        }
    }
}

} // namespace

std::vector<std::string> RandomSettings::Groundwork()
{
    return {"schedule day",
            "schedule every-night-of-the-week",
            "orlo sip 1",
            "orlo sip b",
            "orlo sip ALineWithALongName",
            "orlo dect handset 0123456789",
            "orlo dect handset \"a handset with a long name\""};
}

std::string RandomSettings::PathOf(Setting setting)
{
    return (setting->Group() != nullptr ? PathOf(setting->Group()) + " " : "") +
           std::string(setting->Name().View());
}

std::vector<RandomSettings::Setting> RandomSettings::Shuffled()
{
    std::vector<Setting> settings;
    Collect_(Command::Entry::Top(), settings);

    // What std::shuffle makes of a seed depends on the library.
    for (size_t count = settings.size(); count > 1; --count) {
        std::swap(settings[count - 1], settings[random_() % count]);
    }
    return settings;
}

std::string RandomSettings::LineFor(Setting setting, bool no)
{
    // The steps go first, as they view the strings in values_.
    steps_.clear();
    values_.clear();
    EXPECT_TRUE(line_.Assign(no ? "no" : ""));
    ended_ = false;
    Spell_(setting, no, true);
    return std::string(line_.View().View());
}

void RandomSettings::Spell_(Setting setting, bool no, bool last)
{
    if (setting->Group() != nullptr) {
        // A "no" concerns the setting alone, so its groups are spelled without it. They also get
        // all their arguments, optional ones included, because mayEnd_ is false for them.
        Spell_(setting->Group(), false, false);
    }
    // The pointer stays valid over the emplace_back below because a deque does not move its
    // elements when it grows at an end; a vector could.
    Command::Step const* const outer = steps_.empty() ? nullptr : &steps_.back();
    steps_.emplace_back().Begin(origin_, outer, *setting, no);
    EXPECT_TRUE(line_.Append(" ", setting->Name()));
    mayEnd_ = last;
    steps_.back().Describe(*this);
}

bool RandomSettings::Visit(Command::Argument::Base const& argument, bool required)
{
    // Once one optional argument is left out, ended_ keeps out those behind it too, so that no
    // later value slips into its place.
    ended_ = ended_ || (!required && mayEnd_ && OneIn(2));
    if (!ended_) {
        std::string const& value = values_.emplace_back(Choose_(argument));
        EXPECT_TRUE(steps_.back().Add(argument.name, value) && line_.Append(" ") &&
                    Command::AppendWord(line_, value, !required));
    }
    return true;
}

std::string RandomSettings::Choose_(Command::Argument::Base const& argument)
{
    if (argument.kind == Kind::KEYWORD) {
        return std::string(argument.name.View());
    }
    if (StringVector items; argument.kind == Kind::LIST && argument.maker->Produce(items) &&
                            items.Size() != 0 && !OneIn(8)) {
        return std::string(items[random_() % items.Size()].View());
    }

    // Without repetition a command with many arguments would hardly ever get them all right.
    if (!steps_.back().Values().empty() && !OneIn(3)) {
        // The new value is not in values_ yet, so this is the one chosen before it for the same
        // step.
        return values_.back();
    }
    return argument.kind == Kind::INT || OneIn(2) ? NUMBERS_[random_() % std::size(NUMBERS_)]
                                                  : TEXTS_[random_() % std::size(TEXTS_)];
}
