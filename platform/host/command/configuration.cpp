#include "host/command/configuration.h"

#include "host/command/step.h"
#include "host/values/string_map.h"

namespace Command {
namespace {

constexpr uint32_t NO_MEMORY_ = 0xCFFE0106;

class ArgumentProbe final : public ArgumentVisitor {
public:
    bool found = false;

private:
    bool Visit(Argument::Base const&, bool) override
    {
        found = true;
        return false;
    }
};

// Takes the arguments of `step`'s form, in order, as a saved line spells them: each one that
// `values` gives is added to `step` and handed to `spell` with whether it must be quoted, up to the
// first one that is not given. With `leftOutAsEmpty`, an optional value that is not given is
// handed on as the empty text, and the rest still taken.
template <class Spell>
class Composer final : public ArgumentVisitor {
public:
    Composer(Request const& values, Step& step, Spell const& spell, bool leftOutAsEmpty = false)
        : values_(values), step_(step), spell_(spell), leftOutAsEmpty_(leftOutAsEmpty)
    {}

    bool LacksAnArgument() const { return lacks_; }

private:
    bool Visit(Argument::Base const& argument, bool required) override
    {
        bool const isKeyword = argument.kind == Argument::Base::Kind::KEYWORD;
        bool const given = (isKeyword && required) || values_.Has(argument.name);
        CString const value = isKeyword ? argument.name : values_.Get(argument.name);
        if (!given && !required && !isKeyword && leftOutAsEmpty_) {
            spell_(CString(), false);
            return true;
        }
        if (!given || !step_.Add(argument.name, value)) {
            lacks_ = required || given;
            return false;
        }
        // An optional value that reads as a member would be taken for that member.
        spell_(value, !required && step_.GetEntry().Find(value) != nullptr);
        return true;
    }

    Request const& values_;
    Step& step_;
    Spell const& spell_;
    bool leftOutAsEmpty_;
    bool lacks_ = false;
};

// The lines of one command, each followed by those of its members. Every fault is reported as an
// error to the Status that the whole configuration is composed under.
class Writer final : public Config {
public:
    // `path` spells `outer`, with a blank behind it.
    static void WriteMembers(Request const& origin, Step const* outer, CString const& path,
                             String& text)
    {
        Entry const& group = outer != nullptr ? outer->GetEntry() : Entry::Top();
        for (Entry const* entry = group.FirstMember(); entry != nullptr; entry = entry->Next()) {
            if (!entry->IsAlias() && !entry->HasFlag(UNSAVED)) {
                Writer(origin, outer, *entry, path, text).Write_();
            }
        }
    }

    void Add(CString const& name, Piece const& value) override { Check_(values_.Set(name, value)); }

    void AddKeyword(CString const& name, bool present) override
    {
        no_ = no_ || !present || name == "no";
        Check_(keywords_.Append(name));
    }

    void EndLine() override
    {
        Step step;
        step.Begin(origin_, step_.Outer(), step_.GetEntry(), no_);
        Check_(line_.Concat(path_, step.GetEntry().Name()));
        auto const spell = [this](CString const& value, bool quoted) {
            Check_(line_.Append(" ") && AppendWord(line_, value, quoted));
        };
        Composer composer(given_, step, spell);
        step.Describe(composer);
        if (composer.LacksAnArgument()) {
            Refuse_("lacks an argument");
        }

        CString const prefix = no_ ? "no " : "";
        if (prefix.Length() + line_.Length() > Line::MAX_LENGTH) {
            Refuse_("is too long");
        }
        Check_(text_.Append(prefix, line_, Io::Endl));
        if (hasInstances_ && !no_) {
            WriteMembers_(step);
        }

        values_.Clear();
        keywords_.Clear();
        no_ = false;
    }

private:
    // What the command has given for the line in the making.
    class Given final : public Request {
    public:
        explicit Given(Writer const& writer) : writer_(writer) {}

        bool No() const override { return writer_.no_; }
        bool Has(CString const& name) const override
        {
            return writer_.values_.Has(name) || writer_.keywords_.Contains(name);
        }
        CString Get(CString const& name) const override { return writer_.values_[name]; }
        Context const& ExecContext() const override { return writer_.origin_.ExecContext(); }

    private:
        Writer const& writer_;
    };

    Writer(Request const& origin, Step const* outer, Entry const& entry, CString const& path,
           String& text)
        : origin_(origin), path_(path), text_(text)
    {
        step_.Begin(origin, outer, entry, false);
    }

    void Write_()
    {
        Entry const& entry = step_.GetEntry();
        bool const isGroup = entry.FirstMember() != nullptr;
        if (isGroup) {
            ArgumentProbe probe;
            step_.Describe(probe);
            hasInstances_ = probe.found;
        }

        entry.GetCommand().GetConfig(step_, *this);
        if (isGroup && !hasInstances_) {
            Check_(line_.Concat(path_, entry.Name()));
            WriteMembers_(step_);
        }
    }

    void WriteMembers_(Step const& step)
    {
        Check_(line_.Append(" "));
        WriteMembers(origin_, &step, line_, text_);
    }

    void Refuse_(char const* reason) const
    {
        StatusLog(IDENT, Level::ERROR, "a line of \"%1%2\" %3", path_, step_.GetEntry().Name(),
                  reason);
    }

    static void Check_(bool gotMemory)
    {
        if (!gotMemory) {
            StatusLog(IDENT, NO_MEMORY_).Ignore();
        }
    }

