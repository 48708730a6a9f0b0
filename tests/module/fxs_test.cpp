/*
 * Checks the settings of FXS adapters, paging, and the separate run that starts an adapter's
 * firmware. FxsSettings types command lines and follows their values into the daemon's
 * configuration file, the saved configuration and the status documents. FxsCountry repeats one
 * check for several regions, and FxsBoot plugs in adapters that wait in their bootloader.
 * Applies() tells whether the commands before it led to an apply, and afterwards the daemon's file
 * shows the new values; a command that changes nothing must give false.
 */
#include "host/process/process.h"
#include "module/scripted_test.h"
#include "product.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::IsSupersetOf;
using testing::Not;

class FxsSettings : public ScriptedTest {
protected:
    // The option is handed on to the show command, where "@defaults=yes" or "@defaults=only"
    // changes which lines are listed.
    Lines Saved(std::string const& option = "")
    {
        return LinesWith(Run("show running-config " + option), "orlo fxs");
    }
};

TEST_F(FxsSettings, DefaultsAreWrittenInOrderWithoutAnAdapter)
{
    // Nine general lines come first, then twelve for each of the two ports, 33 in total. The
    // comparison covers their order as well.
    Lines expected = {
        "fxs.init_timer=15000",     "fxs.led_on_call_timer=1000", "fxs.unmute_timer=200",
        "fxs.echo_canc_mute_th=20", "fxs.echo_canc_unmute_th=15", "fxs.echo_canc_mode=1",
        "fxs.enable_pulse_dial=1",  "fxs.force_lbcal=0",          "fxs.country=RU"};
    for (int const index : {0, 1}) {
        // The daemon counts ports from 0 and the commands from 1, so "orlo fxs port 1" is
        // ports[0]. The default name and intercom number use the command's number.
        std::string const id = std::to_string(index + 1);
        for (std::string const& line :
             Lines{"enabled=1", "name=phone " + id, "int_number=" + id, "interceptable=1",
                   "pickupable=1", "hash_ends_dial=1", "cid_2_enabled=1", "avoid_20_cid_2=1",
                   "volume_rx=-4", "volume_tx=-4", "echo_canc_enabled=1", "impedance=600_0_0"}) {
            expected.push_back("fxs.ports[" + std::to_string(index) + "]." + line);
        }
    }
    EXPECT_EQ(LinesWith(DaemonConfig(), "fxs."), expected);
    // The ports and their names are saved even when untouched, while other defaults, such as the
    // intercom number, are left out.
    EXPECT_THAT(Saved(), ElementsAre("orlo fxs port 1", "orlo fxs port 1 name \"phone 1\"",
                                     "orlo fxs port 2", "orlo fxs port 2 name \"phone 2\""));
}

