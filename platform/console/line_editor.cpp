#include "console/line_editor.h"

#include <histedit.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>

namespace {

constexpr int HISTORY_LINES_ = 500;

// The editor needs a locale that knows UTF-8. Commands must not see it: it would change what their
// regular expressions match.
class LocaleScope {
public:
    explicit LocaleScope(locale_t locale) : previous_(uselocale(locale)) {}
    LocaleScope(LocaleScope const&) = delete;
    LocaleScope& operator=(LocaleScope const&) = delete;
    ~LocaleScope() { uselocale(previous_); }

private:
    locale_t previous_;
};

CString CommonStart_(CString const& first, CString const& second)
{
    auto const* const differing =
        std::mismatch(first.begin(), first.end(), second.begin(), second.end()).first;
    auto length = static_cast<size_t>(differing - first.begin());
    while (length > 0 && length < first.Length() && (first[length] & 0xC0) == 0x80) {
        --length; // back to the start of the character
    }
    return first.Sub(0, length);
}

} // namespace

LineEditor::LineEditor(Command::Session& session, Input& input, Output& output)
    : session_(session),
      input_(input),
      output_(output),
      utf8_(newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr), freelocale),
      history_(history_init(), history_end),
      editor_(nullptr, el_end)
{
    LocaleScope const locale(utf8_.get());
    editor_.reset(el_init("orlo-host", stdin, stdout, stderr));
    if (!Initialized()) {
        return;
    }

    HistEvent event{};
    history(history_.get(), &event, H_SETSIZE, HISTORY_LINES_);
    history(history_.get(), &event, H_SETUNIQUE, 1);

    EditLine* const editor = editor_.get();
    el_set(editor, EL_CLIENTDATA, this);
    el_set(editor, EL_EDITOR, "emacs");
    el_set(editor, EL_HIST, history, history_.get());
    el_set(editor, EL_PROMPT, Prompt_);
    el_set(editor, EL_GETCFN, ReadCharacter_);
    el_wset(editor, EL_ADDFN, L"complete", L"Complete the word", OnTab_);
    el_set(editor, EL_BIND, "^I", "complete", nullptr);
}

bool LineEditor::ReadLine(String& line)
{
    LocaleScope const locale(utf8_.get());

    CString const mode = session_.Prompt();
    if (!prompt_.Concat(mode.Empty() ? "(config)" : mode, "> ") || !output_.Flush()) {
        return false;
    }
    el_resize(editor_.get());
    // By itself the library takes the terminal over only after the prompt, too late for a quick
    // key.
    el_set(editor_.get(), EL_PREP_TERM, 1);
    int count = 0;
    CString const typed = el_gets(editor_.get(), &count);
    if (!typed.EndsWith("\n") || !line.Assign(typed.Sub(0, typed.Length() - 1))) {
        output_ << Io::Endl; // the shell's prompt gets a line of its own
        return false;
    }
    if (!line.Empty()) {
        HistEvent event{};
        history(history_.get(), &event, H_ENTER, line.CStr());
    }
    return true;
}

LineEditor& LineEditor::Of_(editline* editor)
{
    void* self = nullptr;
    el_get(editor, EL_CLIENTDATA, &self);
    return *static_cast<LineEditor*>(self);
}

char const* LineEditor::Prompt_(editline* editor)
{
    return Of_(editor).prompt_.CStr();
}

// In place of the library's own reading, which only a signal handler could interrupt.
int LineEditor::ReadCharacter_(editline* editor, wchar_t* character)
{
    constexpr auto INVALID = static_cast<size_t>(-1);
    constexpr auto UNFINISHED = static_cast<size_t>(-2);

    std::mbstate_t state{};
    for (char byte = 0; Of_(editor).input_.Read(&byte, 1) == 1;) {
        size_t result = std::mbrtowc(character, &byte, 1, &state);
        if (result == INVALID) { // the byte that ends a broken character may begin a good one
            state = {};
            result = std::mbrtowc(character, &byte, 1, &state);
        }
        if (result == INVALID) {
            state = {};
        } else if (result != UNFINISHED) {
            return 1;
        }
    }
    return 0;
}

unsigned char LineEditor::OnTab_(editline* editor, int)
{
    LineInfo const* const line = el_line(editor);
    return Of_(editor).Complete_({line->buffer, static_cast<size_t>(line->cursor - line->buffer)});
}

// Adds what all the fitting words have in common; when that is nothing, lists them.
unsigned char LineEditor::Complete_(CString const& typed)
{
    size_t const wordStart = typed.FindLast(' ') + 1; // NOT_FOUND wraps to the start
    CString const begun = typed.Sub(wordStart);
    Command::Choices choices;
    session_.ListNext(typed.Sub(0, wordStart), choices);

    CString common;
    size_t fitting = 0;
    for (auto const& choice : choices) {
        if (!choice.placeholder && choice.word.View().StartsWith(begun)) {
            common = ++fitting == 1 ? choice.word.View() : CommonStart_(common, choice.word);
        }
    }

    // A file's name goes on behind that of its file system.
    bool const finished = fitting == 1 && !common.EndsWith(":");
    String addition;
    if (addition.Concat(common.Sub(begun.Length()), finished ? " " : "") && !addition.Empty()) {
        return el_insertstr(editor_.get(), addition.CStr()) == 0 ? CC_REFRESH : CC_ERROR;
    }

    output_ << Io::Endl;
    for (auto const& choice : choices) {
        if (choice.word.View().StartsWith(begun)) {
            choice.Print(output_);
        }
    }
    output_.Flush();
    return CC_REDISPLAY;
}
