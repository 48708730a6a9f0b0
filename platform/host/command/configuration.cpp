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
        Composer composer(*this, step);
        step.Describe(composer);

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
    class Composer final : public ArgumentVisitor {
    public:
        Composer(Writer& writer, Step& step) : writer_(writer), step_(step) {}

    private:
        bool Visit(Argument::Base const& argument, bool required) override
        {
            return writer_.Compose_(step_, argument, required);
        }

        Writer& writer_;
        Step& step_;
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

    bool Compose_(Step& step, Argument::Base const& argument, bool required)
    {
        bool const isKeyword = argument.kind == Argument::Base::Kind::KEYWORD;
        bool const given =
            isKeyword ? required || keywords_.Contains(argument.name) : values_.Has(argument.name);
        CString const value = isKeyword ? argument.name : values_[argument.name];
        if (!given || !step.Add(argument.name, value)) {
            if (required || given) {
                Refuse_("lacks an argument");
            }
            return false;
        }

        bool const readsAsMember = !required && step.GetEntry().Find(value) != nullptr;
        Check_(line_.Append(" ") && AppendWord(line_, value, readsAsMember));
        return true;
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
};

} // namespace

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