TEST_F(FxsSettings, EverySettingReachesTheFileSurvivesTheHostAndCanBeUndone)
{
    // In the order in which they are saved.
    struct {
        std::string line;
        // The key lacks its "fxs." prefix, which the check adds. A row that sets two keys has to
        // spell out the prefix of the second itself.
        std::string key;
        // What follows "no orlo fxs " to undo the line. It is left empty where adding or dropping
        // a leading "no " is enough.
        std::string undo;
    } const cases[] = {
        {"orlo fxs port 2 name \"Front desk\"", "ports[1].name=Front desk", "port 2 name"},
        {"orlo fxs port 2 int-number 22", "ports[1].int_number=22", "port 2 int-number"},
        {"no orlo fxs port 2 interceptable", "ports[1].interceptable=0"},
        {"no orlo fxs port 2 pickupable", "ports[1].pickupable=0"},
        {"orlo fxs port 2 disable-hash-ends-dial", "ports[1].hash_ends_dial=0"},
        {"no orlo fxs port 2 cid-2-enabled", "ports[1].cid_2_enabled=0"},
        {"no orlo fxs port 2 avoid-20-cid-2", "ports[1].avoid_20_cid_2=0"},
        {"orlo fxs port 2 volume-rx -30", "ports[1].volume_rx=-30", "port 2 volume-rx"},
        {"orlo fxs port 2 volume-tx 6", "ports[1].volume_tx=6", "port 2 volume-tx"},
        {"orlo fxs port 2 impedance 900_INF_2160", "ports[1].impedance=900_INF_2160",
         "port 2 impedance"},
        {"orlo fxs port 2 disable", "ports[1].enabled=0"},
        {"orlo fxs port 2 echo-canc-disable", "ports[1].echo_canc_enabled=0"},
        {"orlo fxs country FR", "country=FR", "country"},
        {"orlo fxs init-timer 300000", "init_timer=300000", "init-timer"},
        {"orlo fxs unmute-timer 5000", "unmute_timer=5000", "unmute-timer"},
        {"orlo fxs led-blinking-timer 0", "led_on_call_timer=0", "led-blinking-timer"},
        {"orlo fxs pulse-dial-mode 2", "enable_pulse_dial=2", "pulse-dial-mode"},
        {"orlo fxs force-calibration", "force_lbcal=1"},
        {"orlo fxs echo-canc-mode 3", "echo_canc_mode=3", "echo-canc-mode"},
        {"orlo fxs echo-canc-thresholds 127 1", "echo_canc_mute_th=127\nfxs.echo_canc_unmute_th=1",
         "echo-canc-thresholds"},
    };
    // Taken before the first change, so that the end of the test can prove that undoing restores
    // the whole file.
    std::string const defaults = DaemonConfig();

    // The default name of port 2 is missing here because the first row replaces it with "Front
    // desk".
    Lines saved = {"orlo fxs port 1", "orlo fxs port 1 name \"phone 1\"", "orlo fxs port 2"};
    for (auto const& [line, key, undo] : cases) {
        Configure({line});
        EXPECT_TRUE(Applies()) << line;
        // The newlines on both sides make this a match of whole lines, so that a value cannot pass
        // as the beginning of a longer one.
        EXPECT_THAT(DaemonConfig(), HasSubstr("\nfxs." + key + "\n"));
        // The same line a second time changes nothing and must not cause another apply.
        Configure({line});
        EXPECT_FALSE(Applies()) << line;
        saved.push_back(line);
    }
    EXPECT_EQ(Saved(), saved);

    std::string const changed = DaemonConfig();
    Configure({"save"});
    // The new start has just the saved configuration to work from, so an equal file afterwards
    // proves that no setting was lost on the way.
    Restart();
    EXPECT_EQ(StartMessages(), "");
    ASSERT_TRUE(Applies());
    EXPECT_EQ(DaemonConfig(), changed);

    for (auto const& [line, key, undo] : cases) {
        // For example, "orlo fxs country FR" has the undo "country" and gives "no orlo fxs
        // country"; "no orlo fxs port 2 pickupable" loses its first three characters; "orlo fxs
        // port 2 disable" gains a "no ".
        std::string const opposite = !undo.empty()             ? "no orlo fxs " + undo
                                     : line.starts_with("no ") ? line.substr(3)
                                                               : "no " + line;
        Configure({opposite});
        EXPECT_TRUE(Applies()) << opposite;
        Configure({opposite});
        EXPECT_FALSE(Applies()) << opposite;
    }
    EXPECT_EQ(DaemonConfig(), defaults);
}

TEST_F(FxsSettings, AnswersNameThePortAndTheDefault)
{
    // Resetting a volume names the default, -4. Resetting the intercom number names none; that
    // default differs between the ports.
    std::pair<char const*, std::string> const cases[] = {
        {"orlo fxs port 1 volume-rx 2", "set FXS port 1 Voice receive volume to \"2\""},
        {"no orlo fxs port 1 volume-rx", "reset FXS port 1 Voice receive volume to -4"},
        {"no orlo fxs port 2 int-number", "reset FXS port 2 Intercom number"},
        {"orlo fxs echo-canc-mode 0", "set FXS Echo cancellation mode to \"0\""},
        {"orlo fxs echo-canc-thresholds 15 15",
         "set FXS Echo cancellation mute threshold to \"15\" and Echo cancellation unmute "
         "threshold to \"15\""},
        {"no orlo fxs echo-canc-thresholds", "reset FXS Echo cancellation mute threshold to 20 and "
                                             "Echo cancellation unmute threshold to 15"},
    };
    for (auto const& [line, answer] : cases) {
        EXPECT_EQ(Run(line), "Orlo::Manager: " + answer + "\n");
    }
}

