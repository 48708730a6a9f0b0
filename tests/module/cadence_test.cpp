/*
 * Checks the ring cadences of the phones: their defaults, how commands change and reset them,
 * which values are refused, and how they are saved and shown. A cadence is six numbers, three
 * pairs of active and passive time. Commands go in through Run() or Configure(), and the result is
 * read back from the daemon's configuration, the running configuration and the show output.
 * Applies() tells whether a change reached the daemon.
 */
#include "module/scripted_test.h"

using testing::ElementsAre;
using testing::HasSubstr;

class Cadences : public ScriptedTest {};

TEST_F(Cadences, DefaultsAreSavedAndWrittenWithTheirEmptyPeriods)
{
    int const defaults[6][6] = {
        {400, 500, 400, 2000, 0, 0},   {1000, 4000, 0, 0, 0, 0},          {400, 500, 0, 0, 0, 0},
        {400, 2000, 1200, 1200, 0, 0}, {400, 500, 400, 2000, 2000, 2000}, {4000, 2000, 0, 0, 0, 0}};
    std::ostringstream file;
    std::ostringstream saved;
    for (int id = 0; id < 6; ++id) {
        saved << "\norlo phone cadence " << id;
        for (int at = 0; at < 6; ++at) {
            saved << ' ' << defaults[id][at];
            // Two neighbouring numbers make one period: at 4 and 5 give periods[2], first active,
            // then passive. Periods of 0 are written too.
            file << "phone.cadences[" << id << "].periods[" << at / 2 << "]."
                 << (at % 2 == 0 ? "active=" : "passive=") << defaults[id][at] << '\n';
        }
    }
    EXPECT_THAT(
        DaemonConfig(),
        testing::EndsWith(file.str() + "phone.paging.cadence=0\nphone.intercom_cadence=0\n"));
    EXPECT_THAT(
        Run("show running-config"),
        HasSubstr(saved.str() + "\norlo phone intercom-cadence 0\norlo phone paging-cadence 0\n"));
}

TEST_F(Cadences, OnlyARealChangeIsReportedAndApplied)
{
    // The rows run in order on one configuration. The reset of all cadences, for instance, is
    // checked on cadence 2, which the first row changed.
    struct {
        char const* line;
        std::string answer;
        char const* key;
    } const cases[] = {
        {"orlo phone cadence 2 200 5000 0 0 300 600",
         "set phone cadence 2 to 200/5000, 0/0, 300/600 (active/passive periods)",
         "phone.cadences[2].periods[2].passive=600\n"},
        {"orlo phone cadence 5 0 0 0 0 0 0",
         "set phone cadence 5 to 0/0, 0/0, 0/0 (active/passive periods)",
         "phone.cadences[5].periods[0].active=0\n"},
        {"no orlo phone cadence 5",
         "reset phone cadence 5 to 4000/2000, 0/0, 0/0 (active/passive periods)",
         "phone.cadences[5].periods[0].active=4000\n"},
        {"no orlo phone cadence", "reset all phone cadences",
         "phone.cadences[2].periods[2].passive=0\n"},
        {"orlo phone paging-cadence 3", "set paging cadence to 3", "phone.paging.cadence=3\n"},
        {"orlo phone intercom-cadence 5", "set intercom cadence to 5",
         "phone.intercom_cadence=5\n"},
        {"no orlo phone paging-cadence", "reset paging cadence to 0",
         "phone.paging.cadence=0\nphone.intercom_cadence=5\n"},
        {"no orlo phone intercom-cadence", "reset intercom cadence to 0",
         "phone.intercom_cadence=0\n"},
    };
    for (auto const& [line, answer, key] : cases) {
        EXPECT_EQ(Run(line), "Orlo::Phone: " + answer + "\n");
        EXPECT_TRUE(Applies()) << line;
        EXPECT_THAT(DaemonConfig(), HasSubstr(key));
        // The same line again must neither answer nor apply anything, since the value is already
        // set.
        EXPECT_EQ(Run(line), "");
        EXPECT_FALSE(Applies()) << line;
    }
}

TEST_F(Cadences, OneBadPeriodLeavesTheWholeCadence)
{
    // In the first row five good periods precede the bad one, and none of them may be kept. In the
    // second, 5001 is reported although 1 is out of range as well, because the first bad value
    // decides. 0 is accepted as an empty period.
    ExpectRefused({
        {"orlo phone cadence 1 300 300 300 300 300 199",
         "cadence period should be in a range [200..5000], received: 199 [0x89EA00CC]"},
        {"orlo phone cadence 1 300 5001 1 0 0 0", "received: 5001 [0x89EA00CC]"},
        {"orlo phone cadence 1 300 -1 0 0 0 0",
         "cadence period should be numeric, received: \"-1\" [0x89EA00CB]"},
        {"orlo phone cadence 6 0 0 0 0 0 0", "is not one of: 0, 1, 2, 3, 4, 5"},
        {"orlo phone paging-cadence 6", "is not one of: 0, 1, 2, 3, 4, 5"},
    });
}

TEST_F(Cadences, SurviveTheHostAndAreShown)
{
    // Six different numbers reveal any swap of places; "save" has to come last, before the
    // restart.
    Configure({"orlo phone", "cadence 4 201 202 203 204 205 206", "paging-cadence 1",
               "intercom-cadence 2", "save"});
    Restart();

    std::string const fourth =
        "<cadence><id>4</id><active1>201</active1><passive1>202</passive1><active2>203</active2>"
        "<passive2>204</passive2><active3>205</active3><passive3>206</passive3></cadence>";
    EXPECT_EQ(Compact(Run("show orlo cadences 4")), fourth);
    std::string const all = Compact(Run("show orlo cadences"));
    EXPECT_THAT(all, testing::StartsWith("<cadences><cadence><id>0</id>"));
    EXPECT_THAT(all, HasSubstr(fourth + "<cadence><id>5</id>"));

    // The hyphen in the search text picks the two selections and leaves out the "cadence 4" line
    // itself.
    EXPECT_THAT(LinesWith(Run("show running-config"), "-cadence"),
                ElementsAre("orlo phone intercom-cadence 2", "orlo phone paging-cadence 1"));
    EXPECT_THAT(LinesWith(Run("show running-config @defaults=only"), "-cadence"),
                ElementsAre("orlo phone intercom-cadence 0", "orlo phone paging-cadence 0"));
}
