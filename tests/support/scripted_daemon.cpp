/*
 * Plays the daemon's part towards the host: it takes commands, serves queries, sends feedback, and
 * directs the puppet processes that run in place of the real program. A thread sleeps in epoll
 * and, once anything stirs, creates an Access, which locks the state and works off all that is
 * waiting. The test's calls do the same before they look at the state or change it, so they never
 * depend on how far the thread has come. Calls that wait do so on the condition variable, which
 * every Access notifies.
 */
#include "support/scripted_daemon.h"

#include "host/io/root.h"
#include "support/children.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using Kind = ScriptedDaemon::Kind;
using Part = ScriptedDaemon::Reply::Part;
using Texts = ScriptedDaemon::Texts;

constexpr char const* INPUT_ = "orlo-input.socket";
constexpr char const* SERVER_ = "orlo-server.socket";
constexpr char const* FEEDBACK_ = "orlo-notify.fb";
constexpr char const* CONTROL_ = "puppet.socket";

// Only there to make a broken test fail instead of hang.
constexpr std::chrono::seconds LIMIT_{30};

// Binds or connects, through the open directory, so that the depth of the root does not matter.
bool Attach_(decltype(connect)* attach, Io::Descriptor const& socket,
             Io::Descriptor const& directory, char const* name)
{
    sockaddr_un address{.sun_family = AF_UNIX};
    snprintf(address.sun_path, sizeof address.sun_path, "/proc/self/fd/%d/%s", directory.Get(),
             name);
    return attach(socket.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

bool Transmit_(Io::Descriptor const& socket, std::string const& data)
{
    // Bounds the wait for a peer that does not read, which would otherwise block for good while
    // the mutex is held.
    timeval const limit{.tv_sec = LIMIT_.count()};
    setsockopt(socket.Get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    // A message sent in part counts as failed, just as an error does.
    return TEMP_FAILURE_RETRY(send(socket.Get(), data.data(), data.size(), MSG_NOSIGNAL)) ==
           static_cast<ssize_t>(data.size());
}

// Nothing when no message is waiting. A connection that has ended gives an empty one.
std::optional<std::string> Receive_(Io::Descriptor const& socket)
{
    char data[16384];
    ssize_t const length = recv(socket.Get(), data, sizeof data, MSG_DONTWAIT);
    if (length < 0 && errno == EAGAIN) {
        return std::nullopt;
    }
    // Errors other than EAGAIN also give an empty text, so callers drop a broken connection like
    // one that has ended.
    return std::string(data, length < 0 ? 0 : static_cast<size_t>(length));
}

void End_(Io::Descriptor const& control, int status)
{
    // The puppet gets its exit status as a single byte over its control connection.
    Transmit_(control, std::string(1, static_cast<char>(status)));
}

// A socket that is hidden keeps its place in the watch list, and what it has received.
void Hide_(Io::Descriptor const& directory, std::string const& name, bool hidden)
{
    std::string const other = name + ".hidden";
    renameat(directory.Get(), (hidden ? name : other).c_str(), directory.Get(),
             (hidden ? other : name).c_str());
}

Texts Split_(std::string const& text, char separator)
{
    Texts pieces;
    std::istringstream stream(text);
    for (std::string piece; std::getline(stream, piece, separator);) {
        pieces.push_back(piece);
    }
    return pieces;
}

Kind KindOf_(Texts const& arguments)
{
    // The order decides when options are combined: a check is told by its first argument alone,
    // and --boot goes before --update. Whatever has none of these is a supervised run.
    if (!arguments.empty() && arguments[0].starts_with("--check-")) {
        return Kind::CHECK;
    }
    if (std::ranges::count(arguments, "--boot") != 0) {
        return Kind::BOOT;
    }
    return std::ranges::count(arguments, "--update") != 0 ? Kind::UPDATE : Kind::SUPERVISED;
}

} // namespace

ScriptedDaemon::Access::Access(ScriptedDaemon& daemon) : daemon_(daemon), lock_(daemon.mutex_)
{
    // The order matters. An exit command must find the puppet that called in before it, and a
    // query the client that connected before it; with commands served first, both would miss their
    // partner.
    daemon.ServePuppets_();
    daemon.ServeClients_();
    daemon.ServeCommands_();
    daemon.changed_.notify_all();
}

template <class Predicate>
bool ScriptedDaemon::Access::WaitUntil(Predicate holds)
{
    // The lock is given up while waiting, which lets the thread in to serve the sockets. The
    // predicate itself runs with the lock held.
    return daemon_.changed_.wait_for(lock_, LIMIT_, holds);
}

ScriptedDaemon::ScriptedDaemon()
{
    FailingAllocation::Exempt const exempt;
    std::string const directory = std::string(Io::Root::Get().View()) + "/var/run";
    directory_.Reset(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    activity_.Reset(epoll_create1(EPOLL_CLOEXEC));
    stop_.Reset(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    // Watched like the sockets, so that the destructor's write ends an epoll_wait that has no
    // limit.
    Watch_(stop_);
    input_ = Listen_(INPUT_, SOCK_DGRAM);
    server_ = Listen_(SERVER_, SOCK_STREAM);
    control_ = Listen_(CONTROL_, SOCK_SEQPACKET);
    statuses_[Kind::SUPERVISED] = UNTIL_EXIT;
    // Comes last, since the thread uses the descriptors and the statuses at once.
    thread_ = std::thread([this] { Serve_(); });
}

ScriptedDaemon::~ScriptedDaemon()
{
    eventfd_write(stop_.Get(), 1);
    thread_.join();
}

char const* ScriptedDaemon::Program()
{
    return ORLO_PUPPET;
}

Texts ScriptedDaemon::TakeCommands()
{
    Access const access(*this);
    return std::exchange(commands_, {});
}

std::optional<std::string> ScriptedDaemon::WaitForCommand(std::string const& prefix)
{
    Access access(*this);
    // A command that was found stays in the list, so a second wait for the same prefix gives it
    // again unless TakeCommands has come between.
    auto const find = [&] {
        return std::ranges::find_if(commands_,
                                    [&](auto& text) { return text.starts_with(prefix); });
    };
    if (!access.WaitUntil([&] { return find() != commands_.end(); })) {
        return std::nullopt;
    }
    return *find();
}

void ScriptedDaemon::StopListening()
{
    Access const access(*this);
    Hide_(directory_, INPUT_, true);
}

void ScriptedDaemon::StopServingQueries()
{
    Access const access(*this);
    Hide_(directory_, SERVER_, true);
}

void ScriptedDaemon::ResumeListening()
{
    Access const access(*this);
    Hide_(directory_, INPUT_, false);
    Hide_(directory_, SERVER_, false);
}

void ScriptedDaemon::Send(std::string const& type, Fields const& fields)
{
    FailingAllocation::Exempt const exempt;
    // Every part ends with a zero byte, also the last one. The type "call" with the field id of 7
    // becomes "call", zero, "id=7", zero: 10 bytes.
    std::string datagram = type + '\0';
    for (auto const& [name, value] : fields) {
        datagram += name + '=' + value + '\0';
    }
    SendRaw(datagram);
}

void ScriptedDaemon::SendRaw(std::string const& datagram)
{
    FailingAllocation::Exempt const exempt;
    Io::Descriptor const channel(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    EXPECT_TRUE(Attach_(connect, channel, directory_, FEEDBACK_) && Transmit_(channel, datagram))
        << "feedback: " << strerror(errno);
}

void ScriptedDaemon::AnswerQuery(Reply reply)
{
    Access const access(*this);
    // Replies are used up in this order, one for each connection that is accepted, whatever the
    // client then asks.
    replies_.push_back(std::move(reply));
}

void ScriptedDaemon::SetExitStatus(Kind kind, int status)
{
    Access const access(*this);
    // This is looked up when a puppet reports its arguments, so one that is already being held
    // keeps to the earlier status.
    statuses_[kind] = status;
}

std::vector<Texts> ScriptedDaemon::Runs(Kind kind)
{
    Access const access(*this);
    return runs_[kind];
}

std::optional<Texts> ScriptedDaemon::WaitForRun(Kind kind, size_t nth)
{
    Access access(*this);
    // Counts from 1 and includes runs that have ended, as the list grows with every report and is
    // not shortened when a puppet goes.
    if (!access.WaitUntil([&] { return runs_[kind].size() >= nth; })) {
        return std::nullopt;
    }
    return runs_[kind].at(nth - 1);
}

bool ScriptedDaemon::EndRun(Kind kind, int status)
{
    Access access(*this);
    // Finds puppets that are held, by HANG or UNTIL_EXIT. One with a plain exit status was
    // answered and removed as soon as it reported.
    auto const find = [&] { return std::ranges::find(puppets_, kind, &Puppet::kind); };
    if (!access.WaitUntil([&] { return find() != puppets_.end(); })) {
        return false;
    }
    End_(find()->control, status);
    puppets_.erase(find());
    return true;
}

Io::Descriptor ScriptedDaemon::Listen_(char const* name, int type)
{
    Io::Descriptor listener(socket(AF_UNIX, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    // A socket file left by an earlier instance would make bind fail, as its name would still be
    // in use.
    unlinkat(directory_.Get(), name, 0);
    EXPECT_TRUE(Attach_(bind, listener, directory_, name) &&
                (type == SOCK_DGRAM || listen(listener.Get(), SOMAXCONN) == 0))
        << name << ": " << strerror(errno);
    Watch_(listener);
    return listener;
}

Io::Descriptor ScriptedDaemon::Accept_(Io::Descriptor const& listener)
{
    // The listener does not block, so an empty descriptor means that nobody is waiting, and ends
    // the callers' loops. The connection itself does block, which Transmit_ relies on for its time
    // limit.
    Io::Descriptor connection(accept4(listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (connection) {
        Watch_(connection);
    }
    return connection;
}

void ScriptedDaemon::Watch_(Io::Descriptor const& descriptor)
{
    epoll_event event{.events = EPOLLIN};
    epoll_ctl(activity_.Get(), EPOLL_CTL_ADD, descriptor.Get(), &event);
}

void ScriptedDaemon::Serve_()
{
    // Reading the eventfd fails as long as nothing was written to it, and that keeps the loop
    // going.
    for (eventfd_t stop = 0; eventfd_read(stop_.Get(), &stop) != 0;) {
        epoll_event event{};
        // Which descriptor woke the thread is of no interest, because an Access looks at all of
        // them. Input that is left unread wakes it again, as the watch is level-triggered.
        epoll_wait(activity_.Get(), &event, 1, -1);
        Access const access(*this);
    }
}

void ScriptedDaemon::ServePuppets_()
{
    while (Io::Descriptor control = Accept_(control_)) {
        ucred peer{};
        socklen_t size = sizeof peer;
        // The kernel's own record of the peer's process, to be compared with those in toldToExit_.
        getsockopt(control.Get(), SOL_SOCKET, SO_PEERCRED, &peer, &size);
        puppets_.push_back({std::move(control), peer.pid});
    }
    for (auto puppet = puppets_.begin(); puppet != puppets_.end();) {
        puppet = Direct_(*puppet) ? puppet + 1 : puppets_.erase(puppet);
    }
}

// Says whether the puppet goes on running.
bool ScriptedDaemon::Direct_(Puppet& puppet)
{
    auto const message = Receive_(puppet.control);
    // Without a message the puppet is kept. An empty one means that its process has gone, and
    // false makes the caller remove it.
    if (!message || message->empty()) {
        return !message;
    }

    Texts arguments = Split_(*message, '\0');
    // Drops the first piece, so that KindOf_ and Runs see what follows it. There is one to drop,
    // since the message is not empty here.
    arguments.erase(arguments.begin());
    Kind const kind = KindOf_(arguments);
    runs_[kind].push_back(arguments);

    int const status = statuses_[kind];
    puppet.kind = kind;
    puppet.awaitsExit = status == UNTIL_EXIT;
    // A puppet that awaits its exit is let go at once if the command came before its report and
    // its process was already a child then.
    if (status == HANG || (puppet.awaitsExit && !toldToExit_.contains(puppet.pid))) {
        return true;
    }
    // UNTIL_EXIT is a mark and not a status to pass on, so such a puppet ends with 0.
    End_(puppet.control, puppet.awaitsExit ? 0 : status);
    return false;
}

void ScriptedDaemon::ServeClients_()
{
    while (Io::Descriptor connection = Accept_(server_)) {
        Reply reply;
        if (!replies_.empty()) {
            reply = std::move(replies_.front());
            replies_.erase(replies_.begin());
        }
        if (reply.sends != Part::NOTHING) {
            // The token is the client's ticket: its command comes over another socket and has to
            // repeat the token, so that OnQuery_ can bring the two together.
            Transmit_(connection, reply.token + '\n');
        }
        // A connection that is to get nothing and not hang is dropped at once, so the client sees
        // it end without a word.
        if (reply.sends != Part::NOTHING || reply.hang) {
            clients_.push_back({std::move(connection), std::move(reply)});
        }
    }
    // Only ended or broken connections compare equal to the empty text. A silent one gives no
    // value and stays.
    std::erase_if(clients_, [](Client const& client) { return Receive_(client.connection) == ""; });
}

void ScriptedDaemon::ServeCommands_()
{
    while (auto const command = Receive_(input_)) {
        // Noted before it is acted on, so exits and queries without a matching client show up in
        // TakeCommands too.
        commands_.push_back(*command);
        if (command == "exit" || command == "exit bootloader") {
            OnExit_();
        } else {
            OnQuery_(*command);
        }
    }
}

void ScriptedDaemon::OnExit_()
{
    auto const puppet = std::ranges::find(puppets_, Kind::SUPERVISED, &Puppet::kind);
    if (puppet == puppets_.end()) {
        // It is meant for a puppet that has yet to call in, or for one that has ended already, but
        // never for one that is started later.
        toldToExit_ = ChildrenOf(getpid());
    } else if (puppet->awaitsExit) {
        End_(puppet->control, 0);
        puppets_.erase(puppet);
    }
}

void ScriptedDaemon::OnQuery_(std::string const& command)
{
    Texts const words = Split_(command, ' ');
    // The second word must be the token: "list abc" goes to the client that was greeted with
    // "abc". Clients already answered are passed over, so a repeated token reaches the next one.
    auto const client = std::ranges::find_if(clients_, [&](Client const& each) {
        return !each.answered && words.size() > 1 && words[1] == each.reply.token;
    });
    if (client == clients_.end()) {
        return;
    }

    Reply const& reply = client->reply;
    if (reply.sends == Part::EVERYTHING) {
        // The count can be made to contradict the lines. Without one of its own, "a" and "b" give
        // the number 2 in four bytes of the machine's order, then "a\nb\n", 8 bytes in all.
        uint32_t const count = reply.count.value_or(static_cast<uint32_t>(reply.lines.size()));
        std::string data(reinterpret_cast<char const*>(&count), sizeof count);
        for (std::string const& line : reply.lines) {
            data += line + '\n';
        }
        Transmit_(client->connection, data);
    }
    client->answered = true;
    if (!reply.hang) {
        // Dropping the connection tells the client that the answer is complete. Its reply goes
        // with it, so nothing may use the reference after this.
        clients_.erase(client);
    }
}
