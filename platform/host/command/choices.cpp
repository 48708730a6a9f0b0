#include "host/command/choices.h"

#include "host/command/line.h"
#include "host/storage/repository.h"

namespace Command {
namespace {

bool IsOffered_(Entry const& entry, bool no)
{
    if (entry.IsAlias() || entry.HasFlag(HIDDEN)) {
        return false;
    }
    bool offered = !no || entry.HasFlag(NO_FORM);
    for (Entry const* member = entry.FirstMember(); member != nullptr; member = member->Next()) {
        offered = offered || IsOffered_(*member, no);
    }
    return offered;
}

} // namespace

void Choices::Choice::Print(Io::OStream& out) const
{
    out << "  " << word << (help.Empty() ? "" : "  ") << help << Io::Endl;
}

void Choices::AddWord(CString const& word, CString const& help)
{
    Add_(word, help, false);
}

void Choices::AddArgument(Argument::Base const& argument, CString const& help)
{
    using Kind = Argument::Base::Kind;
    using Core::FileSystem::Repository;

    if (argument.kind == Kind::KEYWORD) {
        AddWord(argument.name, help);
        return;
    }

    if (argument.kind != Kind::LIST || argument.behaviour == Argument::Behaviour::OPEN) {
        String name;
        good_ = good_ && name.Concat("{", argument.name, "}");
        Add_(argument.description.Empty() ? name.View() : argument.description, help, true);
    }

    StringVector items;
    if (argument.kind == Kind::LIST && argument.maker->Produce(items)) {
        for (String const& item : items) {
            AddValue_(item, help);
        }
    }

    AutoPVector<Repository::Storage> storages;
    if (argument.kind == Kind::FILENAME && Repository::Gptr() != nullptr) {
        good_ = good_ && Repository::Gptr()->GetStorages(storages);
        for (Repository::Storage const& storage : storages) {
            AddValue_(storage.name, help);
        }
    }
}

void Choices::AddMembers(Entry const& group, bool no)
{
    size_t const first = choices_.Size();
    for (Entry const* member = group.FirstMember(); member != nullptr; member = member->Next()) {
        if (IsOffered_(*member, no)) {
            AddWord(member->Name(), member->GetTraits().description);
        }
    }
    for (size_t next = first; next < choices_.Size(); ++next) {
        for (size_t at = next; at > first && choices_[at].word.View() < choices_[at - 1].word;
             --at) {
            choices_.Swap(at, at - 1);
        }
    }
}

void Choices::AddValue_(CString const& value, CString const& help)
{
    String word;
    good_ = good_ && AppendWord(word, value);
    AddWord(word, help);
}

void Choices::Add_(CString const& word, CString const& help, bool placeholder)
{
    if (!good_ ||
        choices_.FindIf([&](Choice const& each) { return each.word == word; }) != nullptr) {
        return;
    }
    Choice* const choice = choices_.Append(New<Choice>());
    good_ = choice != nullptr && choice->word.Assign(word);
    if (good_) {
        choice->help = help;
        choice->placeholder = placeholder;
    }
}

} // namespace Command
