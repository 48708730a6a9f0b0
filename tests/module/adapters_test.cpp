/*
 * Plugs and unplugs simulated USB adapters and checks what the module announces, shows, logs and
 * sends to its scripted daemon. A UsbDevice is turned into the properties of a device event, which
 * the fixture raises; the USB events that come back are recorded as text and compared. Most tests
 * go on from there through daemon runs, handset reports and USB errors, with time moved by hand.
 * The order of unplugging, error report and end of run matters, because the tests pin down which
 * adapter or daemon a late message belongs to.
 */
#include "host/event/events.h"
#include "module/scripted_test.h"
#include "product.h"
#include "support/recorded_events.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

namespace {

// The defaults describe a device that is accepted as a DECT or FXS adapter once vendor and product
// fit; the bootloader overrides major and subsystem.
struct UsbDevice {
    std::string vendor, product;
    std::string major = "189", subsystem = "usb";
    std::string port = "2", path = "/bus/1-2", devpath = "/devices/1-2/ttyACM0";
};

UsbDevice const DECT{Product::ORVA_VENDOR, Product::ORVA_DECT};
UsbDevice const FXS{Product::BRASTONE_VENDOR, Product::BR5210_FIRMWARE};
UsbDevice const BOOTLOADER{Product::BRASTONE_VENDOR, Product::BR5210_BOOTLOADER, "166", "tty"};

// Takes the device by value, so the shared constants stay as they are and each caller gets a copy
// that differs in one property.
UsbDevice With(UsbDevice device, std::string UsbDevice::*property, std::string const& value)
{
    device.*property = value;
    return device;
}

// Flattens an event into one line so that a whole event can be compared at once, for example
// "+Brastone Orva DECT,DECT,2,/bus/1-2,/devices/1-2/ttyACM0" for a plug, and the same with "-" for
// an unplug.
std::string Describe(Event::Usb const& event)
{
    return (event.action == Event::Usb::ActionT::PLUGGED ? "+" : "-") + Text(event.device) + "," +
           Text(event.kind) + "," + std::to_string(event.port) + "," +
           Text(event.attributes[Usb::Device::PATH]) + "," +
           Text(event.attributes[Usb::Device::DEVPATH]);
}

class Adapters : public ScriptedTest {
protected:
    using ScriptedTest::ScriptedTest;

    void Add(UsbDevice const& device) { Raise_(Event::Device::ActionT::ADDED, device); }
    void Remove(UsbDevice const& device) { Raise_(Event::Device::ActionT::REMOVED, device); }

    // Brings a test to a daemon that has reported its start. The service is configured before the
    // plug, and the run is awaited before ReportStarted() speaks for it.
    void StartOn(UsbDevice const& device)
    {
        Configure({"service orlo"});
        Add(device);
        ASSERT_TRUE(daemon_.WaitForRun(Kind::SUPERVISED));
        ReportStarted();
    }

    void ReportUsbError() { Send("error", {{"severity", "fatal"}, {"system", "usb"}}); }

    // Searches the compacted output, so the text looked for has to be written in its compact form,
    // such as "<plugged>true".
    bool Shows(std::string const& line, std::string const& text)
    {
        return Compact(Run(line)).find(text) != std::string::npos;
    }

