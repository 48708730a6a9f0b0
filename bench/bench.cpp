// Times are taken from outside, on orlo-host as a user runs it. Each benchmark gives its figure as
// its one counter, named by the unit, and its goal as its label.

#include "support/eventually.h"
#include "support/host_program.h"
#include "support/test_host.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include <malloc.h>
#include <poll.h>
#include <sys/inotify.h>

namespace {

using benchmark::State;

// Restart_ takes this off its time, WakeUps_ waits it out twice, and HeapHost moves its clock by
// it. It has to match the delay that a change really waits for: were that 2000 ms, Restart_ would
// give 500 ms too much.
constexpr Time::Span APPLY_DELAY_ = 1500ms;

// All of a line's settings that need no syntax check, and those that do.
constexpr char const* LINE_SETTINGS_ = R"(name "Front desk"
login front.desk.0123
password correct-horse-battery
domain sip.example.org
identity front.desk.0123
display-name "Front desk, ground floor"
registration-uri sip.example.org
proxy proxy.example.org:5060
reg-timeout 600
keepalive 30
disable-stun
melody 3
dtmf-mode sip-info
transport tls
audio-protocol srtp
priority 5
cadence 2
session-timer-mode disable
session-timer 900
tls-security-mode sips
disable-extended-keepalive
registration-retry 60
registration-first-retry 30
qos sip-so-prio 3
qos sip-dscp 26
qos rtp-so-prio 5
qos rtp-dscp 46
enable-blacklist
enable-whitelist-phonebook
codec g722
codec g711a
deny-interception
deny-pickup
dnd
forward +15550100
forward-if-busy +15550101
forward-if-timeout +15550102 20
dnd-schedule night
forward-schedule night
forward-if-busy-schedule night
forward-if-timeout-schedule night
dtmf-flash-signal
sdp-nat-rewrite
disable-force-registration-retry
admin-only
)";
// LoadFullModule adds these for the two heap benchmarks; the replay, restart and wake-up
// benchmarks do without them.
constexpr char const* CHECKED_LINE_SETTINGS_ = R"(digit-map 8[2-9]xxxxxxxxx|[2-9]xxxxxx|112
substitute (8>+7)x.
blacklist 900x.|809x.
whitelist 555x.
cadence-rule 0 1 555x.
cadence-rule 1 2 556x.
cadence-rule 2 3 557x.
)";

// A check that does not hold ends the whole run: the exception passes through the benchmark loop,
// and main prints its text.
void Require_(bool holds, std::string const& what)
{
    if (!holds) {
        throw std::runtime_error(what);
    }
}

void RequireSuccess_(std::string const& answers)
{
    for (char const* const level : {"warning: ", "error: "}) {
        if (size_t const at = answers.find(level); at != std::string::npos) {
            // Cuts out the one line, from its level to the line break. If there is no line break,
            // the count is huge and substr stops at the end of the text.
            throw std::runtime_error(answers.substr(at, answers.find('\n', at) - at));
        }
    }
}

// Six handsets, and SIP lines that ring them all.
std::string Configuration_(int lines, std::string const& settings)
{
    std::ostringstream text;
    std::string masks;
    // The schedule comes before the SIP lines, because settings of theirs such as dnd-schedule
    // name it.
    text << "schedule night\nservice orlo\n";
    for (int handset = 1; handset <= 6; ++handset) {
        std::string const ipui = "00A1B2C3D" + std::to_string(handset);
        text << "orlo dect handset " << ipui << "\n";
        for (char const* const setting : {"name Kitchen", "deny-pickup", "deny-interception"}) {
            text << "orlo dect handset " << ipui << " " << setting << "\n";
        }
        // Gathered here once and repeated below for each SIP line: an incoming and an outgoing
        // mask for each of six handsets, which makes 12 settings.
        masks += "incoming-mask " + ipui + "\noutgoing-mask " + ipui + "\n";
    }
    for (int line = 1; line <= lines; ++line) {
        text << "orlo sip " << line << "\n";
        // The settings have to end in a line break, since the masks follow them directly.
        // Otherwise the first mask would become part of the last setting.
        std::istringstream rest(settings + masks);
        for (std::string setting; std::getline(rest, setting);) {
            text << "orlo sip " << line << " " << setting << "\n";
        }
    }
    return text.str();
}

std::string SixHundredLines_()
{
    std::string const text = Configuration_(10, LINE_SETTINGS_);
    // The text has 606 lines: 2 at the top, 4 for each of 6 handsets, and 58 for each of 10 SIP
    // lines (the opening one, 45 settings and 12 masks). Taking out one setting leaves 596 and
    // ends the run here, instead of timing a shorter replay under the same name.
    Require_(std::ranges::count(text, '\n') >= 600, "the configuration is too short");
    return text;
}

