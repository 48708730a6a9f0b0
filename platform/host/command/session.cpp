#include "host/command/session.h"

#include "host/command/configuration.h"
#include "host/thread/thread.h"

#include <utility>

namespace Command {
namespace {

// A command that continues is woken by the end of any thread; this is for those that wait for
// something else.
constexpr Time::Span CONTINUE_INTERVAL_ = 100ms;

} // namespace

class Session::Reply final : public Response {
public:
    Reply(Session& session, Answer& answer) : session_(session), answer_(answer) {}

    Xml::Node Node() override
    {
        if (!top_) {
            top_ = answer_.document_.Root().AppendElement("response");
        }
        return top_;
    }

    Io::OStream& Text() override { return answer_.text_; }
    void ContinueLater() override { unfinished_ = true; }

    Session& GetSession() const { return session_; }

    void Collect(Step const& step)
    {
        Base const& command = step.GetEntry().GetCommand();
        uint64_t ended = Thread::EndedCount();
        command.Execute(step, *this);
        while (std::exchange(unfinished_, false)) {
            Thread::WaitForEnd(ended, CONTINUE_INTERVAL_);
            if (Thread::IsInterrupted()) {
                StatusLog(IDENT, Level::ERROR, "interrupted");
                return;
            }
            ended = Thread::EndedCount();
            command.Continue(step, *this);
        }
    }

private:
    Session& session_;
    Answer& answer_;
    Xml::Node top_;
    bool unfinished_ = false;
};

Session& Session::Of(Response& response)
{
    return static_cast<Reply&>(response).GetSession();
}

void Session::Run(CString const& text, Answer& answer)
{
    StatusScope const scope(&answer.status_);

    if (!line_.Parse(text)) {
        return;
    }
    origin_.options = line_.Options();
    if (line_.AsksForHelp()) {
        Help_(answer.text_);
    } else if (line_.No() || !line_.GetWords().empty() || !line_.Options().empty()) {
        Execute_(answer);
    }
    if (!answer.text_.Good() || !answer.document_.Valid()) {
        StatusLog(IDENT, 0xCFFE0103).Ignore();
    }
}

void Session::ListNext(CString const& text, Choices& choices)
{
    StatusScope const detached(nullptr);

    if (line_.Parse(text)) {
        origin_.options = line_.Options();
        Matcher matcher(origin_, line_, &choices);
        ListNext_(matcher, choices);
    }
}

CString Session::Prompt() const
{
    return path_.Empty() ? CString::Nil() : Mode_()->GetEntry().GetTraits().prompt;
}

void Session::LeaveMode()
{
    if (!path_.Empty()) {
        path_[path_.Size() - 1].entered = false;
    }
    DropPassedGroups_();
}

Step const* Session::Mode_() const
{
    return path_.Empty() ? nullptr : &path_[path_.Size() - 1].step;
}

void Session::ListNext_(Matcher& matcher, Choices& choices) const
{
    matcher.Match(Mode_());
    if (!line_.No() && line_.GetWords().empty()) {
        choices.AddWord("no", "undo a command");
    }
}

void Session::Help_(Io::OStream& out) const
{
    Choices choices;
    Matcher matcher(origin_, line_, &choices);
    ListNext_(matcher, choices);

    if (!matcher.ReachedEnd()) {
        matcher.ReportFault();
    } else if (!choices.Good()) {
        StatusLog(IDENT, 0xCFFE0104).Ignore();
    } else {
        for (Choices::Choice const& choice : choices) {
            choice.Print(out);
        }
    }
}

void Session::Execute_(Answer& answer)
{
    Matcher matcher(origin_, line_);
    Step const* const last = matcher.Match(Mode_());
    if (last == nullptr) {
        matcher.ReportFault();
        return;
    }
    if (!last->IsAllowed()) {
        StatusLog(IDENT, Level::ERROR, "access denied");
        return;
    }
    // What could not be read back once saved would stop every later save.
    if (!CanBeSaved(*last)) {
        return;
    }

    Reply(*this, answer).Collect(*last);

    if (last->GetEntry().OpensMode() && !last->No() && !answer.Failed()) {
        Enter_(matcher.Mode(), *last);
    }
}

// The steps from `mode` to `last` take the place of whatever lies inside `mode`.
void Session::Enter_(Step const* mode, Step const& last)
{
    while (Mode_() != mode) {
        path_.RemoveAt(path_.Size() - 1);
    }
    if (Keep_(mode, last)) {
        path_[path_.Size() - 1].entered = true;
    } else {
        DropPassedGroups_();
        StatusLog(IDENT, 0xCFFE0105).Ignore();
    }
}

bool Session::Keep_(Step const* mode, Step const& step)
{
    if (step.Outer() != mode && !Keep_(mode, *step.Outer())) {
        return false;
    }
    auto group = New<Group>();
    if (group == nullptr) {
        return false;
    }
    group->step.Begin(origin_, Mode_(), step.GetEntry(), false);
    String* text = group->texts;
    for (Step::Value const& value : step.Values()) {
        if (!text->Assign(value.text) || !group->step.Add(value.name, *text++)) {
            return false;
        }
    }
    return path_.Append(std::move(group)) != nullptr;
}

void Session::DropPassedGroups_()
{
    while (!path_.Empty() && !path_[path_.Size() - 1].entered) {
        path_.RemoveAt(path_.Size() - 1);
    }
}

} // namespace Command