    Request const& origin_;
    CString const path_;
    String& text_;
    Step step_; // without arguments
    bool hasInstances_ = false;

    // The line in the making.
    StringMap values_;
    StringVector keywords_;
    bool no_ = false;
    String line_;
    Given const given_{*this};
};

constexpr CString NEGATION_ = "no ";

// The commands on the path to `target`, innermost first; none when nothing of it is saved: an
// action, and what lies below one.
size_t PathTo_(Entry const& target, Entry const* (&path)[Entry::MAX_DEPTH])
{
    size_t depth = 0;
    for (Entry const* entry = &target; entry != nullptr && depth < Entry::MAX_DEPTH;
         entry = entry->Group()) {
        if (entry->HasFlag(UNSAVED)) {
            return 0;
        }
        path[depth++] = entry;
    }
    return depth;
}

// The length of what `entry` adds to a saved line, with a blank before it inside `outer`; `step`
// takes on its values, for what lies inside it. The save composes each group with the values that
// its members are given. A value that is left out reads as the empty text, and a command may save
// it so. What a `no` form is given names what it undoes, so its own values are not counted.
size_t StepLength_(Request const& origin, Step const* outer, Entry const& entry,
                   Request const& values, bool no, Step& step)
{
    step.Begin(origin, outer, entry, no);
    size_t length = (outer != nullptr ? 1 : 0) + entry.Name().Length();
    if (!no) {
        auto const spell = [&length](CString const& value, bool quoted) {
            length += 1 + WordLength(value, quoted);
        };
        Composer composer(values, step, spell, true);
        step.Describe(composer);
    }
    return length;
}

// The length of the path to the innermost of `path`, the saved line of a `no` form being led by
// `no`. `steps` take on the values.
size_t PathLength_(Request const& origin, std::span<Entry const* const> path, Request const& values,
                   bool no, std::span<Step> steps)
{
    size_t length = no ? NEGATION_.Length() : 0;
    for (size_t index = path.size(); index-- > 0;) {
        Step const* const outer = index + 1 < path.size() ? &steps[index + 1] : nullptr;
        length += StepLength_(origin, outer, *path[index], values, index == 0 && no, steps[index]);
    }
    return length;
}

// Whether each line of the members of `group`, and of theirs, fits behind the path that `length`
// measures.
bool MembersFit_(Request const& origin, Step const& group, size_t length, Request const& values)
{
    for (Entry const* member = group.GetEntry().FirstMember(); member != nullptr;
         member = member->Next()) {
        if (member->IsAlias() || member->HasFlag(UNSAVED)) {
            continue;
        }
        Step step;
        size_t const line = length + StepLength_(origin, &group, *member, values, false, step);
        bool const negated = member->HasFlag(NO_FORM) && !member->HasFlag(NO_FORM_REMOVES);
        size_t const negation = NEGATION_.Length() + length + 1 + member->Name().Length();
        if (line > Line::MAX_LENGTH || (negated && negation > Line::MAX_LENGTH) ||
            !MembersFit_(origin, step, line, values)) {
            return false;
        }
    }
    return true;
}

} // namespace

bool CanBeSaved(Step const& request)
{
    // The save composes the line along the path of the command itself, an old path's too.
    Entry const& target = request.GetEntry().Target();
    Entry const* path[Entry::MAX_DEPTH] = {};
    size_t const depth = PathTo_(target, path);
    if (depth == 0 || (request.No() && target.HasFlag(NO_FORM_REMOVES))) {
        return true;
    }
    Origin const origin;
    Step steps[Entry::MAX_DEPTH];
    if (PathLength_(origin, {path, depth}, request, request.No(), steps) > Line::MAX_LENGTH) {
        StatusLog(IDENT, Level::ERROR, "the line would be longer than %1 bytes once saved",
                  Line::MAX_LENGTH);
        return false;
    }
    return true;
}

bool FitsWhenSaved(CString const& path, std::initializer_list<Step::Value> values)
{
    Entry const* const target = Entry::Resolve(path);
    if (target == nullptr || target == &Entry::Top()) {
        return false;
    }
    Entry const* entries[Entry::MAX_DEPTH] = {};
    size_t const depth = PathTo_(*target, entries);
    if (depth == 0) {
        return true;
    }

    Origin const origin;
    Step given;
    given.Begin(origin, nullptr, Entry::Top(), false);
    for (Step::Value const& value : values) {
        if (!given.Add(value.name, value.text)) {
            return false;
        }
    }
    Step steps[Entry::MAX_DEPTH];
    size_t const length = PathLength_(origin, {entries, depth}, given, false, steps);
    return length <= Line::MAX_LENGTH && MembersFit_(origin, steps[0], length, given);
}

bool ComposeConfiguration(Request const& request, String& text)
{
    Status reported;
    {
        StatusScope const scope(&reported);
        text.Clear();
        Writer::WriteMembers(request, nullptr, {}, text);
    }

    // A warning only says that something has no value, or was deleted meanwhile.
    for (size_t index = 0; index < reported.Size(); ++index) {
        if (Status::Message const message = reported[index]; message.level == Level::ERROR) {
            Logger::Write(Logger::Audience::LOG_AND_CALLER, IDENT, Level::ERROR, message.code,
                          "the configuration is incomplete: %1", {message.text});
            return false;
        }
    }
    return true;
}

} // namespace Command
