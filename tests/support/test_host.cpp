/*
 * Builds clock, session and router in that order on one temporary root, opens the router, loads
 * the module and boots it if the options say so. Failures of these steps are gathered as text,
 * which becomes the exception's message when the start fails. Stop takes the parts down and leaves
 * the root, so Restart finds the files of the previous run.
 */
#include "support/test_host.h"

#include "support/eventually.h"
#include "support/failing_allocation.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class Appender final : public Io::OStream {
public:
    explicit Appender(std::string& text) : text_(text) {}

    bool Write(CString const& data) override
    {
        // Only the test's copy of the text is exempt; what the host allocates while printing still
        // counts.
        FailingAllocation::Exempt const exempt;
        text_.append(data.View());
        return true;
    }

private:
    std::string& text_;
};

} // namespace

std::string TestHost::ModulePath()
{
    return ORLO_MODULE;
}

std::string TestHost::DaemonPath()
{
    return ORLO_DAEMON;
}

TestHost::TestHost() : TestHost(Options{}) {}

TestHost::TestHost(Options options) : options_(std::move(options))
{
    if (!options_.startupConfig.empty()) {
        root_.Write(std::string(Router::STARTUP_CONFIG.View()), options_.startupConfig);
    }
    Start_();
}

TestHost::~TestHost()
{
    Stop();
}

std::string TestHost::Run(Command::Session& session, CString const& line)
{
    Command::Answer answer;
    session.Run(line, answer);

    std::string text;
    Appender out(text);
    answer.Print(out);
    return text;
}

void TestHost::Settle()
{
    EXPECT_TRUE(Eventually([] { return Core::Object::Gptr()->IsQuiet(); }))
        << "the host does not come to rest";
}

void TestHost::Advance(Time::Span span)
{
    Settle();
    clock_->Advance(span);
    Settle();
}

bool TestHost::Boot()
{
    Status status;
    StatusScope const scope(&status);
    bool const booted = router_->Boot();
    KeepFailures_(status);
    return booted;
}

void TestHost::Stop()
{
    // The clock is empty after an earlier Stop, and resetting an empty optional does nothing, so
    // the destructor may follow a Stop by the test.
    if (clock_) {
        clock_->Release();
    }
    // The session ends before the router that it talks to.
    session_.reset();
    router_.reset();
    clock_.reset();
}

void TestHost::Restart()
{
    Stop();
    Start_();
}

void TestHost::Start_()
{
    startMessages_.clear();
    clock_.emplace();
    session_.emplace();
    router_.emplace(
        Router::Options{root_.Path("/"), options_.daemon, options_.cloud, options_.region});

    Status status;
    StatusScope const scope(&status);
    bool started = router_->Open();
    if (started && !options_.module.empty()) {
        module_ = router_->Load(options_.module);
        started = module_ != nullptr;
    }
    KeepFailures_(status);

    // Boot appends its own failures to startMessages_ before the throw reads them. Stop is called
    // by hand, as no destructor runs for an object whose constructor throws.
    if (!started || (options_.boot && !Boot())) {
        Stop();
        throw std::runtime_error("the host did not start:\n" + startMessages_);
    }
    Event::Flush();
}

void TestHost::KeepFailures_(Status const& status)
{
    Appender out(startMessages_);
    Command::PrintFailures(out, status);
}
