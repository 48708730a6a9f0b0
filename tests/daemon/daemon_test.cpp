#include "console/usb_bus.h"
#include "host/event/events.h"
#include "host/event/feedback.h"
#include "host/io/socket.h"
#include "host/module/core.h"
#include "host/process/process.h"
#include "product.h"
#include "support/temporary_root.h"

#include <gmock/gmock.h>

#include <csignal>
#include <filesystem>
#include <future>

#include <sys/stat.h>

namespace {

using std::string;
using testing::AllOf;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::SizeIs;
using testing::StartsWith;
using Texts = std::vector<string>;

constexpr char const* NOTIFY_ = "/var/run/notify";
constexpr char const* DECT_ = "app.ext_to_int=0\n";
constexpr char const* FXS_ = "sip.dtmf_feedback=0\n";
constexpr char const* READY_ = "event init status=stopped";

// Every test runs on sockets whose paths are too long for an address.
string const SOCKETS_ = "/var/run/" + string(120, 'd');

// Writes down feedback and device events in their one order: "event init status=stopped",
// "added 0001 usb".
class Witness final : FeedbackListener {
public:
    Witness() : FeedbackListener(&mutex_)
    {
        EXPECT_TRUE(Register(NOTIFY_));
        EXPECT_TRUE(Event::Subscribe(Ident(), Event::Bind<&Witness::OnDevice_>(*this, mutex_)));
    }

    ~Witness()
    {
        Lock const lock(mutex_);
        Event::Unsubscribe(Ident());
        Unregister();
    }

    Texts Take()
    {
        Event::Flush();
        Lock const lock(mutex_);
        return std::exchange(seen_, {});
    }

    // Takes everything up to the first entry that holds the text.
    Texts Until(string const& text)
    {
        Lock const lock(mutex_);
        Texts taken;
        while (taken.empty() || taken.back().find(text) == string::npos) {
            if (!mutex_.Wait(20000ms, [&] { return !seen_.empty(); })) {
                ADD_FAILURE() << "no " << text << " in " << testing::PrintToString(taken);
                return {""};
            }
            taken.push_back(seen_.front());
            seen_.erase(seen_.begin());
        }
        return taken;
    }

private:
    CString Ident() const override { return "Witness"; }

    unsigned OnFeedback(Feedback const& feedback) override
    {
        string entry = string(feedback.Type().View()) + " " + string(feedback["system"].View());
        for (auto const& [name, value] : feedback.Fields()) {
            if (name.View() != "system") {
                entry += string(" ") + name.CStr() + "=" + value.CStr();
            }
        }
        Note_(entry);
        return HANDLED;
    }

    void OnDevice_(Event::Device const& event)
    {
        Note_((event.action == Event::Device::ActionT::ADDED ? "added " : "removed ") +
              string(event.Get(Usb::Device::ID_MODEL).View()) + " " +
              string(event.Get(Usb::Device::SUBSYSTEM).View()));
    }

    void Note_(string const& entry)
    {
        seen_.push_back(entry);
        mutex_.Broadcast();
    }

    Condition mutex_{20};
    Texts seen_; // guarded by mutex_
};

struct Daemon : testing::Test {
    Daemon()
    {
        EXPECT_TRUE(Io::SetProgramPath("orlo", ORLO_DAEMON));
        root.Write(SOCKETS_ + "/empty", "");
    }

    ~Daemon() override
    {
        if (running.valid()) {
            Stop();
        }
        core.Stop();
    }

    static int Execute(Texts const& arguments = {})
    {
        Io::Process process("test", "orlo");
        EXPECT_TRUE(process.SetArguments({"--config", "/etc/orlo.conf", "--notify", NOTIFY_}));
        for (string const& argument : arguments) {
            EXPECT_TRUE(process.PushArgument(argument));
        }
        return process.Execute(20000ms).exitCode;
    }

    void Configure(string const& keys)
    {
        root.Write("/etc/orlo.conf", "app.input_socket=" + SOCKETS_ + "/input\n" +
                                         "app.server_socket=" + SOCKETS_ + "/server\n" + keys);
    }