TEST_F(FxsSettings, RefusedValueChangesNothing)
{
    // The serial is needed by the last refusal below, which expects one to be set. The name has
    // exactly the 100 characters allowed, against 101 in the refused row.
    Configure({"orlo fxs serial FIRST", "orlo fxs port 1 name " + std::string(100, 'n')});
    // Numbers lie one step outside their range, such as 999 for [1000..300000]. The name with a
    // line feed would otherwise add a line of its own, "fxs.country=DE", to the daemon's file.
    // Thresholds may be equal, as 15 and 15 are in the test above, but an unmute threshold of 16
    // over a mute threshold of 15 is refused.
    ExpectRefused({
        {"orlo fxs init-timer 999", "out of range [1000..300000]"},
        {"orlo fxs led-blinking-timer 60001", "out of range [0..60000]"},
        {"orlo fxs unmute-timer 5001", "out of range [0..5000]"},
        {"orlo fxs echo-canc-mode 4", "out of range [0..3]"},
        {"orlo fxs port 1 volume-rx -31", "out of range [-30..6]"},
        {"orlo fxs port 1 volume-tx 7", "out of range [-30..6]"},
        {"orlo fxs port 1 name " + std::string(101, 'n'), "the maximum is 100 characters"},
        {"orlo fxs port 1 name \"a\\x0Afxs.country=DE\"", "Rule FXS port name is invalid"},
        {"orlo fxs port 1 int-number " + std::string(21, '1'), "the maximum is 20 characters"},
        {"orlo fxs port 1 int-number \"\"", "Rule Intercom number is empty"},
        {"orlo fxs port 3 disable", "is not one of: 1, 2"},
        {"orlo fxs country US", "is not one of: BA, BG"},
        {"orlo fxs echo-canc-thresholds -1 -1", "Mute threshold is invalid [0x89E9004B]"},
        {"orlo fxs echo-canc-thresholds 20 -1", "Unmute threshold is invalid [0x89E9004B]"},
        {"orlo fxs echo-canc-thresholds 0 15", "must be in range [1..127] [0x89E9004C]"},
        {"orlo fxs echo-canc-thresholds 20 128", "must be in range [1..127] [0x89E9004C]"},
        {"orlo fxs echo-canc-thresholds 15 16", "is less than unmute threshold [0x89E9004D]"},
        {"orlo fxs serial SECOND", "(you should reset serial at first) [0xCFFD031E]"},
    });
    EXPECT_THAT(Saved(), testing::Contains("orlo fxs serial FIRST"));
    // A serial can be replaced once the old one has been reset.
    Configure({"no orlo fxs serial", "orlo fxs serial SECOND"});
}

TEST_F(FxsSettings, DefaultsAreShownOnRequest)
{
    Configure(
        {"orlo fxs unmute-timer 7", "no orlo fxs port 1 pickupable", "orlo fxs port 1 disable"});

    // With "yes" the defaults are listed beside the changed values, so port 2 shows "pickupable"
    // although nobody typed it.
    EXPECT_THAT(Saved("@defaults=yes"),
                IsSupersetOf({"orlo fxs unmute-timer 7", "no orlo fxs port 1 pickupable",
                              "orlo fxs port 1 disable", "orlo fxs port 2 pickupable",
                              "orlo fxs echo-canc-thresholds 20 15"}));
    // With "only" the default takes the place of the stored value: 200 is shown although 7 is set.
    EXPECT_THAT(Saved("@defaults=only"),
                IsSupersetOf({"orlo fxs unmute-timer 200", "orlo fxs port 1 pickupable"}));
    EXPECT_THAT(Saved("@defaults=only"), Not(testing::Contains("orlo fxs port 1 disable")));
}

TEST_F(FxsSettings, DocumentsShowStoredValuesOverDefaults)
{
    // After "orlo fxs port 2" the following lines are read as settings of that port, so "name
    // Hall" means "orlo fxs port 2 name Hall".
    Configure({"orlo fxs country DE", "orlo fxs force-calibration", "orlo fxs unmute-timer 9",
               "orlo fxs port 2", "name Hall", "int-number 7", "disable", "volume-tx 1",
               "impedance 900_0_0", "no hash-ends-dial", "echo-canc-disable"});

    EXPECT_EQ(
        Compact(Run("show orlo fxs")),
        "<fxs-status><country-codes>BA BG CA CH CZ DE DK EE ES FI FR GR HR HU IS IT KZ LI LT "
        "LV NO PL PT RO RS RU SE SI SK TR UA</country-codes>"
        "<selected-country>DE</selected-country><force-calibration>enabled</force-calibration>"
        "<pulse-dial-modes>0 - disabled, 1 - disabled during voice calls, 2 - always enabled"
        "</pulse-dial-modes><selected-pulse-dial-mode>1</selected-pulse-dial-mode>"
        "<led-blinking-timer>1000</led-blinking-timer><unmute-timer>9</unmute-timer>"
        "</fxs-status>");
    // Port 1 has no impedance of its own and shows 220_820_115, which goes with the country DE;
    // port 2 shows the value stored for it.
    EXPECT_EQ(Compact(Run("show orlo fxs-ports")),
              "<ports><port><id>1</id><name>phone 1</name><int-number>1</int-number>"
              "<status>enabled</status><volume-rx>-4</volume-rx><volume-tx>-4</volume-tx>"
              "<impedance>220_820_115</impedance><hash-ends-dial>enabled</hash-ends-dial>"
              "<echo-cancellation>enabled</echo-cancellation></port>"
              "<port><id>2</id><name>Hall</name><int-number>7</int-number>"
              "<status>disabled</status><volume-rx>-4</volume-rx><volume-tx>1</volume-tx>"
              "<impedance>900_0_0</impedance><hash-ends-dial>disabled</hash-ends-dial>"
              "<echo-cancellation>disabled</echo-cancellation></port></ports>");
}

