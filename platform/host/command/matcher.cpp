#include "host/command/matcher.h"

#include "host/values/integer.h"

namespace Command {
namespace {

constexpr char const* INCOMPLETE_ = "incomplete command";

bool IsGroup_(Entry const& entry)
{
    return entry.FirstMember() != nullptr || entry.HasFlag(GROUP) || entry.OpensMode();
}

bool IsNumber_(CString const& text)
{
    uint32_t whole = 0;
    int32_t negative = 0;
    return Integer::Parse(text, whole) || Integer::Parse(text, negative);
}

} // namespace

// Fills the arguments of one step from the words that come next.
class Matcher::Reader final : public ArgumentVisitor {
public:
    Reader(Matcher& matcher, Step& step) : matcher_(matcher), step_(step) {}

    bool Good() const { return good_; }

private:
    bool Visit(Argument::Base const& argument, bool required) override
    {
        if (matcher_.AtEnd_()) {
            matcher_.reachedEnd_ = true;
            if (matcher_.choices_ != nullptr) {
                matcher_.choices_->AddArgument(argument, step_.GetEntry().GetTraits().description);
            }
            good_ = !required || matcher_.Fail_("missing argument \"%1\"", argument.name);
            return false;
        }

        Word const& word = matcher_.words_[matcher_.position_];
        if (!required && !word.quoted && step_.GetEntry().Find(word.text) != nullptr) {
            return false;
        }
        good_ = matcher_.ReadValue_(argument, word.text) &&
                (step_.Add(argument.name, word.text) || matcher_.Fail_("too many arguments"));
        ++matcher_.position_;
        return good_;
    }

    Matcher& matcher_;
    Step& step_;
    bool good_ = true;
};

Matcher::Matcher(Request const& origin, Line const& line, Choices* choices)
    : origin_(origin), words_(line.GetWords()), no_(line.No()), choices_(choices)
{}

Step const* Matcher::Match(Step const* mode)
{
    StatusScope const detached(nullptr);

    for (mode_ = mode; mode_ != nullptr; mode_ = mode_->Outer()) {
        Entry const& group = mode_->GetEntry();
        Step const* last = group.OpensMode() ? MatchFrom_(group) : nullptr;
        if (last == nullptr && group.OpensMode() && group.IsAlias()) {
            last = MatchFrom_(group.Target());
        }
        if (last != nullptr) {
            return last;
        }
    }
    return MatchFrom_(Entry::Top());
}

void Matcher::ReportFault() const
{
    if (outOfMemory_) {
        StatusLog(IDENT, 0xCFFE0102).Ignore();
    } else {
        StatusLog(IDENT, Level::ERROR, fault_.format, fault_.subject, fault_.detail);
    }
}

Step const* Matcher::MatchFrom_(Entry const& group)
{
    position_ = 0;
    Step const* outer = mode_;
    Entry const* entry = ReadMember_(group);

    for (Step* step = steps_; entry != nullptr; outer = step++) {
        size_t const firstArgument = position_;

        // Only the word behind a group's arguments tells whether the group is the last command.
        bool parsed = false;
        if (!no_ || IsGroup_(*entry)) {
            step->Begin(origin_, outer, *entry, false);
            parsed = ReadArguments_(*step);
            Entry const* const member = parsed && IsGroup_(*entry) ? ReadMember_(*entry) : nullptr;
            if (member != nullptr) {
                entry = member;
                continue;
            }
        }
        if (entry->HasFlag(GROUP)) {
            Fail_(INCOMPLETE_);
            return nullptr;
        }
        if (no_) {
            position_ = firstArgument;
            step->Begin(origin_, outer, *entry, true);
            parsed = entry->HasFlag(NO_FORM) ? ReadArguments_(*step)
                                             : Fail_(R"("%1" has no "no" form)", entry->Name());
        }

        // Surplus words are not repeated: they may be the rest of a password.
        if (!parsed || !(AtEnd_() || Fail_("too many arguments"))) {
            return nullptr;
        }
        reachedEnd_ = true;
        return step;
    }
    Fail_(INCOMPLETE_);
    return nullptr;
}

Entry const* Matcher::ReadMember_(Entry const& group)
{
    if (AtEnd_()) {
        reachedEnd_ = true;
        if (choices_ != nullptr) {
            choices_->AddMembers(group, no_);
        }
        return nullptr;
    }

    Entry const* const member = group.Find(words_[position_].text);
    if (member == nullptr) {
        Fail_("unknown command \"%1\"", words_[position_].text);
        return nullptr;
    }
    ++position_;
    return member;
}

bool Matcher::ReadArguments_(Step& step)
{
    size_t const first = position_;
    Reader reader(*this, step);
    step.Describe(reader);
    if (!reader.Good()) {
        position_ = first;
    }
    return reader.Good();
}

bool Matcher::ReadValue_(Argument::Base const& argument, CString const& value)
{
    using Kind = Argument::Base::Kind;

    switch (argument.kind) {
    case Kind::INT:
        return IsNumber_(value) || Fail_("\"%1\" is not a 32-bit number", value);
    case Kind::KEYWORD:
        return value == argument.name || Fail_("expected \"%1\"", argument.name);
    case Kind::LIST:
        return argument.behaviour == Argument::Behaviour::OPEN || ReadListItem_(argument, value);
    case Kind::STRING:
    case Kind::FILENAME:
        break;
    }
    return true;
}

bool Matcher::ReadListItem_(Argument::Base const& argument, CString const& value)
{
    StringVector items;
    if (!argument.maker->Produce(items)) {
        return Fail_("unable to list the values of \"%1\"", argument.name);
    }
    if (items.Contains(value)) {
        return true;
    }

    String list;
    for (String const& item : items) {
        outOfMemory_ = outOfMemory_ || !list.Append(list.Empty() ? "" : ", ", item);
    }
    return Fail_(items.Empty() ? "\"%1\" is not one of: (none)" : "\"%1\" is not one of: %2", value,
                 std::move(list));
}

// Of two faults at one word the earlier counts: it is the inner mode's, or the more exact one.
bool Matcher::Fail_(char const* format, CString const& subject, String detail)
{
    if (fault_.format == nullptr || position_ > fault_.position) {
        fault_ = {position_, format, subject, std::move(detail)};
    }
    return false;
}

} // namespace Command
