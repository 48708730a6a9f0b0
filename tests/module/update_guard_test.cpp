/*
 * Checks that the service comes back after a firmware update guard has held it, however the
 * guard's end, a due apply, the daemon's event and a replugged adapter are ordered. TryEveryOrder
 * permutes strings of step letters and ExpectServiceAfter plays each one, with the guard's end as
 * one of the steps. The last two tests look at what the guard holds back while it lives and at
 * when a failed update is tried again.
 */
#include "module/scripted_test.h"
#include "support/maintenance_test.h"

#include <algorithm>

using Guard = Orlo::Manager::FirmwareUpdateGuard;

class UpdateGuard : public MaintenanceTest<ScriptedTest> {
protected:
    enum Step : char {
        APPLY = 'a', // that of a setting changed meanwhile falls due
        END = 'e',
        FLASHED = 'f',
        PLUG = 'p',
        UNPLUG = 'u',
    };

    // A daemon that runs, or a bootloader that was told to start the firmware.
    void ExpectServiceAfter(std::string const& steps, std::string const& adapter,
                            std::string const& replugged, void (Guard::*failure)())
    {
        Configure({"sim usb add " + adapter});
        Settle();
        // Plugging the adapter in may already have booted it, so only runs beyond this count
        // matter.
        size_t const boots = daemon_.Runs(Kind::BOOT).size();

        // An optional lets the END step destroy the guard in the middle of the sequence.
        std::optional<Guard> guard(std::in_place, *Orlo::Manager::Gptr());
        if (failure != nullptr) {
            (*guard.*failure)();
        }
        // The service is switched on only under the guard, so nothing could have started it
        // before.
        Configure({"service orlo"});
        for (char const step : steps) {
            if (step == APPLY) {
                Send("event", {{"system", "reboot"}, {"status", "required"}});
                Advance(BACK_OFF);
            } else if (step == FLASHED) {
                Send("event", {{"system", "fwu"}, {"status", "stopped"}});
            } else if (step == END) {
                Settle();
                // Whatever came before the end, no boot may have happened while the guard lived.
                ASSERT_EQ(daemon_.Runs(Kind::BOOT).size(), boots);
                guard.reset();
            } else {
                Configure({step == PLUG ? "sim usb add " + replugged : "sim usb remove"});
            }
        }
        Advance(BACK_OFF);

        // What counts is the adapter plugged in last: the replugged one if the steps have a PLUG,
        // otherwise the first. One in its bootloader must get a boot run, any other a running
        // daemon.
        if ((steps.find(PLUG) != steps.npos ? replugged : adapter).ends_with("boot")) {
            ASSERT_GT(daemon_.Runs(Kind::BOOT).size(), boots);
        } else {
            ASSERT_TRUE(WaitFor(DectState::RUNNING));
        }
        // Every order has to start from the same state.
        Configure({"no service orlo", "sim usb remove"});
    }

    void TryEveryOrder(std::string const& adapter, std::string const& replugged)
    {
        for (auto const failure : {&Guard::SetNetworkError, &Guard::SetCloudFail, {}}) {
            // The letters must be in ascending order, since next_permutation stops at the last
            // permutation and would miss those before the start.
            for (std::string steps : {"ae", "aef", "aefpu"}) {
                do {
                    // An apply after the end mends everything, and so would show nothing.
                    if (steps.find(APPLY) < steps.find(END) &&
                        steps.find(UNPLUG) <= steps.find(PLUG)) {
                        SCOPED_TRACE(steps + (failure != nullptr ? ", failed" : ", flashed"));
                        // An ASSERT leaves only the function it is in; this ends the loops too.
                        ASSERT_NO_FATAL_FAILURE(
                            ExpectServiceAfter(steps, adapter, replugged, failure));
                    }
                } while (std::next_permutation(steps.begin(), steps.end()));
            }
        }
    }
};

TEST_F(UpdateGuard, ADectAdapterComesBackInEveryOrder)
{
    TryEveryOrder("dect", "dect");
}

TEST_F(UpdateGuard, AnFxsAdapterThatStartsItsFirmwareComesBackInEveryOrder)
{
    TryEveryOrder("BR-5210 boot", "BR-5210");
}

TEST_F(UpdateGuard, AnFxsAdapterThatFallsIntoItsBootloaderComesBackInEveryOrder)
{
    TryEveryOrder("BR-5210", "BR-5210 boot");
}

TEST_F(UpdateGuard, NothingStartsTheDaemonWhileItIsHeld)
{
    Configure({"sim usb add dect"});
    {
        Guard const guard(*Orlo::Manager::Gptr());
        // The service, a fresh adapter and the daemon's own events are all reasons to start, and
        // none may count yet.
        Configure({"service orlo", "sim usb remove", "sim usb add dect"});
        ReportStarted();
        Send("event", {{"system", "fwu"}, {"status", "stopped"}});
        EXPECT_FALSE(IsDaemonReady());

        Configure({"orlo phone offhook-timer 2000"});
        // Stops APPLY_DELAY and 1 ms short of BACK_OFF, so the first check must still find nothing
        // and only the second an apply.
        Advance(BACK_OFF - APPLY_DELAY - 1ms);
        EXPECT_FALSE(Applies());
        EXPECT_TRUE(Applies());
        EXPECT_EQ(Compact(Run("show orlo status")),
                  "<status><state>DECT dongle firmware update in progress</state></status>");
    }
    // The guard's end starts nothing by itself; the daemon comes with the next apply.
    EXPECT_EQ(State(), DectState::NOT_CONFIGURED);
    EXPECT_THAT(daemon_.Runs(Kind::SUPERVISED), testing::IsEmpty());
    EXPECT_TRUE(Applies());
    EXPECT_TRUE(WaitFor(DectState::RUNNING));
}

TEST_F(UpdateGuard, WithoutInternetTheRetryWaitsForAConnectionOrAMinute)
{
    for (std::string const relief : {"sim wan ISP 192.0.2.2", "sim internet up", ""}) {
        Configure({"sim internet down"});
        // The guard is a temporary and ends with this statement, which leaves the failure behind
        // for the retry.
        Guard(*Orlo::Manager::Gptr()).SetNetworkError();
        EXPECT_FALSE(Applies()) << relief;
        if (relief.empty()) {
            // Two APPLY_DELAYs are left out for the two checks around this wait.
            Advance(BACK_OFF - 2 * APPLY_DELAY);
        } else {
            Configure({relief});
        }
        EXPECT_TRUE(Applies()) << relief;
    }
}