TEST_F(FxsSettings, PagingNeedsAReadyDaemonAndIsNeverHeld)
{
    // The daemon is running but has not reported the end of its start-up, so the paging command is
    // refused.
    LaunchDaemon();
    EXPECT_THAT(Run("orlo fxs port-paging"), HasSubstr("unable to send RPC, service is down"));
    ReportStarted();
    // The refused command was not queued: becoming ready does not send it.
    EXPECT_THAT(daemon_.TakeCommands(), Not(testing::Contains("paging *")));

    EXPECT_EQ(
        Configure({"orlo fxs port-paging", "orlo fxs port-paging 2", "no orlo fxs port-paging"}),
        "Orlo::Fxs: start paging all FXS ports\n"
        "Orlo::Fxs: start paging FXS port 2\n"
        "Orlo::Fxs: stop paging FXS ports\n");
    EXPECT_THAT(daemon_.TakeCommands(), ElementsAre("paging *", "paging 2", "paging stop"));
}

// One row holds a region of the device, the country expected from it, and the impedance that this
// country gives a port without a setting of its own.
struct FxsRegion {
    char const* region;
    std::string country;
    std::string impedance;

    // GoogleTest uses this to name the row in its messages; without it the struct would be printed
    // as raw bytes.
    friend void PrintTo(FxsRegion const& row, std::ostream* out) { *out << row.region; }
};

class FxsCountry : public ScriptedTest, public testing::WithParamInterface<FxsRegion> {
protected:
    FxsCountry() : ScriptedTest({.region = GetParam().region}) {}
};

// US is reached through the region here; typing "orlo fxs country US" is refused in
// RefusedValueChangesNothing, which runs with the default region.
INSTANTIATE_TEST_SUITE_P(, FxsCountry,
                         testing::Values(FxsRegion{"EU", "DE", "220_820_115"},
                                         FxsRegion{"KZ", "KZ", "600_0_0"},
                                         FxsRegion{"US", "US", "270_750_150"}));

TEST_P(FxsCountry, RegionGivesTheCountryAndThatTheImpedanceOfAPortWithoutItsOwn)
{
    // Port 1 keeps its own 900_0_0 through each change while port 2 follows the country. In the EU
    // row it goes from 220_820_115 to 600_0_0 for TR and back. ASSERT_TRUE leaves just this
    // lambda, so the test carries on after a failure in it.
    auto const expect = [this](std::string const& country, std::string const& impedance) {
        ASSERT_TRUE(Applies());
        EXPECT_THAT(LinesOf(DaemonConfig()),
                    IsSupersetOf(Lines{"fxs.country=" + country, "fxs.ports[0].impedance=900_0_0",
                                       "fxs.ports[1].impedance=" + impedance}));
    };
    Configure({"orlo fxs port 1 impedance 900_0_0"});
    expect(GetParam().country, GetParam().impedance);
    Configure({"orlo fxs country TR"});
    expect("TR", "600_0_0");
    Configure({"no orlo fxs country"});
    expect(GetParam().country, GetParam().impedance);
}

class FxsBoot : public ScriptedTest {
protected:
    FxsBoot() { Configure({"service orlo"}); }

    // Settling first lets work that is still under way finish, so a run that should not have
    // happened is counted too. The count covers the whole test, also across Restart().
    size_t BootRuns()
    {
        Settle();
        return daemon_.Runs(Kind::BOOT).size();
    }
};

