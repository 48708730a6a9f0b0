#include "daemon/daemon.h"

#include "product.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>

#include <poll.h>
#include <sys/socket.h>

namespace {

constexpr size_t LONGEST_COMMAND_ = 8192;

void ReportNoAdapter_(Feedback const& feedback)
{
    feedback.Error("fatal", "usb", "-4", "no_device");
}

} // namespace

int Daemon::Run(Config const& config, Feedback const& feedback)
{
    bool const dect = config.Text("app.ext_to_int") == "0";
    auto adapter = Adapter::Find(dect ? Adapter::Kind::DECT : Adapter::Kind::FXS);
    if (!adapter || adapter->GetMode() != Plug::Mode::RUNNING) {
        ReportNoAdapter_(feedback);
        return EXIT_FAILURE;
    }

    Daemon daemon(config, feedback, *adapter);
    if (!daemon.StartUp_()) {
        return EXIT_FAILURE;
    }
    while (!adapter->IsPulled()) {
        if (daemon.exitStatus_) {
            return *daemon.exitStatus_;
        }
        daemon.Serve_();
    }
    ReportNoAdapter_(feedback);
    return EXIT_FAILURE;
}

Daemon::Daemon(Config const& config, Feedback const& feedback, Adapter& adapter)
    : config_(config),
      feedback_(feedback),
      adapter_(adapter),
      commands_(Bind(config.Text("app.input_socket"), SOCK_DGRAM)),
      server_(Bind(config.Text("app.server_socket"), SOCK_STREAM))
{
    LoadLines_();
    LoadHandsets_();
    OpenFiles_("");
}

bool Daemon::StartUp_()
{
    if (!adapter_.HasRightFirmware()) {
        // An FXS adapter is flashed in its bootloader, so there it is the boot run that asks.
        if (adapter_.IsDect()) {
            adapter_.AskForFirmware(feedback_);
        }
        adapter_.SwitchTo(Plug::Mode::BOOTLOADER);
        return false;
    }

    // At the end of start-up the module compares the serial and the handsets with its own.
    ReportVersion_();
    for (auto const& [number, handset] : handsets_) {
        ReportHandset_(number, handset, "new");
    }
    feedback_.Event("init", {{"status", "stopped"}});

    for (Line& line : lines_) {
        if (line.enabled) {
            ReportLine_(line, "200", "registered", "OK");
        }
    }
    return true;
}

void Daemon::ReportVersion_() const
{
    Adapter::Memory const memory = adapter_.Recall();
    Feedback::Fields fields = {
        {"app_name", "orlo"},
        {"app_version", Product::VERSION},
        {"app_suffix", "stand-in"},
        {"tel_type", adapter_.IsDect() ? "dect" : "fxs"},
        {"tel_name", adapter_.Model()},
        {"tel_serial", memory.serial},
        {"tel_fw_version", memory.firmware},
    };
    if (adapter_.IsDect()) {
        fields.emplace_back("dect_rfpi", memory.serial);
    }
    feedback_.Status("runtime", fields);
}

// Sleeps until there is something to do, and does it.
void Daemon::Serve_()
{
    enum { COMMANDS, SERVER, ADAPTER, FIRST_CLIENT };
    std::vector<pollfd> sources = {
        {commands_.Get(), POLLIN}, {server_.Get(), POLLIN}, {adapter_.Changes(), POLLIN}};
    for (auto const& [token, client] : clients_) {
        sources.push_back({client.Get(), 0}); // only its hang-up is of interest
    }

    int timeout = -1;
    if (registrationEnd_) {
        auto const left =
            std::chrono::ceil<std::chrono::milliseconds>(*registrationEnd_ - Clock::now());
        timeout = std::max(static_cast<int>(left.count()), 0);
    }
    int const ready = poll(sources.data(), sources.size(), timeout);
    Check(ready >= 0 || errno == EINTR, "poll");
    if (ready == 0) {
        EndRegistration_("timeout");
    }

    auto source = sources.begin() + FIRST_CLIENT;
    for (auto client = clients_.begin(); client != clients_.end(); ++source) {
        client = source->revents != 0 ? clients_.erase(client) : std::next(client);
    }
    if (sources[SERVER].revents != 0) {
        AcceptClient_();
    }
    if (sources[COMMANDS].revents != 0) {
        ReceiveCommand_();
    }
}

void Daemon::AcceptClient_()
{
    Descriptor client = Accept(server_);
    std::string const token = "q" + std::to_string(++lastToken_);
    if (WriteAll(client, token + '\n')) {
        clients_.emplace(token, std::move(client));
    }
}

void Daemon::ReceiveCommand_()
{
    char text[LONGEST_COMMAND_];
    // With MSG_TRUNC the length is the datagram's, so that a command too long for the buffer is
    // refused rather than run as the other command that its beginning may be.
    ssize_t const length = recv(commands_.Get(), text, sizeof text, MSG_TRUNC);
    if (length >= 0) {
        auto const whole = static_cast<size_t>(length);
        Execute_({text, std::min(whole, sizeof text)}, whole <= sizeof text);
    }
}

void Daemon::Answer_(std::string const& token, Table const& records)
{
    auto const client = clients_.extract(token);
    Require(!client.empty());

    auto const count = static_cast<uint32_t>(records.size());
    std::string const head(reinterpret_cast<char const*>(&count), sizeof count);
    Check(WriteAll(client.mapped(), head + FormatTable(records)), "reply");
}

void Daemon::Exit_(Arguments arguments)
{
    if (!arguments[0].empty()) {
        Require(arguments[0] == "bootloader");
        adapter_.SwitchTo(Plug::Mode::BOOTLOADER);
    }
    exitStatus_ = EXIT_SUCCESS;
}

void Daemon::SimCrash_(Arguments)
{
    raise(SIGKILL); // as sudden as a real crash, but without a core file
}

void Daemon::SimFatal_(Arguments arguments)
{
    feedback_.Error("fatal", arguments[0], "1", arguments[1].empty() ? "simulated" : arguments[1]);
    exitStatus_ = EXIT_FAILURE;
}

void Daemon::SimFirmware_(Arguments arguments)
{
    Adapter::Memory memory = adapter_.Recall();
    memory.firmware = arguments[0];
    adapter_.Remember(memory);
    exitStatus_ = EXIT_SUCCESS; // the next start finds the new version
}

void Daemon::SimFlash_(Arguments arguments)
{
    Require(arguments[0] == "fail" || arguments[0] == "hang");
    Adapter::Memory memory = adapter_.Recall();
    memory.nextFlash = arguments[0];
    adapter_.Remember(memory);
}
