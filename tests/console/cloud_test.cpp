#include "console/cloud.h"
#include "host/thread/wait.h"
#include "support/eventually.h"
#include "support/failing_allocation.h"
#include "support/http_server.h"
#include "support/manual_clock.h"
#include "support/printing.h"
#include "support/temporary_root.h"

#include <gmock/gmock.h>

#include <future>

using namespace testing;

namespace {

constexpr ReturnT DONE_{0x008D00C8};
constexpr ReturnT FAILED_{0x808D0028};
constexpr ReturnT REFUSED_{0x808D0190};
constexpr auto JSON_ = Cloud::DumpReportType::JSON;

std::string BodyOf(Cloud::Reply const& reply)
{
    String text;
    return reply.body == nullptr                 ? "none"
           : reply.body->ReadAll(text, SIZE_MAX) ? Text(text)
                                                 : "broken";
}

struct CloudCalls : Test {
    TemporaryRoot root;
    HttpServer server;
    Cloud::Reply reply;
};

} // namespace

TEST(CloudUrl, IsEncryptedOrStaysOnThisMachine)
{
    for (char const* const url : {"https://cloud.example/v1/", "file:///srv/cloud",
                                  "http://127.0.0.1:8080", "http://localhost", "http://[::1]/x"}) {
        EXPECT_TRUE(Cloud::IsUsable(url)) << url;
    }
    for (char const* const url :
         {"", "cloud.example", "ftp://127.0.0.1", "http://cloud.example", "https://cloud.example?a",
          "http://127.0.0.1.example", "http://127.0.0.1@cloud.example", "file://other/srv"}) {
        EXPECT_FALSE(Cloud::IsUsable(url)) << url;
    }
}

TEST_F(CloudCalls, TellTheStatusTheSizeAndTheBody)
{
    std::string const large(3000000, 'x');
    // A body shorter than announced, 3 bytes of 4, still gives DONE_ and size 4, and only reading
    // it fails. An unannounced length leaves the size empty, not 0, and status 0 yields no body at
    // all.
    struct {
        HttpServer::Reply served;
        ReturnT result;
        std::optional<uint64_t> size;
        std::string body;
    } const cases[] = {
        {{.body = large}, DONE_, large.size(), large},
        {{.body = ""}, DONE_, 0, ""},
        {{.body = "abc", .unannounced = true}, DONE_, {}, "abc"},
        {{.body = "abc", .announced = 4}, DONE_, 4, "broken"},
        {{.status = 404, .body = "<no/>"}, REFUSED_, 5, "<no/>"},
        {{.status = 302, .location = "file:///etc/passwd"}, REFUSED_, 0, ""},
        {{.status = 503, .body = "busy"}, Cloud::SERVER_ERROR, 4, "busy"},
        {{.status = 0}, FAILED_, {}, "none"},
    };
    Cloud const cloud(server.Url() + "/v1/");
    for (auto const& [served, result, size, body] : cases) {
        SCOPED_TRACE(body.substr(0, 10));
        // Call takes the path unescaped: the space arrives as %20 and the question mark as %3F, so
        // it does not start a query.
        server.Serve("/v1/a%20b%3F/c.bin", served);

        EXPECT_EQ(cloud.Call("a b?/c.bin", 30s, reply), result);
        // One reply serves all cases, so a call must overwrite whatever the case before left in
        // it.
        EXPECT_EQ(reply.number, static_cast<uint32_t>(served.status));
        EXPECT_EQ(reply.size, size);
        EXPECT_TRUE(BodyOf(reply) == body);
    }
}

TEST_F(CloudCalls, FindNoConnectionWithoutACloudAServerOrTheInternet)
{
    // The temporary server is gone at the end of this statement, leaving an address where nothing
    // listens.
    std::string const gone = HttpServer().Url();
    EXPECT_EQ(Cloud(gone).Call("file", 30s, reply), Cloud::NO_CONNECTION);
    EXPECT_EQ(Cloud("").Call("file", 30s, reply), Cloud::NO_CONNECTION);

    Cloud cloud(server.Url());
    cloud.SetOnline(false);
    EXPECT_EQ(cloud.DumpReport("orlo", JSON_, "{}"), Cloud::NO_CONNECTION);
    EXPECT_THAT(server.Requests(), IsEmpty());
}

