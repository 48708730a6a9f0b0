/*
 * Breaks the host's write of a file, by a size limit or by SIGKILL, and checks that the old
 * content survives and the daemon ends. Each of the four trials runs the host as a separate
 * process below a new root, so that neither limit nor signal hits the test. The trap is set only
 * once the daemon is up and the old content has been read.
 */
#include "support/children.h"
#include "support/eventually.h"
#include "support/host_program.h"
#include "support/temporary_root.h"

#include <gmock/gmock.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/resource.h>

namespace {

bool IsRunning(pid_t pid)
{
    // A process that is gone has no such file, and a zombie has an empty one; peek gives EOF for
    // both.
    return std::ifstream("/proc/" + std::to_string(pid) + "/cmdline").peek() != EOF;
}

// Leaves room for what the log still gets, but for neither of the two files.
void FillTheDisk(pid_t host)
{
    rlimit const room{1500, 1500};
    EXPECT_EQ(prlimit(host, RLIMIT_FSIZE, &room, nullptr), 0);
}

// The kernel sends the signal from within the first write to a file of the directory.
void KillAtFirstWrite(pid_t host, Io::Descriptor const& directory)
{
    // Owner and signal are set before F_NOTIFY arms the watch, as the default signal would be
    // SIGIO. The descriptor has to stay open for the watch to last.
    EXPECT_TRUE(fcntl(directory.Get(), F_SETOWN, host) == 0 &&
                fcntl(directory.Get(), F_SETSIG, SIGKILL) == 0 &&
                fcntl(directory.Get(), F_NOTIFY, DN_MODIFY) == 0);
}

TEST(BrokenWrite, LeavesTheOldFileAndNoDaemon)
{
    struct {
        std::string directory;
        std::string name;
        std::string lines;
    } const writes[] = {
        {"/etc/", "startup-config", "save\n"},
        {"/var/run/", "orlo.conf", "no orlo simulate-device-event\norlo simulate-device-event\n"},
    };

    auto const handler = std::signal(SIGXFSZ, SIG_IGN); // a real full disk sends none
    for (auto const& [directory, name, lines] : writes) {
        for (bool const killed : {false, true}) {
            SCOPED_TRACE(name + (killed ? ", killed" : ", full"));
            TemporaryRoot const root;
            HostProgram host(
                {HostProgram::Path(), "--root", root.Path("/"), "--daemon", ORLO_DAEMON});
            for (char const id : std::string("0123456789")) {
                host.Send(std::string("orlo sip ") + id + "\nname " + std::string(100, 'x') + "\n");
            }
            host.Send("orlo dect base serial 02C4A1B7E0\n"); // a new adapter would cause a save
            host.Send("service orlo\norlo simulate-device-event\nsave\necho ready\n");
            ASSERT_TRUE(host.Await("ready\n"));
            std::set<pid_t> daemons;
            ASSERT_TRUE(Eventually([&] {
                return root.Exists("/var/run/orlo-input.socket") &&
                       !(daemons = ChildrenOf(host.Pid())).empty();
            }));
            std::string const old = root.Read(directory + name);

            // The size limit holds for the log too, so it has to start from nothing.
            std::filesystem::resize_file(root.Path("/var/log/messages"), 0);
            Io::Descriptor const watched(open(root.Path(directory).c_str(), O_RDONLY | O_CLOEXEC));
            killed ? KillAtFirstWrite(host.Pid(), watched) : FillTheDisk(host.Pid());
            host.Send("orlo sip 0 login changed\n" + lines);

            EXPECT_EQ(host.Finish(), killed ? -1 : 1) << host.Output();
            EXPECT_EQ(root.Read(directory + name), old);
            // A killed host cannot tidy up, so its unfinished file stays beside the old one. After
            // a write that merely failed it has to be gone.
            EXPECT_EQ(root.Exists(directory + name + ".new0"), killed);
            EXPECT_TRUE(Eventually([&] { return !IsRunning(*daemons.begin()); }));
        }
    }
    std::signal(SIGXFSZ, handler);
}

} // namespace