    Texts Start(string const& keys)
    {
        Configure(keys);
        running = std::async(std::launch::async, [] { return Execute(); });
        return witness.Until(READY_);
    }

    void Stop(string const& command = "exit")
    {
        Send(command);
        EXPECT_EQ(running.get(), 0);
    }

    static void Send(string const& command)
    {
        EXPECT_EQ(Io::UnixDgramSocket(SOCKETS_ + "/input").Write(command), command.size());
    }

    string Ask(string const& command, string const& answer)
    {
        Send(command);
        return witness.Until(answer).back();
    }

    string Status()
    {
        EXPECT_THAT(Ask("status full /var/run/status", "event status"), HasSubstr("=success"));
        return root.Read("/var/run/status");
    }

    static Texts Query(string const& name, string const& arguments = "")
    {
        Io::UnixStreamSocket server(SOCKETS_ + "/server", 20000ms);
        String line;
        EXPECT_TRUE(server.ReadLine(line, 256));
        Send(name + " " + line.CStr() + " " + arguments);
        uint32_t count = 0;
        EXPECT_TRUE(server.ReadExactly(reinterpret_cast<char*>(&count), sizeof count));
        Texts records;
        while (server.ReadLine(line, 600)) {
            records.push_back(line.CStr());
        }
        EXPECT_TRUE(server.Good());
        EXPECT_EQ(records.size(), count);
        return records;
    }

    void Register(string const& handset)
    {
        Send("hs_registration start");
        Ask("sim register " + handset, "reason=success");
    }