TEST_F(CloudCalls, GiveTheSizeBeforeTheBodyAndTimeOutByTheHostsClock)
{
    ManualClock clock;
    Cloud const cloud(server.Url());
    server.Serve("/huge", {.announced = 1ULL << 40, .hangs = true});
    server.Serve("/silent", {.status = 0, .hangs = true});

    ASSERT_EQ(cloud.Call("huge", 30s, reply), DONE_);
    EXPECT_EQ(reply.size, 1ULL << 40);
    auto body = std::async(std::launch::async, [this] { return BodyOf(reply); });
    // If the clock moved before the reader slept, its 30 seconds could start afterwards and get()
    // would wait for ever.
    EXPECT_TRUE(clock.WaitForSleeper(30s));
    clock.Advance(30s);
    EXPECT_EQ(body.get(), "broken");

    auto call = std::async(std::launch::async, [&] { return cloud.Call("silent", 30s, reply); });
    EXPECT_TRUE(Eventually([this] { return server.Requests().size() == 2; }));
    clock.Advance(30s);
    EXPECT_EQ(call.get(), FAILED_);
}

TEST_F(CloudCalls, EndWhenTheirThreadIsAskedToStop)
{
    Cloud const cloud(server.Url());
    server.Serve("/silent", {.status = 0, .hangs = true});
    Interruption interruption;

    auto call = std::async(std::launch::async, [&] {
        // The scope belongs in the calling thread, the one to be stopped; without a time limit the
        // interruption is the only way out.
        Interruption::Scope const scope(interruption);
        return cloud.Call("silent", Time::NEVER, reply);
    });
    EXPECT_TRUE(Eventually([this] { return !server.Requests().empty(); }));
    interruption.Raise();
    EXPECT_EQ(call.get(), FAILED_);
}

TEST_F(CloudCalls, UploadAReportAndNoticeItsRefusal)
{
    Cloud const cloud(server.Url());
    std::string const text(2000000, 'x');

    EXPECT_EQ(cloud.DumpReport("orlo", JSON_, text), DONE_);
    auto const request = server.Requests().at(0);
    EXPECT_EQ(request.method + " " + request.path, "PUT /report/orlo.json");
    EXPECT_TRUE(request.body == text);

    server.Serve("/report/orlo.json", {.status = 403});
    EXPECT_EQ(cloud.DumpReport("orlo", JSON_, "{}"), REFUSED_);
}

TEST_F(CloudCalls, WorkOnADirectoryAndStayWithinIt)
{
    root.Write("/the cloud/list.json", "[]");
    Cloud const cloud("file://" + root.Path("/the%20cloud"));

    EXPECT_EQ(cloud.Call("list.json", 30s, reply), DONE_);
    EXPECT_EQ(reply.size, 2U);
    EXPECT_EQ(BodyOf(reply), "[]");

    EXPECT_EQ(cloud.Call("missing", 30s, reply), REFUSED_);
    EXPECT_EQ(reply.number, 404U);
    EXPECT_EQ(cloud.Call("../var/log/messages", 30s, reply), FAILED_);

    EXPECT_EQ(cloud.DumpReport("orlo", JSON_, "{}"), DONE_);
    // The test has not made the directory `report`; the upload does.
    EXPECT_EQ(root.Read("/the cloud/report/orlo.json"), "{}");
}

TEST_F(CloudCalls, NeverPassOffAPartAsTheWholeWhenMemoryRunsOut)
{
    Cloud const cloud(server.Url());
    std::string const served(100000, 'x');
    server.Serve("/file", {.body = served});

    bool happened = true;
    // Fails the first allocation, then the second, and so on, until a round gets through without a
    // failure and must deliver the whole file.
    for (size_t nth = 1; happened; ++nth) {
        String text;
        FailingAllocation const failure(nth);
        bool const read =
            !cloud.Call("file", 30s, reply).Failed() && reply.body->ReadAll(text, SIZE_MAX);
        happened = failure.Happened();
        // `failure` is in force until the round ends, and the check below may allocate too.
        FailingAllocation::Exempt const exempt;
        EXPECT_TRUE(read ? text == served : happened) << nth;
    }
}
