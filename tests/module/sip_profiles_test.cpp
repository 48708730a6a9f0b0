#include "sip/sip.h"
#include "support/http_server.h"
#include "support/module_test.h"

#include <sys/resource.h>

using std::string;
using testing::HasSubstr;
using testing::Not;

class SipProfiles : protected HttpServer, public ModuleTest {
protected:
    SipProfiles() : ModuleTest({.cloud = Url()}) {}

    void Publish(Reply const& reply) { Serve("/download/orlo/sip/profiles.json", reply); }
    string List() { return Compact(Run("show orlo sip-profiles")); }
};

TEST_F(SipProfiles, TheListIsFilteredByRegion)
{
    Publish({.body = R"([
        {"name": "any", "port": 5060, "tls": false, "codec": ["g722", 1, true], "x": null},
        {"name": "elsewhere", "regions": ["EU", 1]},
        {"name": "here", "regions": ["EU", "EA"], "backup": {"regions": ["EU"]}},
        {"name": "unnamed", "regions": [1]}])"});

    EXPECT_EQ(List(), "<profile><name>any</name><port>5060</port><tls>false</tls>"
                      "<codec>g722</codec></profile>"
                      "<profile><name>here</name><regions>EU</regions><regions>EA</regions>"
                      "</profile><profile><name>unnamed</name></profile>");
}

TEST_F(SipProfiles, AGoodListIsKeptForTenMinutes)
{
    Publish({.body = R"([{"name": "old"}])"});
    EXPECT_THAT(List(), HasSubstr("old"));
    Publish({.body = R"([{"name": "new"}])"});

    Advance(600000ms);
    EXPECT_THAT(List(), HasSubstr("old"));
    Advance(1ms);
    EXPECT_EQ(Requests().size(), 1U);
    EXPECT_THAT(List(), HasSubstr("new"));
}

TEST_F(SipProfiles, AFailureIsShownAndKeptForFiveSeconds)
{
    string const invalid = "invalid server response [0x89E50154]";
    std::pair<Reply, string> const cases[] = {
        {{.status = 403, .body = "<why>no licence</why>"}, "<error><why>no licence</why></error>"},
        {{.status = 404, .body = "not XML"}, "refused with status 404"},
        {{.status = 500, .body = "<profile>of a proxy</profile>"}, "server error 500"},
        {{.body = ""}, invalid},
        {{.body = R"([{"name": "cut"}, )"}, invalid},
        {{.body = R"([{"name": "cut"}])", .announced = 100}, invalid},
        {{.body = string(100000, '[') + string(100000, ']')}, invalid},
    };
    size_t fetches = 0;
    for (auto const& [reply, shown] : cases) {
        Publish(reply);
        string const answer = List();
        EXPECT_THAT(answer, HasSubstr(shown));
        EXPECT_THAT(answer, testing::StartsWith("warning: "));
        EXPECT_THAT(answer, Not(HasSubstr("<profile>")));

        Advance(5000ms);
        EXPECT_EQ(List(), answer);
        EXPECT_EQ(Requests().size(), ++fetches);
        Advance(1ms);
    }
}

TEST_F(SipProfiles, AFetchThatHangsHoldsUpNeitherCommandsNorUnloading)
{
    Publish({.body = "[", .announced = 100, .hangs = true});
    Xml::Document document;
    Xml::Node const node = document.Root().AppendElement("response");
    EXPECT_EQ(Orlo::Sip::Gptr()->ListProfiles(node), Orlo::Sip::STILL_FETCHING);
    ASSERT_TRUE(Eventually([this] { return !Requests().empty(); }));

    Configure({"orlo sip 1"});
    EXPECT_EQ(Orlo::Sip::Gptr()->ListProfiles(node), Orlo::Sip::STILL_FETCHING);
    Stop(); // the clock stands, so no time-out helps
    EXPECT_EQ(Orlo::Sip::Gptr(), nullptr);
    EXPECT_EQ(Requests().size(), 1U);
}

TEST_F(SipProfiles, AFetcherThatCannotStartFailsTheListing)
{
    Publish({.body = R"([{"name": "late"}])"});
    rlimit files{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &files), 0);
    rlimit const none = {.rlim_cur = 0, .rlim_max = files.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0); // the thread needs a descriptor to be stopped
    string const answer = List();
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &files), 0);

    EXPECT_THAT(answer, HasSubstr("[0xCFFD130B]"));
    EXPECT_TRUE(Requests().empty());
    EXPECT_THAT(List(), HasSubstr("late"));
}

TEST_F(SipProfiles, TheDefaultProfileNeedsNoCloud)
{
    EXPECT_EQ(Compact(Run("show orlo sip-profiles default")),
              "<profile><provider>CUSTOM</provider><name>CUSTOM</name><registration-uri />"
              "<reg-timeout>180</reg-timeout><proxy /><domain /><transport>udp</transport>"
              "<tls-security-mode>SIP-TLS</tls-security-mode><dtmf-mode>rfc2833</dtmf-mode>"
              "<lock-codec>yes</lock-codec><disable-stun>yes</disable-stun>"
              "<sdp-nat-rewrite>no</sdp-nat-rewrite><keepalive>30</keepalive><codec>g711u</codec>"
              "<codec>g711a</codec><digit-map /><substitute /></profile>");
    EXPECT_TRUE(Requests().empty());
}
