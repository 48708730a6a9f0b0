#include "module/scripted_test.h"

namespace {

TestHost::Options WithPuppet_(TestHost::Options options)
{
    options.daemon = ScriptedDaemon::Program();
    return options;
}

} // namespace

ScriptedTest::ScriptedTest(Options options) : ModuleTest(WithPuppet_(std::move(options))) {}

ScriptedTest::~ScriptedTest()
{
    Stop(); // while there is a daemon to take the "exit"
}

void ScriptedTest::Send(std::string const& type, ScriptedDaemon::Fields const& fields)
{
    daemon_.Send(type, fields);
    Event::Flush();
}

void ScriptedTest::ReportHandset(std::string const& ipui, unsigned id, std::string const& name)
{
    Send("status", {{"system", "hs"},
                    {"change", "new"},
                    {"ipui", ipui},
                    {"id", std::to_string(id)},
                    {"status", "registered"},
                    {"name", name}});
}

void ScriptedTest::ReportLine(unsigned position)
{
    Send("event", {{"system", "sip_registration"},
                   {"account", "line" + std::to_string(position)},
                   {"line", std::to_string(position)},
                   {"code", "200"},
                   {"status", "registered"},
                   {"description", "OK"}});
}

void ScriptedTest::ReportStarted(std::string const& serial)
{
    Send("status", {{"system", "runtime"}, {"tel_serial", serial}});
    Send("event", {{"system", "init"}, {"status", "stopped"}});
}

void ScriptedTest::LaunchDaemon()
{
    size_t const runs = daemon_.Runs(Kind::SUPERVISED).size();
    Advance(APPLY_DELAY);
    Configure({"service orlo", "orlo simulate-device-event"});
    ASSERT_TRUE(daemon_.WaitForRun(Kind::SUPERVISED, runs + 1));
}

void ScriptedTest::StartDaemon()
{
    Configure({std::string("orlo dect base serial ") + SERIAL});
    LaunchDaemon();
    ReportStarted();
    daemon_.TakeCommands();
}
