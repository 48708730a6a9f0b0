#include "host/command/step.h"
#include "support/module_test.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

// docs/commands.md is made from the command tree. This fails when it is out of date, and
// scripts/reference has it rewrite the file.
namespace {

using namespace Command;

constexpr size_t VALUES_SHOWN_MAX_ = 6;

constexpr char const* INTRODUCTION_ = R"(# Commands

Made from the command tree by `scripts/reference`; do not edit. [console.md](console.md) has the
grammar of a line.

Capitals stand for a value, `[ ]` around what may be left out, and `|` between choices. The column
`no` says whether there is a `no` form and what that takes behind the command's word. A hidden
command works, but is left out of help and completion.
)";

// The arguments of one form of a command, each with a blank before it.
class Syntax_ final : public ArgumentVisitor {
public:
    static std::string Of(Step const& step)
    {
        Syntax_ syntax;
        step.Describe(syntax);
        return syntax.text_ + std::string(syntax.optional_, ']');
    }

private:
    bool Visit(Argument::Base const& argument, bool required) override
    {
        using Kind = Argument::Base::Kind;

        std::string word = Text(argument.name);
        if (argument.kind != Kind::KEYWORD) {
            std::ranges::transform(word, word.begin(), toupper);
        }
        if (StringVector items;
            argument.kind == Kind::LIST && argument.behaviour == Argument::Behaviour::CLOSED &&
            argument.maker->Produce(items) && items.Size() <= VALUES_SHOWN_MAX_) {
            word.clear();
            for (String const& item : items) {
                word += (word.empty() ? "" : "\\|") + Text(item);
            }
        }
        text_ += (required ? " " : " [") + word;
        optional_ += required ? 0 : 1;
        return true;
    }

    std::string text_;
    size_t optional_ = 0;
};

class Reference_ {
public:
    std::string Compose()
    {
        Walk_(Entry::Top(), "", "");
        return INTRODUCTION_ + Table_("The host", host_) + Table_("Telephony", settings_) +
               Table_("Telephony status", status_) +
               "\n## Old paths\n\nThey still work, and are never saved.\n\n"
               "| old path | runs |\n|---|---|\n" +
               aliases_;
    }

private:
    static std::string Table_(std::string const& title, std::string const& rows)
    {
        return "\n## " + title + "\n\n| command | `no` | what it does |\n|---|---|---|\n" + rows;
    }

    static std::string PathOf_(Entry const& entry)
    {
        return (entry.Group() != nullptr ? PathOf_(*entry.Group()) + " " : "") + Text(entry.Name());
    }

    std::string Arguments_(Entry const& entry, bool no) const
    {
        Step step;
        step.Begin(origin_, nullptr, entry, no);
        return Syntax_::Of(step);
    }

    std::string Row_(Entry const& entry, std::string const& syntax) const
    {
        std::string const noArguments = Arguments_(entry, true);
        std::string const no = !entry.HasFlag(NO_FORM) ? ""
                               : noArguments.empty()   ? "yes"
                                                       : "`" + noArguments.substr(1) + "`";
        std::string notes = Text(entry.GetTraits().description);
        auto const note = [&notes](bool applies, std::string const& text) {
            notes += !applies ? "" : notes.empty() ? text : "; " + text;
        };
        note(entry.OpensMode(), "enters `" + Text(entry.GetTraits().prompt) + "`");
        note(entry.HasFlag(HIDDEN), "hidden");
        note(entry.HasFlag(ADMIN_ONLY), "administrators only");
        return "| `" + syntax + "` | " + no + " | " + notes + " |\n";
    }

    void Walk_(Entry const& group, std::string const& path, std::string const& typed)
    {
        for (Entry const* entry = group.FirstMember(); entry != nullptr; entry = entry->Next()) {
            std::string const word = Text(entry->Name());
            std::string const arguments = Arguments_(*entry, false);
            std::string const full = path + word;
            if (entry->IsAlias()) {
                aliases_ += "| `" + full + "` | `" + PathOf_(entry->Target()) + "` |\n";
            } else if (!entry->HasFlag(GROUP)) {
                (full.starts_with("show orlo")                                        ? status_
                 : full.find("orlo") != std::string::npos || full.starts_with("dect") ? settings_
                                                                                      : host_) +=
                    Row_(*entry, typed + word + arguments);
            }
            Walk_(*entry, full + " ",
                  typed + word + (arguments.ends_with("]") ? "" : arguments) + " ");
        }
    }

    Origin origin_;
    std::string host_;
    std::string settings_;
    std::string status_;
    std::string aliases_;
};

struct CommandReference : ModuleTest {
    CommandReference() : ModuleTest({}) {}
};

} // namespace

TEST_F(CommandReference, IsUpToDate)
{
    // Where a list is the user's own, these stand for its items.
    Configure({"schedule SCHEDULE", "orlo sip ID", "orlo dect handset IPUI"});
    std::string const reference = Reference_().Compose();

    if (std::getenv("REWRITE_REFERENCE") != nullptr) {
        std::ofstream(REFERENCE_FILE) << reference;
    }
    std::ostringstream kept;
    kept << std::ifstream(REFERENCE_FILE).rdbuf();
    EXPECT_EQ(kept.str(), reference) << "run scripts/reference";
}
