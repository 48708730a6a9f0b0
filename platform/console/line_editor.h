#pragma once

#include "console/standard_streams.h"
#include "host/command/session.h"

#include <clocale>
#include <memory>
#include <type_traits>

struct editline;
struct history;

// Reads lines from a terminal, with a prompt, Tab completion and a history. The history stays in
// memory, since lines hold passwords.
class LineEditor {
public:
    LineEditor(Command::Session& session, Input& input, Output& output);

    bool Initialized() const { return editor_ != nullptr && history_ != nullptr; }
    [[nodiscard]] bool ReadLine(String& line); // false at the end of input

private:
    static LineEditor& Of_(editline* editor);
    static char const* Prompt_(editline* editor);
    static int ReadCharacter_(editline* editor, wchar_t* character);
    static unsigned char OnTab_(editline* editor, int key);

    unsigned char Complete_(CString const& typed);

    Command::Session& session_;
    Input& input_;
    Output& output_;
    String prompt_;
    std::unique_ptr<std::remove_pointer_t<locale_t>, void (*)(locale_t)> utf8_;
    std::unique_ptr<struct history, void (*)(struct history*)> history_;
    std::unique_ptr<editline, void (*)(editline*)> editor_;
};