template <class Work>
double Milliseconds_(Work work)
{
    auto const start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The number behind `field` in a file of /proc.
double ReadField_(std::filesystem::path const& file, std::string const& field)
{
    std::ifstream words(file);
    // Whole words are compared, so `field` must bring its colon, as in "VmHWM:". If the field is
    // missing or the file does not open, the stream has failed by the end of the loop, and reading
    // the number fails too.
    for (std::string word; words >> word && word != field;) {
    }
    double value = 0;
    Require_(static_cast<bool>(words >> value), "no " + field + " in " + file.string());
    return value;
}

// The history's file is listed once the daemon is ready and no change waits for a restart.
void AwaitDaemon_(auto& host)
{
    Require_(Eventually([&host] { return host.Run("ls dect:").find(".csv") != std::string::npos; }),
             "the daemon does not start");
}

// An orlo-host process of its own, with a temporary directory as its root. Commands go in through
// Run, which returns once they are answered; End comes last, as it waits for the exit and checks
// how the session went.
class Host : public HostProgram {
public:
    explicit Host(TemporaryRoot const& root) : HostProgram({Path(), "--root", root.Path("/")}) {}

    // Gives the answers. They are read while the lines are sent, as neither fits into a pipe.
    std::string_view Run(std::string const& lines)
    {
        // Output() holds the answers since the start of the process, so this marks where the new
        // ones begin. The result is a view and not a copy; History_ is done with its view before
        // it calls End.
        size_t const start = Output().size();
        // The future's destructor waits for the thread, so `lines` is no longer in use when Run
        // returns or throws.
        auto const sent = std::async(std::launch::async, [&] {
            Send(lines);
            // The line break in front ends a last command that came without one, such as "ls
            // dect:". The host takes commands in order, so the echoed mark follows their answers.
            Send("\necho @end\n");
        });
        Require_(Await("@end\n"), "the host does not answer");
        return std::string_view(Output()).substr(start);
    }

    void StartDaemon(std::string const& settings = "")
    {
        Run(settings + "\nservice orlo\norlo simulate-device-event");
        AwaitDaemon_(*this);
    }

    std::filesystem::path Proc() const { return "/proc/" + std::to_string(Pid()); }

    void End()
    {
        // What went to the error stream is reported first, in the host's own words. The output is
        // searched only after a bad exit status, and the general message remains for a failure
        // that neither of them explains.
        int const status = Finish();
        RequireSuccess_(Errors());
        if (status != 0) {
            RequireSuccess_(Output());
        }
        Require_(status == 0, "the host has failed");
    }
};

double SettingCommand_(int count)
{
    std::string lines;
    for (int index = 0; index < count; ++index) {
        // The values run from 100 to 1099 and start again, so two neighbouring commands differ and
        // each one changes the setting.
        lines += "orlo sip 1 reg-timeout " + std::to_string(100 + index % 1000) + "\n";
    }
    TemporaryRoot const root;
    Host host(root);
    // Creates the SIP line and leaves its mode beforehand, to keep both out of the time.
    host.Run("orlo sip 1\nexit");
    double const time = Milliseconds_([&] { host.Run(lines); });
    host.End();
    // From milliseconds for the lot to microseconds for one: 140 ms for 20,000 commands give 7 us.
    return 1000 * time / count;
}

double Replay_()
{
    TemporaryRoot const root;
    root.Write("/etc/startup-config", SixHundredLines_());
    // The temporary Host is made and destroyed within the lambda, so process start and exit count,
    // while writing the configuration does not.
    return Milliseconds_([&] { Host(root).End(); });
}

double ReplayMemory_()
{
    TemporaryRoot const root;
    root.Write("/etc/startup-config", SixHundredLines_());
    Host host(root);
    // Sends just the mark and waits for its echo, so the peak is read from a host that already
    // answers commands.
    host.Run("");
    double const peak = ReadField_(host.Proc() / "status", "VmHWM:");
    host.End();
    // The kernel gives the figure in KiB; 13312 becomes 13 MiB.
    return peak / 1024;
}

// The new process shows in the opening of the daemon's program file.
double Restart_()
{
    TemporaryRoot const root;
    Host host(root);
    host.StartDaemon(SixHundredLines_());

    // The watch is set once the first daemon runs, so the opening for that start is not taken for
    // the restart.
    Io::Descriptor const watch(inotify_init1(IN_CLOEXEC));
    inotify_add_watch(watch.Get(), TestHost::DaemonPath().c_str(), IN_OPEN);
    double const time = Milliseconds_([&] {
        // Send does not wait for an answer as Run does; the time ends with the event from the
        // watch.
        host.Send("orlo sip 1 login alice\n");
        pollfd opened = {watch.Get(), POLLIN, 0};
        // A result of 0 means that 10 s have passed without an event, and -1 an error; both end
        // the run.
        Require_(poll(&opened, 1, 10000) == 1, "the daemon is not restarted");
    });
    AwaitDaemon_(host);
    host.End();
    // If 1540 ms pass from the command to the opening, 1500 of them are the delay, and the result
    // is 40 ms.
    return time - APPLY_DELAY_.count();
}

// What the library needs to build and print the same document from names and texts at hand.
double PugixmlAlone_(std::string_view answer)
{
    pugi::xml_document shown;
    // The answer goes on after the document, with the mark of Run at the least, so it is cut
    // behind the last ">".
    shown.load_buffer(answer.data(), answer.rfind('>') + 1);

    // Drops what it is given, so that print does its formatting without any cost for output.
    struct : pugi::xml_writer {
        void write(void const*, size_t) override {}
    } nowhere;
    return Milliseconds_([&] {
        pugi::xml_document built;
        pugi::xml_node history = built.append_child("response").append_child("call_history");
        // The parsed answer is the source of names and texts. It was parsed before the clock
        // started, so the time covers building and printing.
        for (pugi::xml_node const record : shown.first_child().first_child()) {
            pugi::xml_node call = history.append_child("call");
            for (pugi::xml_node const field : record) {
                call.append_child(field.name()).text() = field.child_value();
            }
        }
        built.print(nowhere, "    ");
    });
}

struct HistoryTimes {
    double shown;
    double pugixmlAlone;
};

HistoryTimes History_(int records)
{
    TemporaryRoot const root;
    Host host(root);
    host.StartDaemon("orlo call-history length 8000");
    host.Run("orlo rpc \"sim history " + std::to_string(records) + "\"");
    // Records count from 0: of 2000 the last is 1999. If that one can be shown, the history is as
    // long as asked for.
    std::string const last = "show orlo call-history " + std::to_string(records - 1);
    Require_(host.Run(last).find("<call>") != std::string::npos, "the history is too short");

    std::string_view answer;
    double const shown = Milliseconds_([&] { answer = host.Run("show orlo call-history"); });
    // Both times belong to the same answer, so their ratio compares equal documents.
    HistoryTimes const times = {shown, PugixmlAlone_(answer)};
    host.End();
    return times;
}

double WakeUps_(Time::Span span)
{
    TemporaryRoot const root;
    Host host(root);
    host.StartDaemon(SixHundredLines_());

    auto const count = [&host] {
        double sum = 0;
        for (auto const& thread : std::filesystem::directory_iterator(host.Proc() / "task")) {
            // A thread that blocks gives up the processor voluntarily, so each wait adds one to
            // its count. The threads summed are those of the host; the daemon is another process.
            sum += ReadField_(thread.path() / "status", "voluntary_ctxt_switches:");
        }
        return sum;
    };
    std::this_thread::sleep_for(2 * APPLY_DELAY_); // for what the start has left to do
    double const before = count();
    std::this_thread::sleep_for(span);
    double const after = count();
    host.End();
    return after - before;
}

// The heap can be measured only from inside, and a thousand applies take a clock that jumps.
class HeapHost : public TestHost {
public:
    explicit HeapHost(Options options) : TestHost(std::move(options)) {}

    double HeapKiB()
    {
        Settle();
        struct mallinfo2 const heap = mallinfo2();
        // uordblks leaves out the blocks that malloc maps directly, so hblkhd adds them.
        return static_cast<double>(heap.uordblks + heap.hblkhd) / 1024;
    }

    void Apply(std::string const& change)
    {
        RequireSuccess_(Run(change));
        // Moves the host's clock past the delay instead of waiting; 1000 applies would otherwise
        // take 1500 s.
        Advance(APPLY_DELAY_);
        AwaitDaemon_(*this);
    }

    void LoadFullModule()
    {
        Core::Module::Object* const module = GetRouter().Load(ModulePath());
        // The host was made with `boot` false so that the module is loaded before the boot.
        Require_(module != nullptr && Boot(), "the module does not load");
        std::istringstream lines(
            Configuration_(10, std::string(LINE_SETTINGS_) + CHECKED_LINE_SETTINGS_));
        for (std::string line; std::getline(lines, line);) {
            RequireSuccess_(Run(line));
        }
        Advance(APPLY_DELAY_);
        Run("orlo simulate-device-event");
        AwaitDaemon_(*this);
    }
};

double Heap_()
{
    HeapHost host({.boot = false});
    double const before = host.HeapKiB();
    host.LoadFullModule();
    return host.HeapKiB() - before;
}

double HeapGrowth_(int applies)
{
    HeapHost host({.boot = false});
    host.LoadFullModule();
    auto const heapAfter = [&host](int count) {
        for (int index = 0; index < count; ++index) {
            // Every apply has to change something. Ten of them end with melody 2 and the next
            // series starts with 1; the configuration itself has 3.
            host.Apply(index % 2 == 0 ? "orlo sip 1 melody 1" : "orlo sip 1 melody 2");
        }
        return host.HeapKiB();
    };
    // What the first ten applies allocate once and keep is part of both figures, and so does not
    // count as growth.
    double const before = heapAfter(10);
    return heapAfter(applies) - before;
}

struct Row {
    char const* what;
    char const* unit;
    char const* goal;
    int runs; // the median is given
    // A plain function pointer, so a lambda in the table cannot capture anything.
    double (*measure)();
};

// clang-format off
constexpr Row ROWS_[] = {
    {"a setting command, of 20,000 piped", "us", "7 us", 9, [] { return SettingCommand_(20000); }},
    {"a setting command, of 200,000 piped", "us", "the same", 3, [] { return SettingCommand_(200000); }},
    {"start, replay of 600 lines, and exit", "ms", "40 ms", 21, Replay_},
    {"from the end of the delay to the new daemon", "ms", "50 ms", 5, Restart_},
    {"call history of 2000 records", "ms", "", 5, [] { return History_(2000).shown; }},
    {"call history of 8000 records", "ms", "4 times that", 5, [] { return History_(8000).shown; }},
    {"call history of 8000 against pugixml alone", "times", "3 times", 5, [] {
        auto const [shown, pugixmlAlone] = History_(8000);
        return shown / pugixmlAlone;
    }},
    {"wake-ups of an idle host in 20 s", "", "0 (the history's timer: one in 300 s)", 1, [] { return WakeUps_(20s); }},
    {"the module's heap, 10 full lines and 6 handsets", "KiB", "256 KiB", 1, Heap_},
    {"the heap's growth over 1000 applies", "KiB", "none", 1, [] { return HeapGrowth_(1000); }},
    {"the host's peak resident memory in the replay", "MiB", "13 MiB", 5, ReplayMemory_},
    {"libzykOrlo.so for MIPS32, stripped", "KiB", "512 KiB", 1, [] {
        return static_cast<double>(std::filesystem::file_size(MIPS_MODULE)) / 1024;
    }},
};
// clang-format on

class Table final : public benchmark::BenchmarkReporter {
    bool ReportContext(Context const& context) override
    {
        PrintBasicContext(&GetErrorStream(), context);
        std::printf("\n%-48s %8s %-6s %s\n", "", "measured", "", "goal");
        return true;
    }

    void ReportRuns(std::vector<Run> const& runs) override
    {
        for (Run const& run : runs) {
            // With several repetitions the library reports the single runs and then aggregates, of
            // which the median is printed. A row with one run has no aggregates, so the run itself
            // is printed.
            if (run.repetitions == 1 || run.aggregate_name == "median") {
                auto const& [unit, figure] = *run.counters.begin();
                std::printf("%-48s %8.1f %-6s %s\n", run.run_name.function_name.c_str(),
                            figure.value, unit.c_str(), run.report_label.c_str());
                std::fflush(stdout);
            }
        }
    }
};

} // namespace

int main(int count, char** arguments)
try {
    // The C library has read it at the start, so it still holds here, but the host processes do
    // not inherit it.
    unsetenv("GLIBC_TUNABLES"); // meant for this process alone

    for (Row const& row : ROWS_) {
        auto const run = [&row](State& state) {
            while (state.KeepRunning()) {
                state.counters[row.unit] = row.measure();
            }
            state.SetLabel(row.goal);
        };
        // One iteration keeps the library from repeating a measurement to fill its own minimum
        // time. The figure is the counter; the library's own timing is not shown.
        benchmark::RegisterBenchmark(row.what, run)->Iterations(1)->Repetitions(row.runs);
    }
    benchmark::Initialize(&count, arguments);
    if (benchmark::ReportUnrecognizedArguments(count, arguments)) {
        return EXIT_FAILURE;
    }
    Table table;
    benchmark::RunSpecifiedBenchmarks(&table);
} catch (std::exception const& error) {
    std::fprintf(stderr, "unable to measure: %s\n", error.what());
    return EXIT_FAILURE;
}