TEST_F(FxsBoot, RunGetsTheSerialPortAndNoneOfTheUsersSettings)
{
    // The country and the PIN are set to values that differ from the defaults, so either would
    // stand out in the boot file, which must show RU and the default PIN.
    Configure({"orlo fxs country DE", "orlo dect base pin 1111", "sim usb add BR-5210 boot"});

    EXPECT_EQ(daemon_.WaitForRun(Kind::BOOT),
              Lines({"--config", "/var/run/orlo-fxs-boot.conf", "--notify",
                     "/var/run/orlo-notify.fb", "--device", "/dev/ttyACM0", "--boot"}));
    EXPECT_EQ(Root().Read("/var/run/orlo-fxs-boot.conf"),
              std::string("app.skip_syslog=0\nsip.auto_init=0\ndect.pincode=") +
                  Product::DEFAULT_BASE_PIN +
                  "\napp.backtrace=0\napp.loglevel=2\ndb.locale=en_US.utf8\nfxs.country=RU\n");
    Settle();
    EXPECT_THAT(Log(), Not(HasSubstr("error")));
    // An adapter that is still in its bootloader gets no supervised daemon.
    EXPECT_THAT(daemon_.Runs(Kind::SUPERVISED), IsEmpty());
}

TEST_F(FxsBoot, RunThatFailsHangsOrCannotStartIsAnErrorAndTheNextApplyTriesAgain)
{
    daemon_.SetExitStatus(Kind::BOOT, 3);
    Configure({"sim usb add BR-5211 boot"});
    EXPECT_TRUE(WaitForLog("error Orlo::Fxs: FXS firmware starter process exited (code: 3)"));

    daemon_.SetExitStatus(Kind::BOOT, ScriptedDaemon::HANG);
    // Any setting that causes an apply would do; the apply is what starts the firmware again.
    Configure({"orlo fxs country DE"});
    Clock().Advance(APPLY_DELAY);
    // The run's timeout has to be waiting on the clock before time moves on. Advancing earlier
    // could pass it by, and the hanging run would never time out.
    ASSERT_TRUE(Clock().WaitForSleeper(20000ms));
    Clock().Advance(20000ms);
    EXPECT_TRUE(WaitForLog("FXS firmware starter process timed out [0xCFFD05EC]"));

    ASSERT_TRUE(Io::SetProgramPath("orlo", Root().Path("/missing")));
    Configure({"orlo fxs country FR"});
    Advance(APPLY_DELAY);
    EXPECT_THAT(Log(),
                HasSubstr("error Orlo::Fxs: FXS firmware starter process exited (code: -1)"));
}

TEST_F(FxsBoot, AdapterComesUpWhileItsRunIsStillGoing)
{
    // The hang keeps the first run alive while the adapter changes underneath it.
    daemon_.SetExitStatus(Kind::BOOT, ScriptedDaemon::HANG);
    Configure({"sim usb add HB-5211 boot"});
    ASSERT_TRUE(daemon_.WaitForRun(Kind::BOOT));

    // This start has to queue behind the first, and must go with its bootloader.
    Configure({"orlo fxs disable-fw-start", "no orlo fxs disable-fw-start"});
    // The adapter leaves as a bootloader and returns with its firmware running, as it does once a
    // boot run has taken effect.
    Configure({"sim usb remove", "sim usb add HB-5211"});
    ASSERT_TRUE(daemon_.WaitForRun(Kind::SUPERVISED));
    ReportStarted();
    EXPECT_TRUE(IsDaemonReady());

    // Later boot runs would now exit at once without an error. If the queued start had survived,
    // it would run as soon as the first one ends and raise the count to 2.
    daemon_.SetExitStatus(Kind::BOOT, 0);
    ASSERT_TRUE(daemon_.EndRun(Kind::BOOT, 0));
    EXPECT_EQ(BootRuns(), 1U);
    EXPECT_THAT(Log(), Not(HasSubstr("error")));
}

TEST_F(FxsBoot, DisabledStartHoldsThroughAnApplyButNotThroughARestart)
{
    // Neither plugging in the adapter nor the change of country may get past the disabled start.
    Configure({"orlo fxs disable-fw-start", "sim usb add BR-5210 boot", "orlo fxs country DE"});
    EXPECT_FALSE(Applies());
    EXPECT_EQ(BootRuns(), 0U);

    // The first line starts the firmware; the repeated one changes nothing and must not start it
    // twice.
    Configure({"no orlo fxs disable-fw-start", "no orlo fxs disable-fw-start"});
    EXPECT_EQ(BootRuns(), 1U);

    Configure({"orlo fxs disable-fw-start", "save"});
    Restart();
    Configure({"sim usb add BR-5210 boot"});
    // The count rises from 1 to 2 after the restart, so disabling the start was not kept although
    // the configuration had been saved.
    EXPECT_EQ(BootRuns(), 2U);
}