    TemporaryRoot root;
    Core::Object core;
    Witness witness;
    UsbBus bus;
    std::future<int> running;
};

string Device_(char const* action, char const* product, char const* subsystem)
{
    return string(action) + " " + product + " " + subsystem;
}

TEST_F(Daemon, ReportsItsKeptHandsetsBeforeTheEndOfStartUp)
{
    Start(DECT_);
    EXPECT_THAT(Ask("sim register", "error input"), HasSubstr("code=sim register"));
    Register("0000000001");
    Send("hs_registration start");
    Send("sim register 0000000002 \"Front desk\"");
    EXPECT_THAT(witness.Until("reason=success"),
                ElementsAre(HasSubstr("status=started"), HasSubstr("change=new id=2"),
                            HasSubstr("status=stopped")));
    Ask("hs_delete hs1", "change=deleted id=1");
    Stop();

    EXPECT_THAT(Start(DECT_), ElementsAre(HasSubstr("tel_serial="),
                                          AllOf(HasSubstr("change=new id=2 ipui=0000000002"),
                                                HasSubstr("name=Front desk")),
                                          READY_));
}

TEST_F(Daemon, RoutesByLivePushesAndShowsThemWithoutSecrets)
{
    Start(string(DECT_) + "dect.pincode=7391\n"
                          "sip.lines[0].enabled=1\nsip.lines[0].password=hunter2\n"
                          "sip.lines[1].enabled=1\nsip.lines[2].enabled=0\n");
    EXPECT_THAT(witness.Until("account=line1"), SizeIs(2));
    Register("0000000001");
    EXPECT_THAT(Ask("try_dial 1 112", "status try_dial"), HasSubstr("dest= dialed=112 source=hs1"));

    for (char const* push :
         {"set_out_mask line0 1A", "set_out_mask line1 1", "set_out_mask line2 1",
          "set_digit_map line0 1xx", "set_fwd_timeout line1 555 15000",
          "set_hs_name hs1 \"Hall phone\"", "set_pin 7391"}) {
        Send(push);
    }
    EXPECT_THAT(Ask("try_dial 1 112", "status try_dial"), HasSubstr("dest=line0"));
    EXPECT_THAT(Ask("try_dial 1 5551", "status try_dial"), HasSubstr("dest=line1"));
    EXPECT_THAT(Ask("try_dial_ext 112", "try_dial_ext"), HasSubstr("dest_hs1=01 "));
    EXPECT_THAT(Ask("try_dial 4 112", "error try_dial"), HasSubstr("code=4"));
    Send("set_out_mask line0 ");
    EXPECT_THAT(Ask("try_dial 1 112", "status try_dial"), HasSubstr("dest=line1"));

    EXPECT_THAT(Status(), AllOf(HasSubstr("line0 digit map: 1xx\n"),
                                HasSubstr("line1 forward if timeout: 555\n"),
                                HasSubstr("hs1 name: Hall phone\n"), Not(HasSubstr("hunter2")),
                                Not(HasSubstr(": 7391\n")), HasSubstr("refused commands: 0\n")));
}

TEST_F(Daemon, RefusesMalformedCommandsAndEndsWellOnSigterm)
{
    Start(DECT_);
    for (string const command : {"frobnicate", "poll now", "try_dial", "set_dnd line0 1",
                                 "hs_delete hs", "set_files_path \"/open", "get_contacts q9 1 0",
                                 "sim call in 1\t2", "sim", "status full", "delete_call 0000"}) {
        EXPECT_THAT(Ask(command, "error input"),
                    AllOf(HasSubstr("code=" + command + " "), HasSubstr("severity=high")));
    }
    EXPECT_THAT(Ask("status /nowhere/status", "event status"), HasSubstr("status=failure"));

    // Cut to what the daemon reads at once, it would be a valid command.
    string const overlong = "sim action forward" + string(9000, ' ') + "x";
    EXPECT_THAT(Ask(overlong, "error input"), HasSubstr("severity=high"));

    string const status = Status();
    kill(std::stoi(status.substr(status.find("pid: ") + 5)), SIGTERM);
    EXPECT_EQ(running.get(), 0);
}

TEST_F(Daemon, KeepsFiltersAndExportsTheHistory)
{
    string const keys = string(DECT_) + "db.history_max=3\n";
    Start(keys);
    Send("sim active in 111");
    EXPECT_THAT(Query("get_active_calls"), ElementsAre(HasSubstr("\t111\t")));
    EXPECT_THAT(Ask("sim call in 111 12 16", "event call"),
                EndsWith("duration=12 num_par_calls=1 status=finished type=incoming"));
    EXPECT_THAT(Query("get_active_calls"), ElementsAre());
    for (char const* call : {"missed 222 0 32", "out 3,3 5 48", "out 444 5 64"}) {
        Send(string("sim call ") + call);
    }
    Stop();

    Start(keys);
    EXPECT_THAT(Query("get_history2", "8000 1"),
                ElementsAre(StartsWith("out\t0002\t"), StartsWith("missed\t0001\t")));
    for (char const* filter : {"- mis", "-00000020 -", "00000020-0000002F -", "- - \"22\""}) {
        EXPECT_THAT(Query("get_filtered_history_lite2", string("8000 0 ") + filter),
                    ElementsAre(HasSubstr("\t222\t")))
            << filter;
    }

    Send("set_files_path \"/media/my disk\"");
    EXPECT_THAT(Query("get_history2", "8000 0"), ElementsAre());
    Send("set_files_path");
    Send("delete_call 0003");
    EXPECT_THAT(Ask("copy_history_csv \"/tmp/a b\"", "status=csv"), HasSubstr("result=success"));
    EXPECT_THAT(root.Read("/tmp/a b"), AllOf(HasSubstr(",\"3,3\","), Not(HasSubstr("444"))));
    EXPECT_THAT(Ask("copy_history_csv \"/no/x\"", "status=csv"), HasSubstr("result=failure"));
}

// Its files may be on a storage that anybody has prepared, with links to the router's own files.
TEST_F(Daemon, NeitherWritesNorReadsThroughALink)
{
    struct {
        char const* link;
        char const* command;
        char const* report;
    } const cases[] = {
        {"/media/s/orlo.history_calls", "sim call in 111", "error io"},
        {"/media/s/orlo.history_calls.new", "dump_history", "error io"},
        {"/media/s/orlo.phonebook.new", "read_contacts \"/tmp/new\" \"replace\"", "error io"},
        {"/tmp/a.csv", "copy_history_csv \"/tmp/a.csv\"", "result=failure"},
        {"/var/run/status", "status full /var/run/status", "status=failure"},
    };
    root.Write("/tmp/new", "orlo\t\np\t0000\tAl\tBo\tw\t3\t\nc\tFFFF\t\n");
    root.Write("/etc/victim", "in\t0001\t16\tline0\ths1\t999\tVictim\t30\n");
    root.Write("/media/s/empty", "");
    Start(DECT_);
    Send("set_files_path \"/media/s\"");
    for (auto const& [link, command, report] : cases) {
        std::filesystem::create_symlink(root.Path("/etc/victim"), root.Path(link));
        EXPECT_THAT(Ask(command, report), HasSubstr(report)) << command;
    }
    Send("set_files_path");
    Send("set_files_path \"/media/s\"");
    EXPECT_THAT(Query("get_history2", "8000 0"), ElementsAre()) << "read through the link";
    EXPECT_EQ(root.Read("/etc/victim"), "in\t0001\t16\tline0\ths1\t999\tVictim\t30\n");

    // Nor through a directory on the way that a link has taken the place of meanwhile.
    std::filesystem::rename(root.Path("/media/s"), root.Path("/media/t"));
    std::filesystem::create_directory_symlink(root.Path("/etc"), root.Path("/media/s"));
    for (char const* const command : {"sim call in 111", "dump_history"}) {
        EXPECT_THAT(Ask(command, "error io"), HasSubstr("error io")) << command;
    }
    EXPECT_FALSE(root.Exists("/etc/orlo.history_calls"));
    EXPECT_FALSE(root.Exists("/etc/orlo.history_calls.new"));

    // Nor does a pipe in a file's place hold it up.
    std::filesystem::remove(root.Path("/media/s"));
    std::filesystem::rename(root.Path("/media/t"), root.Path("/media/s"));
    std::filesystem::remove(root.Path("/media/s/orlo.history_calls"));
    ASSERT_EQ(mkfifo(root.Path("/media/s/orlo.history_calls").c_str(), 0600), 0);
    EXPECT_THAT(Ask("sim call in 111", "error io"), HasSubstr("error io"));
    EXPECT_THAT(Query("get_history2", "8000 0"), ElementsAre());
}

TEST_F(Daemon, AnswersAQueryLargerThanTheSocketBuffer)
{
    Start(string(DECT_) + "db.history_max=8000\n");
    Send("sim history 8000");
    EXPECT_THAT(Query("get_history2", "8000 0"), SizeIs(8000));
}

TEST_F(Daemon, ImportsContactsInEachMode)
{
    root.Write("/tmp/old",
               "orlo\t\np\t0000\tZoe\tAbel\tm\t1\t\np\t0001\tAl\tBo\tf\t2\t\nc\tFFFF\t\n");
    root.Write("/tmp/new", "orlo\t\np\t0000\tAl\tBo\tw\t3\t\nc\tFFFF\t\n");
    string const zoe = "0000\tZoe\tAbel\t1\tm";
    std::pair<string, Texts> const cases[] = {
        {"replace", {"0000\tAl\tBo\t3\tw"}},
        {"overwrite", {"0001\tAl\tBo\t3\tw", zoe}},
        {"extend", {"0001\tAl\tBo\t2\tf\t3\tw", zoe}},
        {"duplicate", {"0001\tAl\tBo\t2\tf", "0002\tAl\tBo\t3\tw", zoe}},
    };
    Start(DECT_);
    for (auto const& [mode, records] : cases) {
        Send("read_contacts \"/tmp/old\" \"replace\"");
        Send("read_contacts \"/tmp/new\" \"" + mode + "\"");
        EXPECT_EQ(Query("get_sorted_contacts", "fn 8000 0"), records) << mode;
    }
    Stop();
    Start(DECT_);
    EXPECT_THAT(Query("get_contacts", "1 0"), ElementsAre(zoe));
}

TEST_F(Daemon, HasReportedItsAdaptersLossWhenUnpluggingReturns)
{
    ASSERT_FALSE(bus.Add("dect", false).Failed());
    Start(DECT_);
    ASSERT_FALSE(bus.Add("BR-5210", false).Failed());
    ASSERT_FALSE(bus.Remove().Failed());
    EXPECT_THAT(Status(), HasSubstr("adapter: dect\n"));

    ASSERT_FALSE(bus.Remove().Failed());
    EXPECT_THAT(witness.Take(), ElementsAre(Device_("removed", Product::ORVA_DECT, "usb"),
                                            AllOf(StartsWith("error usb"), EndsWith("=fatal"))));
    EXPECT_EQ(running.get(), 1);
    EXPECT_TRUE(bus.Remove().Failed());

    Configure(FXS_);
    EXPECT_EQ(Execute(), 1);
    EXPECT_THAT(witness.Take(), ElementsAre(StartsWith("error usb")));
    Start(DECT_);
}

TEST_F(Daemon, TakesOnAnAdapterThatTheModuleAcceptsAfterItsStart)
{
    Start(DECT_);
    ASSERT_FALSE(bus.Add("dect", false).Failed());
    ASSERT_FALSE(bus.Remove().Failed());
    Status();

    ASSERT_FALSE(bus.Add("dect", false).Failed());
    root.Write("/tmp/new.conf", "");
    std::filesystem::rename(root.Path("/tmp/new.conf"), root.Path("/var/run/orlo.conf"));
    Status();
    Status(); // by now it has been round its loop
    ASSERT_FALSE(bus.Remove().Failed());
    EXPECT_THAT(witness.Take(), testing::Contains(StartsWith("error usb")));
    EXPECT_EQ(running.get(), 1);
}

TEST_F(Daemon, AsksForDectFirmwareUntilAFlashWorks)
{
    Start(DECT_);
    Send("sim flash fail");
    Stop("sim firmware 0400");
    root.Write("/tmp/good", "orlo-firmware dect 0512\n");
    root.Write("/tmp/other", "orlo-firmware BR-5210 0512\n");
    for (char const* image : {"/tmp/missing", "/tmp/other", "/tmp/good"}) {
        EXPECT_EQ(Execute({"--update", image, "--force"}), 1) << image;
    }
    EXPECT_EQ(Execute(), 1);
    EXPECT_THAT(witness.Take(),
                ElementsAre("event fwu status=started",
                            HasSubstr("wrong_dongle_fw_version dongle=dect found=0400 "
                                      "required=0512 severity=fatal")));

    EXPECT_EQ(Execute({"--update", "/tmp/good", "--force"}), 0);
    EXPECT_THAT(witness.Take(), ElementsAre(EndsWith("=started"), "event fwu status=stopped"));
    Start(DECT_);
}

TEST_F(Daemon, MovesAnFxsAdapterBetweenBootloaderAndFirmware)
{
    Texts const boot = {"--device", "/dev/ttyACM0", "--boot"};
    Texts const up = {Device_("removed", Product::BR5211_BOOTLOADER, "tty"),
                      Device_("added", Product::BR5211_FIRMWARE, "usb")};
    Texts const down = {Device_("removed", Product::BR5211_FIRMWARE, "usb"),
                        Device_("added", Product::BR5211_BOOTLOADER, "tty")};
    Configure(FXS_);
    ASSERT_FALSE(bus.Add("BR-5211", true).Failed());
    EXPECT_THAT(witness.Take(), ElementsAre(down[1]));

    EXPECT_EQ(Execute(boot), 0);
    EXPECT_EQ(witness.Take(), up);
    Start(FXS_);
    Stop("exit bootloader");
    EXPECT_EQ(witness.Take(), down);

    EXPECT_EQ(Execute(boot), 0);
    Start(FXS_);
    Stop("sim firmware 1.0");
    EXPECT_EQ(Execute(), 1);
    EXPECT_EQ(witness.Take(), down);
    EXPECT_EQ(Execute(boot), 1);
    EXPECT_THAT(witness.Take(), ElementsAre(AllOf(HasSubstr("dongle=fxs found=1.0"),
                                                  HasSubstr("required_br5211=2.1.0"))));

    root.Write("/tmp/image", "orlo-firmware BR-5211 2.1.0\n");
    EXPECT_EQ(Execute({"--update", "/tmp/image", "--force", "--device", "/dev/ttyACM0"}), 0);
    EXPECT_THAT(witness.Take(), testing::IsSupersetOf(up));
    Start(FXS_);
}

} // namespace
