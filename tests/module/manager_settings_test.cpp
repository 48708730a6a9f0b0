#include "manager/manager.h"
#include "module/scripted_test.h"
#include "product.h"

#include <filesystem>

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::IsSupersetOf;
using testing::Not;

namespace {

class ManagerSettings : public ScriptedTest {
protected:
    Lines Saved(std::string const& option = "")
    {
        Lines lines = LinesOf(Run("show running-config " + option));
        std::erase_if(lines, [this](std::string const& line) {
            return std::ranges::find(alwaysSaved_, line) != alwaysSaved_.end();
        });
        return lines;
    }
    Lines File() const { return LinesOf(DaemonConfig()); }

private:
    Lines const alwaysSaved_ = LinesOf(Run("show running-config")); // ports and cadences
};

std::string Said(std::string const& text)
{
    return "Orlo::Manager: " + text + "\n";
}

TEST_F(ManagerSettings, EachIsAppliedOnceSavedAsTypedAndUndoneByItsOpposite)
{
    struct {
        std::string set, said, key, undo, undone;
    } const cases[] = {
        {"orlo dect base handset-poll-interval 0", "set DECT handset poll interval to 0",
         "app.poll_interval=0", "no orlo dect base handset-poll-interval",
         "reset DECT handset poll interval to default value: 60000"},
        {"orlo dect base early-encryption", "set DECT early encryption \"enabled\"",
         "dect.early_encryption=1", "no orlo dect base early-encryption",
         "set DECT early encryption \"disabled\""},
        {"orlo dect base repeater", "set DECT repeater support \"enabled\"", "dect.repeater=1",
         "no orlo dect base repeater", "set DECT repeater support \"disabled\""},
        {"orlo phone offhook-timer 100", "set offhook timer", "phone.offhook_timer=100",
         "no orlo phone offhook-timer", "reset offhook timer"},
        {"orlo phone dial-digit-timer 10000", "set dial digit timer",
         "phone.dial_digit_timer=10000", "no orlo phone dial-digit-timer",
         "reset dial digit timer"},
        {"orlo postdial key R*9", "set postdial key", "app.postdial.key=R*9",
         "no orlo postdial key", "reset postdial key"},
        {"orlo postdial pre-timer 250", "set postdial pre timer", "app.postdial.pre_timer=250",
         "no orlo postdial pre-timer", "reset postdial pre timer"},
        {"orlo postdial mid-timer 1000000", "set postdial mid timer",
         "app.postdial.mid_timer=1000000", "no orlo postdial mid-timer",
         "reset postdial mid timer"},
        {"orlo postdial post-timer 251", "set postdial post timer", "app.postdial.post_timer=251",
         "no orlo postdial post-timer", "reset postdial post timer"},
        {"orlo parallel disable", "disabled parallel calls", "phone.parallel.enabled=0",
         "no orlo parallel disable", "enabled parallel calls"},
        {"orlo phonebook length 5000", "set DECT phonebook length to 5000", "db.pb_max=5000",
         "no orlo phonebook length", "reset DECT phonebook length to default (500)"},
        {"orlo phonebook match-length 0", "set a DECT phonebook match length to 0", "db.pb_match=0",
         "no orlo phonebook match-length", "reset a DECT phonebook match length to 7"},
        {"orlo phonebook handset-edit", "enabled a DECT handset to edit a phonebook",
         "dect.pb_editable=1", "no orlo phonebook handset-edit",
         "disabled a DECT handset to edit a phonebook"},
        {"orlo phonebook last-name-first", "show last name first in a DECT phonebook",
         "db.pb_surname_first=1", "no orlo phonebook last-name-first",
         "show name first in a DECT phonebook"},
    };
    Lines const saved = Saved();
    Lines const file = File();

    for (auto const& [set, said, key, undo, undone] : cases) {
        SCOPED_TRACE(set);
        for (bool const changes : {true, false}) {
            EXPECT_EQ(Run(set), Said(said));
            EXPECT_EQ(Applies(), changes);
        }
        EXPECT_THAT(File(), Contains(key));
        EXPECT_THAT(Saved(), Contains(set));

        for (bool const changes : {true, false}) {
            EXPECT_EQ(Run(undo), Said(undone));
            EXPECT_EQ(Applies(), changes);
        }
        EXPECT_EQ(File(), file);
        EXPECT_EQ(Saved(), saved);
    }
}

TEST_F(ManagerSettings, ARefusedValueChangesNothing)
{
    std::string const postdial = " not match, timeout should be integer in range [250..1000000]";
    std::pair<std::string, std::string> const cases[] = {
        {"dect base pin 123", "pin value should be 4 valid [0x89E4012C]"},
        {"dect base pin 12345", "pin value should be 4 valid [0x89E4012C]"},
        {"dect base pin 12a4", "pin value should be 4 valid [0x89E4012C]"},
        {"dect base pin -123", "pin value should be 4 valid [0x89E4012C]"},
        {"dect base handset-poll-interval 4294967296",
         "DECT handset poll interval value should be an integer [0x89E402BC]"},
        {"phone offhook-timer 1s", "offhook timer value should be an integer [0x89E4012E]"},
        {"phone offhook-timer 99",
         "offhook timer value should be in range [100..10000] [0x89E4012F]"},
        {"phone dial-digit-timer -1", "dial digit timer value should be an integer [0x89E40130]"},
        {"phone dial-digit-timer 10001",
         "dial digit timer value should be in range [100..10000] [0x89E40131]"},
        {"postdial key 1234",
         "postdial key is too long, maximum length is 3 characters [0x89E404B0]"},
        {"postdial key 1A",
         R"(wrong postdial key "1A", allowed characters are "0123456789R*#" [0x89E404B1])"},
        {"postdial pre-timer 249", "\"249\"" + postdial + " [0x89E404B2]"},
        {"postdial mid-timer 1000001", "\"1000001\"" + postdial + " [0x89E404B3]"},
        {"postdial post-timer x", "\"x\"" + postdial + " [0x89E404B4]"},
        {"parallel toggle \"\"", "sequence to toggle a call is empty [0x89E40384]"},
        {"parallel toggle R123", "\"R123\" sequence to toggle a call is too long [0x89E40386]"},
        {"parallel accept 0R", "\"0R\" sequence to accept a call should start with one of the "
                               "following characters: \"R*#\" [0x89E40388]"},
        {"parallel reject RA", "wrong \"RA\" sequence to reject a call, \"R*#0123456789\" "
                               "characters are allowed only [0x89E40387]"},
        {"phonebook length 1", "\"1\" length should be an integer in range [2..5000] [0x89E4044C]"},
        {"phonebook match-length 21",
         "\"21\" match length should be in range [0..20] [0x89E4044D]"},
    };
    Lines const saved = Saved();

    for (auto const& [line, warning] : cases) {
        EXPECT_EQ(Run("orlo " + line), "warning: " + Said(warning));
    }
    EXPECT_EQ(Saved(), saved);
    EXPECT_FALSE(Applies());
}

TEST_F(ManagerSettings, WhatLeavesTheFileAsItIsRestartsNothing)
{
    Configure({"orlo postdial key ***", "orlo postdial pre-timer 4000"});
    Advance(APPLY_DELAY);

    Configure({"no orlo postdial key", "no orlo postdial pre-timer", "orlo phonebook length 500",
               "orlo dect base handset-poll-interval 60000"});
    EXPECT_EQ(Run("orlo dect base serial 0A"), Said("set DECT serial"));
    EXPECT_THAT(Saved(), ElementsAre("orlo dect base serial 0A", "orlo phonebook length 500"));
    EXPECT_EQ(Run("no orlo dect base serial"), Said("reset DECT serial"));
    EXPECT_THAT(Saved(), ElementsAre("orlo phonebook length 500"));
    EXPECT_FALSE(Applies());
}

TEST_F(ManagerSettings, EachParallelActionHasItsOwnKeyAndCanBeDisabled)
{
    struct {
        std::string name, key, description;
    } const cases[] = {
        {"toggle", "toggle", "toggle a call"},
        {"hold-resume", "hold_resume", "hold or resume a call"},
        {"accept", "accept", "accept a call"},
        {"reject", "reject", "reject a call"},
        {"release-passive", "release_pas", "release a passive call"},
        {"release-active", "release_act", "release an active call"},
        {"transfer", "transfer", "transfer a call"},
        {"intercept", "intercept", "intercept a call"},
        {"call-internal", "outg_int", "start an internal call"},
        {"call-external", "outg_ext", "start an external call"},
        {"replace", "replace", "replace a call"},
    };
    Lines saved;

    for (auto const& [name, key, description] : cases) {
        SCOPED_TRACE(name);
        for (bool const changes : {true, false}) {
            EXPECT_EQ(Run("no orlo parallel " + name),
                      Said("disabled an action to " + description));
            EXPECT_EQ(Applies(), changes);
        }
        EXPECT_THAT(File(), Contains("phone.parallel." + key + "="));
        EXPECT_THAT(Saved(), Contains("no orlo parallel " + name));

        saved.push_back("orlo parallel " + name + " *R7");
        for (bool const changes : {true, false}) {
            EXPECT_EQ(Run(saved.back()), Said("\"*R7\" sequence set to " + description));
            EXPECT_EQ(Applies(), changes);
        }
        EXPECT_THAT(File(), Contains("phone.parallel." + key + "=*R7"));
    }
    EXPECT_EQ(Saved(), saved);
}

TEST_F(ManagerSettings, WhatIsSwitchedOffStaysOffAtTheNextStart)
{
    EXPECT_EQ(Run("no orlo dect base encryption"), Said("set DECT encryption \"disabled\""));
    Configure({"no orlo parallel reject", "save"});

    Restart();
    ASSERT_TRUE(Applies());
    EXPECT_THAT(File(), IsSupersetOf({"dect.encryption=0", "phone.parallel.reject="}));

    Configure({"orlo dect base encryption"});
    ASSERT_TRUE(Applies());
    EXPECT_THAT(File(), Contains("dect.encryption=1"));
    EXPECT_THAT(Saved(), ElementsAre("orlo dect base encryption", "no orlo parallel reject"));
}

TEST_F(ManagerSettings, DefaultsAreShownOnRequest)
{
    Configure({"orlo dect base pin 0042", "orlo dect base handset-poll-interval 5",
               "orlo dect base repeater", "orlo parallel toggle R1", "orlo dect handset A",
               "deny-pickup"});

    EXPECT_THAT(
        Saved("@defaults=yes"),
        IsSupersetOf({"orlo dect handset A deny-pickup", "no orlo dect handset A deny-interception",
                      "orlo dect base pin 0042", "orlo dect base handset-poll-interval 60000",
                      "orlo dect base encryption", "orlo dect base repeater",
                      "no orlo parallel disable", "orlo parallel toggle R1",
                      "orlo parallel release-active R1"}));
    Lines const defaults = Saved("@defaults=only");
    EXPECT_THAT(defaults, Contains(std::string("orlo dect base pin ") + Product::DEFAULT_BASE_PIN));
    EXPECT_THAT(defaults,
                IsSupersetOf({"no orlo dect handset A deny-pickup", "orlo parallel toggle R"}));
    EXPECT_THAT(defaults, Not(Contains("orlo dect base repeater")));
}

TEST_F(ManagerSettings, OtherModulesSetTheLocaleAndResetEarlyEncryption)
{
    Orlo::Manager& manager = *Orlo::Manager::Gptr();
    Lines const file = File();

    EXPECT_EQ(manager.SetPhonebookLocale("de_DE.UTF-8"), ReturnT(0x89E4044E));
    for (bool const changes : {true, false}) {
        EXPECT_EQ(manager.SetPhonebookLocale("RU_ru.utf-8"), ReturnT(0x09E40C1C));
        EXPECT_EQ(Applies(), changes);
    }
    EXPECT_THAT(File(), Contains("db.locale=ru_RU.UTF-8"));
    String locale;
    bool set = false;
    EXPECT_FALSE(manager.GetPhonebookLocale(locale, set, Orlo::Manager::GetT::STORED).Failed());
    EXPECT_TRUE(set);
    EXPECT_EQ(locale, "ru_RU.UTF-8");
    EXPECT_EQ(manager.RstPhonebookLocale(), ReturnT(0x09E40C1D));
    EXPECT_TRUE(Applies());

    Configure({"orlo dect base early-encryption"});
    ASSERT_TRUE(Applies());
    for (bool const changes : {true, false}) {
        EXPECT_EQ(manager.RstEarlyEncryption(), ReturnT(0x09E40CE5));
        EXPECT_EQ(Applies(), changes);
    }
    EXPECT_EQ(File(), file);
}

TEST_F(ManagerSettings, ThePinReachesARunningDaemonAndItsFileWithoutARestart)
{
    std::string const initial = Product::DEFAULT_BASE_PIN;
    StartDaemon();

    EXPECT_EQ(Run("orlo dect base pin 0042"), Said("set base pin"));
    EXPECT_EQ(Run("orlo dect base pin 0042"), Said("set base pin"));
    EXPECT_THAT(daemon_.TakeCommands(), ElementsAre("set_pin 0042"));
    EXPECT_THAT(File(), Contains("dect.pincode=0042"));

    EXPECT_EQ(Run("no orlo dect base pin"), Said("reset base pin"));
    EXPECT_EQ(Run("no orlo dect base pin"), Said("reset base pin"));
    EXPECT_THAT(daemon_.TakeCommands(), ElementsAre("set_pin " + initial));
    EXPECT_THAT(File(), Contains("dect.pincode=" + initial));
    EXPECT_FALSE(Applies());
}

TEST_F(ManagerSettings, APinChangedWhileTheDaemonStartsReachesItOnceItIsReady)
{
    LaunchDaemon();
    Configure({"orlo dect base pin 1111", "orlo dect base pin 2222"});
    EXPECT_THAT(daemon_.TakeCommands(), IsEmpty());

    ReportStarted();
    EXPECT_THAT(daemon_.TakeCommands(), ElementsAre("set_files_path", "set_pin 2222"));
}

TEST_F(ManagerSettings, APinThatFailsOneWayIsReportedAndStillGoesTheOther)
{
    StartDaemon();

    daemon_.StopListening();
    EXPECT_THAT(Run("orlo dect base pin 1111"), HasSubstr("[0x89E40135]"));
    EXPECT_THAT(File(), Contains("dect.pincode=1111"));
    daemon_.ResumeListening();

    std::filesystem::remove(Root().Path("/var/run/orlo.conf"));
    std::filesystem::create_directory(Root().Path("/var/run/orlo.conf"));
    EXPECT_THAT(Run("orlo dect base pin 2222"), HasSubstr("[0xCFFE0AF2]"));
    EXPECT_THAT(daemon_.TakeCommands(), ElementsAre("set_pin 2222"));
}

TEST_F(ManagerSettings, ThePinIsShownOnlyToThoseWhoMayChangeIt)
{
    Configure({"orlo dect base pin 0042"});
    EXPECT_THAT(Saved(), ElementsAre("orlo dect base pin 0042"));
    EXPECT_THAT(Saved("@security=public"), ElementsAre("orlo dect base pin ********"));

    Configure({"sim user readonly"});
    EXPECT_THAT(Saved(), ElementsAre("orlo dect base pin ********"));
    EXPECT_THAT(Saved("@defaults=only"), Contains("orlo dect base pin ********"));
}

} // namespace