    // Take() hands over what was recorded since the last Take(), so a test that ignores an
    // announcement must still take it before it checks for later ones.
    RecordedEvents<Event::Usb> usb_{Describe};

private:
    void Raise_(Event::Device::ActionT action, UsbDevice const& device)
    {
        namespace Key = Usb::Device;
        auto event = std::make_unique<Event::Device>();
        event->action = action;
        std::pair<CString, CString> const properties[] = {
            {Key::ID_VENDOR, device.vendor}, {Key::ID_MODEL, device.product},
            {Key::ID_MAJOR, device.major},   {Key::SUBSYSTEM, device.subsystem},
            {Key::ID_PORT, device.port},     {Key::PATH, device.path},
            {Key::DEVPATH, device.devpath},
        };
        // Every property is set even when its value is empty; an incomplete device in these tests
        // therefore has an empty value, not an absent key.
        for (auto const& [key, value] : properties) {
            ASSERT_TRUE(event->properties.Set(key, value));
        }
        Event::Raise(std::move(event));
        Settle();
    }
};

TEST_F(Adapters, EachIsAnnouncedAndShownWhileItIsPlugged)
{
    using namespace Product;
    std::string const dect = "g711u,g711a,g726,g722";
    std::string const fxs = "g711u,g711a";
    struct {
        UsbDevice device;
        std::string name, kind, key, codecs;
    } const cases[] = {
        {DECT, "Brastone Orva DECT", "DECT", "DECT_PLUGGED", dect},
        {{"0D9A", "00bE", "189", "any"}, "Brastone Orva DECT", "DECT", "DECT_PLUGGED", dect},
        {FXS, "Brastone Tavish", "FXS", "FXS_PLUGGED", fxs},
        {{BRASTONE_VENDOR, BR5211_FIRMWARE}, "Brastone Tavish", "FXS", "FXS_PLUGGED", fxs},
        {{HOLMBURY_VENDOR, HB5211_FIRMWARE}, "Holmbury Tavish", "FXS", "FXS_PLUGGED", fxs},
        {BOOTLOADER, "Brastone Tavish Bootloader", "FXS", "", dect},
        {With(BOOTLOADER, &UsbDevice::product, BR5211_BOOTLOADER), "Brastone Tavish Bootloader",
         "FXS", "", dect},
        {{HOLMBURY_VENDOR, HB5211_BOOTLOADER, "166", "tty"},
         "Holmbury Tavish Bootloader",
         "FXS",
         "",
         dect},
    };
    // A row with an empty key is a bootloader: it is announced by name and kind like an adapter,
    // but does not count as plugged and is shown with the DECT codec list although its kind is
    // FXS.
    for (auto const& [device, name, kind, key, codecs] : cases) {
        SCOPED_TRACE(device.product);
        std::string const event = name + "," + kind + ",2,/bus/1-2,/devices/1-2/ttyACM0";

        Add(device);
        // The system becoming ready must not announce the adapter a second time, so exactly one
        // plug event is expected after both steps.
        Event::Raise(std::make_unique<Event::SystemReady>());
        EXPECT_THAT(usb_.Take(), ElementsAre("+" + event));
        // Counts over all the plug counters of the dashboard, so that a row also fails if the
        // counter of the other kind is raised.
        EXPECT_EQ(CountOf(Run("show dashboard"), "_PLUGGED 1"), key.empty() ? 0U : 1U);
        EXPECT_TRUE(key.empty() || Shows("show dashboard", key + " 1"));
        EXPECT_EQ(Shows("show orlo info", "<plugged>true"), !key.empty());
        EXPECT_TRUE(Shows("show orlo info", ">" + codecs + "<"));
        EXPECT_EQ(CountOf(DaemonConfig(), "app.ext_to_int=0"), kind == "DECT" ? 1U : 0U);

        Remove(device);
        EXPECT_THAT(usb_.Take(), ElementsAre("-" + event));
        EXPECT_FALSE(Shows("show dashboard", "_PLUGGED 1"));
        EXPECT_THAT(Log(), HasSubstr(name + " added"));
        EXPECT_THAT(Log(), HasSubstr(name + " removed"));
        // The information shown may still say plugged for five seconds after a removal. Waiting
        // them out keeps one row from influencing the next.
        Advance(5s);
    }
}

TEST_F(Adapters, OtherDevicesAndIncompleteEventsAreNotServed)
{
    std::pair<UsbDevice, std::string> const cases[] = {
        {With(DECT, &UsbDevice::major, "180"), ""},
        {With(DECT, &UsbDevice::vendor, Product::HOLMBURY_VENDOR), ""},
        {With(FXS, &UsbDevice::subsystem, "tty"), ""},
        {With(BOOTLOADER, &UsbDevice::major, "189"), ""},
        {With(BOOTLOADER, &UsbDevice::subsystem, "usb"), ""},
        {With(DECT, &UsbDevice::port, "x"), "no USB port number found"},
        {With(DECT, &UsbDevice::path, ""), "no USB device bus path found"},
        {With(DECT, &UsbDevice::devpath, ""), "no USB device file found"},
        {With(BOOTLOADER, &UsbDevice::devpath, "tty"), "failed to parse devpath, devpath tty"},
    };
    // An empty text is found in any log, so for silent rows it is the comparison of sizes that
    // proves nothing was logged; for the others the new part of the log must hold the reason.
    for (auto const& [device, logged] : cases) {
        size_t const before = Log().size();
        Add(device);
        EXPECT_EQ(Log().size() == before, logged.empty());
        EXPECT_THAT(Log().substr(before), HasSubstr(logged));
    }
    EXPECT_THAT(usb_.Take(), IsEmpty());
}

TEST_F(Adapters, OnlyTheFirstIsServedAndOnlyItsOwnRemovalEndsThat)
{
    // The second adapter shares port and bus path with the first, so its removal has to be told
    // apart by what differs, here the ids and the devpath.
    UsbDevice const second = With(FXS, &UsbDevice::devpath, "/devices/1-3");
    Add(DECT);
    // Discards the announcement of the first adapter, so that the check for no events below covers
    // the second one and the simulated one.
    usb_.Take();

    Add(second);
    EXPECT_THAT(Log(), HasSubstr("multiple DECT dongles not supported"));
    EXPECT_THAT(Run("orlo simulate-device-event"), HasSubstr("multiple DECT dongles"));
    Remove(second);
    Configure({"no orlo simulate-device-event"});

    EXPECT_THAT(usb_.Take(), IsEmpty());
    EXPECT_TRUE(Shows("show dashboard", "DECT_PLUGGED 1"));
    EXPECT_TRUE(Shows("show dashboard", "FXS_PLUGGED 0"));
}

TEST_F(Adapters, AnUnplugShowsOnlyAfterFiveSecondsAndNoPollsPileUp)
{
    StartOn(DECT);
    ReportHandset("A", 1);
    Remove(DECT);
    EXPECT_TRUE(Shows("show orlo status", "DECT dongle is rebooting"));
    // The status moves from rebooting to not plugged only after the USB error and the end of the
    // run, so both are played out before the clock is moved.
    ReportUsbError();
    ASSERT_TRUE(daemon_.EndRun(Kind::SUPERVISED, 1));
    ASSERT_TRUE(Eventually([this] { return !IsDaemonReady(); }));
    EXPECT_TRUE(Shows("show orlo status", "DECT dongle is not plugged"));

    // Stops one millisecond short of the five seconds to show that the old state still stands,
    // then crosses the limit with the last millisecond.
    Advance(4999ms);
    EXPECT_TRUE(Shows("show orlo info", "<plugged>true"));
    EXPECT_TRUE(Shows("show orlo handsets", "<status>registered"));
    Advance(1ms);
    EXPECT_TRUE(Shows("show orlo info", "<plugged>false"));
    EXPECT_TRUE(Shows("show orlo handsets", "<status>offline"));

    Add(DECT);
    // Plugging the adapter in again does not bring the handset back by itself; it stays offline
    // before the new daemon has reported anything.
    EXPECT_TRUE(Shows("show orlo handsets", "<status>offline"));
    ASSERT_TRUE(daemon_.WaitForRun(Kind::SUPERVISED, 2));
    ReportStarted();
    EXPECT_THAT(daemon_.TakeCommands(), Not(testing::Contains("poll")));
}

TEST_F(Adapters, TheHandsetsOfAnUnpluggedDectAdapterAreNotThoseOfTheFxsAdapterAfterIt)
{
    StartOn(DECT);
    ReportHandset("A", 1);
    Remove(DECT);
    ReportUsbError();
    ASSERT_TRUE(daemon_.EndRun(Kind::SUPERVISED, 1));
    ASSERT_TRUE(Eventually([this] { return !IsDaemonReady(); }));
    // The handset still counts after its daemon has ended. It is the start on the other kind of
    // adapter that must drop it, as checked further down.
    EXPECT_TRUE(Shows("show dashboard", "DECT_HANDSETS 1"));

    Add(FXS);
    ASSERT_TRUE(daemon_.WaitForRun(Kind::SUPERVISED, 2));
    ReportStarted();
    EXPECT_EQ(Run("show orlo handsets"), "");
    EXPECT_TRUE(Shows("show dashboard", "DECT_HANDSETS 0"));
}

// Each daemon numbers the handsets of its own adapter, and an FXS adapter has none.
TEST_F(Adapters, AHandsetIsAPhoneOnlyForTheDaemonOfItsAdapter)
{
    std::string const ipui = "0011223344";
    StartOn(DECT);
    ReportHandset(ipui, 3);
    // The mask names one phone by its handset identity and one by number, so the command sent
    // later shows whether the identity was resolved to a handset of the current daemon.
    Configure({"orlo sip a", "incoming-mask " + ipui, "incoming-mask 1"});

    std::string const notFound = "phone \"" + ipui + "\" not found";
    struct {
        UsbDevice from, to;
        bool late; // the daemon of the adapter before still reports the handset, after the plug
        std::optional<unsigned> number; // of the handset, as the new daemon reports it
        std::string mask, answer;
    } const cases[] = {
        {DECT, FXS, false, {}, "set_in_mask line0 A", notFound},
        {FXS, DECT, false, 4, "set_in_mask line0 4",
         "failed to try_dial 123 via " + ipui + ": timed out"},
        {DECT, FXS, true, {}, "set_in_mask line0 A", notFound},
    };
    // StartOn() made the first run and each row makes one more, so the rows wait for runs 2, 3 and
    // 4.
    size_t runs = 1;
    for (auto const& [from, to, late, number, mask, answer] : cases) {
        SCOPED_TRACE(mask);
        Remove(from);
        // Here the new adapter is plugged while the old daemon still runs. The handset it then
        // reports must not be taken for one of the new adapter, so the expected mask and answer
        // equal those of the first row.
        if (late) {
            Add(to);
            ReportHandset(ipui, 4);
        }
        ReportUsbError(); // the first of an FXS adapter is passed over
        ReportUsbError();
        ASSERT_TRUE(daemon_.EndRun(Kind::SUPERVISED, 1));
        if (!late) {
            Add(to);
        }
        ASSERT_TRUE(daemon_.WaitForRun(Kind::SUPERVISED, ++runs));
        if (number) {
            ReportHandset(ipui, *number); // during its start-up
        }
        ReportStarted();
        ReportLine(0);
        // Takes all commands of the start-up, which leaves only those caused by the dialling for
        // the last check of the row.
        EXPECT_THAT(daemon_.TakeCommands(), testing::Contains(mask));

        // Runs aside because the command can wait for an answer that never comes, while this
        // thread has to move the clock.
        std::future<std::string> tried = RunAside("show orlo try-dial " + ipui + " 123");
        // Without a handset the refusal needs no clock, so up to 30 real seconds are allowed for
        // it. With one, the command is expected to sleep for 2000 ms, and the clock moves only
        // once it does, since moving it earlier would not end that wait.
        if (tried.wait_for(number ? 0s : 30s) != std::future_status::ready) {
            EXPECT_TRUE(Clock().WaitForSleeper(2000ms));
            Clock().Advance(2000ms);
        }
        EXPECT_THAT(tried.get(), HasSubstr(answer));
        // The handset was number 3 for the first daemon and is 4 for this one; dialling must use
        // the new number.
        std::vector<std::string> const sent = number ? Lines{"try_dial 4 123"} : Lines{};
        EXPECT_EQ(daemon_.TakeCommands(), sent);
    }
}

TEST_F(Adapters, AUsbErrorThatComesAfterAQuickReplugDoesNotKeepTheServiceDown)
{
    StartOn(DECT);
    Remove(DECT);
    Add(DECT);
    // This error comes after the replug but is about the adapter that was pulled out, so the
    // second run must start although no further plug event follows.
    ReportUsbError();
    ASSERT_TRUE(daemon_.EndRun(Kind::SUPERVISED, 1));
    ASSERT_TRUE(daemon_.WaitForRun(Kind::SUPERVISED, 2));

    ReportUsbError(); // this one is about the adapter that is there
    EXPECT_TRUE(Shows("show orlo status", "DECT service is stopping"));
}

TEST_F(Adapters, AUsbErrorOfADaemonOnItsWayOutDoesNotKeepItsSuccessorDown)
{
    // Only the first daemon is to hang when told to exit; the status is changed back right after
    // its start so that its successor ends normally.
    daemon_.SetExitStatus(Kind::SUPERVISED, ScriptedDaemon::HANG);
    StartOn(DECT);
    daemon_.SetExitStatus(Kind::SUPERVISED, ScriptedDaemon::UNTIL_EXIT);

    Configure({"orlo dect base repeater"});
    Clock().Advance(APPLY_DELAY);
    ASSERT_TRUE(daemon_.WaitForCommand("exit"));
    // Sent after the exit command, while the daemon still lingers. The error is counted in the
    // report, yet it must not mark the adapter as failed for the next run.
    daemon_.Send("error", {{"severity", "fatal"}, {"system", "usb"}});
    ASSERT_TRUE(daemon_.EndRun(Kind::SUPERVISED, 1));
    Settle();

    ASSERT_TRUE(daemon_.WaitForRun(Kind::SUPERVISED, 2));
    EXPECT_TRUE(Shows("show orlo report", "\"total_usb_fatal_errors\": 1"));
    Remove(DECT);
    EXPECT_TRUE(Shows("show orlo status", "DECT dongle is rebooting")); // not "stopping"
}

TEST_F(Adapters, TheFirstUsbErrorOfAFreshlyBootedFxsAdapterIsPassedOver)
{
    // The number is the count after the first error of a round: 0 in round one, where the second
    // error makes it 1, and still 1 in round two, where the second error makes it 2. The
    // bootloader has to be seen again before each round for the first error to be passed over.
    for (char const* const counted : {"0", "1"}) {
        Add(BOOTLOADER);
        Remove(BOOTLOADER);
        Add(FXS);
        ReportUsbError();
        EXPECT_TRUE(Shows("show orlo report", std::string("usb_fatal_errors\": ") + counted));
        ReportUsbError();
        Remove(FXS);
    }
    EXPECT_TRUE(Shows("show orlo report", "usb_fatal_errors\": 2"));
}

TEST_F(Adapters, TheDaemonRegistersFromEachNewWanAddress)
{
    // Both addresses come before the daemon starts, so it is told just the latest one.
    Configure({"sim wan ISP 192.0.2.1", "sim wan ISP 192.0.2.2"});
    StartOn(DECT);
    EXPECT_THAT(daemon_.TakeCommands(), ElementsAre("set_files_path", "register 192.0.2.2"));
    // Two of the four lines count: the same address on another interface, and the address that
    // returns after the connection was down. Repeating address and interface sends nothing.
    Configure({"sim wan ISP 192.0.2.2", "sim wan LTE 192.0.2.2", "sim wan down",
               "sim wan LTE 192.0.2.2"});
    EXPECT_THAT(daemon_.TakeCommands(), Lines(2, "register 192.0.2.2"));

    // Losing ISP, which is not in use, changes nothing, so the repeated LTE address is not sent.
    // Losing LTE forgets the address, and the same line then registers again: one command for both
    // rounds.
    for (char const* const interface : {"ISP", "LTE"}) {
        auto event = std::make_unique<Event::IfDestroyed>();
        ASSERT_TRUE(event->interface.Assign(interface));
        Event::Raise(std::move(event));
        Configure({"sim wan LTE 192.0.2.2"});
    }
    EXPECT_THAT(daemon_.TakeCommands(), ElementsAre("register 192.0.2.2"));
}

TEST_F(Adapters, OnlyAChangeOfTheDebugKeyAndOnlyOurOwnServiceCount)
{
    // The rows build on each other: the key starts as off, a value of 2 does not switch it on, and
    // repeating 1 is no change.
    std::pair<char const*, bool> const keys[] = {
        {"OTHER 1", false}, {"DEBUG 2", false}, {"DEBUG 1", true},
        {"DEBUG 1", false}, {"DEBUG 0", true},
    };
    for (auto const& [key, applies] : keys) {
        Configure({std::string("sim key ") + key});
        EXPECT_EQ(Applies(), applies) << key;
    }

    StartOn(DECT);
    auto event = std::make_unique<Event::ServiceDown>();
    // The id is that of another service, so its going down must leave the daemon ready.
    ASSERT_TRUE(event->id.Assign("Other"));
    Event::Raise(std::move(event));
    Settle();
    EXPECT_TRUE(IsDaemonReady());
}

// Same fixture in another region, where DECT adapters are passed over.
class AdaptersAbroad : public Adapters {
protected:
    AdaptersAbroad() : Adapters({.region = "EU"}) {}
};

TEST_F(AdaptersAbroad, DectIsNeitherServedNorOfferedButFxsIs)
{
    std::string const log = Log();
    Add(DECT);
    // The whole log is compared, so not even a message about the ignored adapter may appear.
    EXPECT_EQ(Log(), log);
    EXPECT_THAT(Run("orlo ?"), Not(HasSubstr("configure DECT")));

    Add(FXS);
    EXPECT_THAT(usb_.Take(), ElementsAre(HasSubstr("+Brastone Tavish")));
}

} // namespace
