#include "fuzz/fuzzed_host.h"

#include <pugixml.hpp>

#include <filesystem>

FuzzedHost::FuzzedHost() : ScriptedTest({.cloud = "file:///proc/self/cwd"})
{
    std::filesystem::current_path(Root().Path("/"));
    Configure({"schedule night", "orlo sip 1", "login alice", "orlo sip 2"});
    StartDaemon();
    ReportHandset("0123456789", 1);
    ReportLine(0);

    ticker_ = std::jthread([this](std::stop_token const& stop) {
        while (!stop.stop_requested()) {
            std::this_thread::sleep_for(10ms);
            Clock().Advance(1s);
        }
    });
}

void FuzzedHost::Show_(std::string const& line)
{
    // The deepest JSON that is accepted makes a document too deep for the host's own parser.
    std::string const answer = Run(line);
    if (size_t const start = answer.find("<response>"); start != std::string::npos) {
        EXPECT_TRUE(pugi::xml_document().load_string(answer.c_str() + start)) << answer;
    }
}

void FuzzedHost::CheckThatItSaves_()
{
    Configure({"show running-config"});
}

// A host serves many inputs, as starting one takes far longer than any of them. So a finding may
// need the inputs before it too.
extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    constexpr unsigned INPUTS_PER_HOST = 500;

    GTEST_FLAG_SET(throw_on_failure, true);
    static std::optional<FuzzedHost> host;
    if (static unsigned count = 0; count++ % INPUTS_PER_HOST == 0) {
        host.emplace();
    }
    host->Take({data, data + size});
    return 0;
}
