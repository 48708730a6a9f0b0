/*
 * Opens the daemon's UNIX sockets and sends its reports. Bind and Feedback share Attach_, which
 * copes with long paths. Events, statuses and errors all go through Send_, which connects a new
 * socket for each message, so a listener that was restarted gets the next one.
 */
#include "daemon/sockets.h"

#include <filesystem>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

namespace {

// Binds or connects. A path too long for an address is reached through its open directory.
bool Attach_(decltype(connect)* attach, Descriptor const& socket, std::string const& path)
{
    sockaddr_un address{.sun_family = AF_UNIX};
    std::string name = Resolve(path);
    // Declared outside the branch because the descriptor must stay open until attach has followed
    // the path under /proc.
    Descriptor directory;
    if (name.size() >= sizeof address.sun_path) {
        std::filesystem::path const deep = name;
        directory = Descriptor(open(deep.parent_path().c_str(), O_PATH));
        name = "/proc/self/fd/" + std::to_string(directory.Get()) + "/" + deep.filename().string();
    }
    // The copy adds no NUL, but the address starts out zeroed and its last byte is left alone.
    name.copy(address.sun_path, sizeof address.sun_path - 1);
    return attach(socket.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

void LimitWrites_(Descriptor const& socket, time_t seconds)
{
    timeval const limit{.tv_sec = seconds};
    setsockopt(socket.Get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

} // namespace

Descriptor Bind(std::string const& path, int type)
{
    Descriptor bound(socket(AF_UNIX, type | SOCK_NONBLOCK, 0));
    // Binding fails while the name exists, even if nobody uses the old socket.
    unlink(Resolve(path).c_str());

    // Makes the socket file accessible to its owner alone from the moment it appears. The mask
    // belongs to the whole process, so it is restored before Check can throw.
    mode_t const mask = umask(0177);
    bool const attached = Attach_(bind, bound, path);
    umask(mask);
    Check(attached && (type != SOCK_STREAM || listen(bound.Get(), SOMAXCONN) == 0), path);
    return bound;
}

Descriptor Accept(Descriptor const& listener)
{
    // On Linux the client does not inherit the listener's non-blocking mode, so its writes do
    // wait, and the limit below bounds them.
    Descriptor client(accept(listener.Get(), nullptr, nullptr));
    LimitWrites_(client, 5);
    return client;
}

void Feedback::Event(std::string const& system, Fields const& fields) const
{
    Send_("event", system, fields);
}

void Feedback::Status(std::string const& system, Fields const& fields) const
{
    Send_("status", system, fields);
}

void Feedback::Error(std::string const& severity, std::string const& system,
                     std::string const& code, std::string const& description, Fields fields) const
{
    fields.insert(fields.begin(),
                  {{"severity", severity}, {"code", code}, {"description", description}});
    Send_("error", system, fields);
}

void Feedback::Send_(std::string datagram, std::string const& system, Fields const& fields) const
{
    // A message reads "event", "system=history", "status=changed", each ended by a NUL. The
    // parentheses make a string first; a character plus a literal would be pointer arithmetic.
    datagram += '\0' + ("system=" + system) + '\0';
    for (auto const& [name, value] : fields) {
        // A NUL inside a value would start a field of its own.
        datagram += name + '=' + value.substr(0, value.find('\0')) + '\0';
    }

    Descriptor const channel(socket(AF_UNIX, SOCK_DGRAM, 0));
    LimitWrites_(channel, 1);
    if (Attach_(connect, channel, path_)) {
        send(channel.Get(), datagram.data(), datagram.size(), 0);
    }
}
