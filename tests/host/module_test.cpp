/*
 * Registers components with a module and reads from a shared trace in which order they are
 * unregistered and destroyed.
 */
#include "host/module/module.h"

#include <gmock/gmock.h>

namespace {

// Notes "-" when unregistered and "~" when destroyed. The name 'x' makes Register fail.
struct Part final : Core::Module::Component {
    Part(std::string& sharedTrace, char letter) : trace(sharedTrace), name(letter) {}
    ~Part() override { trace += {'~', name}; }

    bool Register() override { return name != 'x'; }
    void Unregister() override { trace += {'-', name}; }

    std::string& trace;
    char name;
};

struct Module final : Core::Module::Object {
    Module() : Object("test", "", "", "", Core::Mode::ROUTER) {}

    ReturnT Initialize() override { return {}; }
};

} // namespace

TEST(Module, KeepsWhatRegisteredAndTakesItDownInReverse)
{
    std::string trace;
    Module module;
    EXPECT_NE(module.Register<Part>(trace, 'a'), nullptr);
    EXPECT_EQ(module.Register<Part>(trace, 'x'), nullptr);
    EXPECT_NE(module.Register<Part>(trace, 'b'), nullptr);
    EXPECT_FALSE(module.Register(nullptr));
    module.Cleanup();
    // The refused part is destroyed at once and never unregistered. Then b and a go, each
    // unregistered right before its destruction.
    EXPECT_EQ(trace, "~x-b~b-a~a");
}
