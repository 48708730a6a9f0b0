#include "module/scripted_test.h"
#include "support/maintenance_test.h"

#include <algorithm>

class Report : public MaintenanceTest<ScriptedTest> {
protected:
    static std::string Ask(std::string const& delay, std::string const& reports = "wifi,orlo")
    {
        return "sim notify dr1 \"<report delay='" + delay + "' reports='" + reports + "'/>\"";
    }

    // How many are uploaded in that time.
    size_t ReportsWithin(Time::Span span)
    {
        Advance(span);
        size_t const uploads = Uploads();
        return uploads - std::exchange(seen_, uploads);
    }

    size_t Uploads() const
    {
        return static_cast<size_t>(
            std::ranges::count(cloud_.Requests(), "/report/orlo.json", &HttpServer::Request::path));
    }

private:
    size_t seen_ = 0;
};

TEST_F(Report, ComesOnceAfterItsDelayHoweverLong)
{
    Configure({"sim key NTP_CLIENT 3"});
    for (int64_t const seconds : {0LL, 90LL, 4294968LL, 4294967295LL}) {
        Configure({Ask(std::to_string(seconds) + "s")});
        EXPECT_EQ(ReportsWithin(std::chrono::seconds(seconds)), 0U) << seconds;
        EXPECT_EQ(ReportsWithin(1ms), 1U) << seconds;
        EXPECT_EQ(ReportsWithin(1h), 0U) << seconds;
    }
}

TEST_F(Report, NeedsASynchronisedClockAndAConnection)
{
    Configure({"sim key NTP_CLIENT 1", "sim key OTHER 2", Ask("5s")});
    EXPECT_EQ(ReportsWithin(1h), 0U);
    Configure({"sim key NTP_CLIENT 2", "sim key NTP_CLIENT 1"});
    EXPECT_EQ(ReportsWithin(5001ms), 1U);

    Configure({"sim wan down", Ask("5s")});
    EXPECT_EQ(ReportsWithin(1h), 0U);
}

TEST_F(Report, APendingOneIsCancelledOnlyByANewRequestOrConnection)
{
    struct {
        std::string line;
        size_t reports;
    } const cases[] = {
        {Ask("99"), 1},
        {Ask("s"), 1},
        {Ask("-99s"), 1},
        {Ask("99.5s"), 1},
        {Ask("4294967296s"), 1},
        {"sim notify dr1 \"<report delay='99s'/>\"", 1},
        {"sim notify dr2 \"<report delay='99s' reports='orlo'/>\"", 1},
        {Ask("99s"), 0},
        {Ask("1s", "wifi"), 0},
        {"sim wan ISP 192.0.2.2", 0},
    };
    Configure({"sim key NTP_CLIENT 2"});
    for (auto const& [line, reports] : cases) {
        Configure({Ask("5s"), line});
        EXPECT_EQ(ReportsWithin(5001ms), reports) << line;
    }
}

TEST_F(Report, OneThatIsBeingUploadedSurvivesItsCancellingAndTheUnloading)
{
    cloud_.Serve("/report/orlo.json", {.status = 0, .hangs = true});
    Configure({"sim key NTP_CLIENT 2", Ask("0s")});
    Clock().Advance(1ms);
    ASSERT_TRUE(Eventually([this] { return Uploads() == 1; }));

    Configure({"sim wan ISP 192.0.2.2", Ask("0s")});
    Clock().Advance(1ms);
    ASSERT_TRUE(Elapse(30s - 1ms));
    EXPECT_TRUE(Eventually([this] { return Uploads() == 2; }));
}
