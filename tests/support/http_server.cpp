/*
 * Runs a small HTTP/1.1 server on a thread of its own, so that a test can meet a real client with
 * scripted replies. The constructor listens and starts Run_, which accepts one client at a time,
 * lets Answer_ read the whole request, and sends what Compose_ makes of the reply. The test's
 * thread and the server's share the replies and the noted requests, under the mutex. Every
 * blocking step goes through Wait_, which also watches the eventfd that the destructor writes.
 */
#include "support/http_server.h"

#include "support/failing_allocation.h"

#include <sstream>
#include <stdexcept>

#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

namespace {

std::string Compose_(HttpServer::Reply const& reply)
{
    // The head is composed even for status 0, but then thrown away at the end. An announced size
    // replaces the real one: a body of 3 bytes announced as 10 leaves the client waiting for 7
    // more.
    std::ostringstream text;
    text << "HTTP/1.1 " << reply.status << " Scripted\r\nConnection: close\r\n";
    if (!reply.unannounced) {
        text << "Content-Length: " << reply.announced.value_or(reply.body.size()) << "\r\n";
    }
    if (!reply.location.empty()) {
        text << "Location: " << reply.location << "\r\n";
    }
    text << "\r\n" << reply.body;
    return reply.status != 0 ? text.str() : "";
}

} // namespace

HttpServer::HttpServer()
    : listener_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)),
      ending_(eventfd(0, EFD_CLOEXEC))
{
    sockaddr_in address = {.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
    auto* const generic = reinterpret_cast<sockaddr*>(&address);
    socklen_t size = sizeof address;
    // The address names no port, so the kernel picks a free one, and getsockname puts it into the
    // same structure for Url.
    if (!ending_ || bind(listener_.Get(), generic, size) != 0 || listen(listener_.Get(), 16) != 0 ||
        getsockname(listener_.Get(), generic, &size) != 0) {
        throw std::runtime_error("cannot listen on the loopback interface");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread(&HttpServer::Run_, this);
}

HttpServer::~HttpServer()
{
    // Nobody reads the counter back, so the eventfd stays readable and every later Wait_ fails as
    // well. The thread thus leaves from whatever depth it is in, and join can return.
    eventfd_write(ending_.Get(), 1);
    thread_.join();
}

std::string HttpServer::Url() const
{
    FailingAllocation::Exempt const exempt;
    return "http://127.0.0.1:" + std::to_string(port_);
}

void HttpServer::Serve(std::string const& path, Reply const& reply)
{
    FailingAllocation::Exempt const exempt;
    std::lock_guard const lock(mutex_);
    replies_[path] = reply;
}

std::vector<HttpServer::Request> HttpServer::Requests() const
{
    FailingAllocation::Exempt const exempt;
    std::lock_guard const lock(mutex_);
    return requests_;
}

void HttpServer::Run_()
{
    FailingAllocation::Exempt const exempt;

    // Keeps connections open that are to hang. They last until the server ends, as destroying a
    // descriptor would end the client's wait.
    std::vector<Io::Descriptor> hanging;
    while (Wait_(listener_, POLLIN)) {
        Io::Descriptor client(
            accept4(listener_.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (client && Answer_(client)) {
            hanging.push_back(std::move(client));
        }
    }
}

bool HttpServer::Answer_(Io::Descriptor const& client)
{
    std::string const headEnd = "\r\n\r\n";
    std::string const lengthField = "\r\nContent-Length: ";

    std::string text;
    while (text.find(headEnd) == std::string::npos) {
        if (!Receive_(client, text)) {
            return false;
        }
    }
    size_t const headSize = text.find(headEnd) + headEnd.size();
    size_t const field = text.find(lengthField);
    // A field that is absent (npos) or stands in the body is not below headSize, and counts as no
    // body. For "PUT /a HTTP/1.1", "Content-Length: 3" and the body "abc", headSize is 38 and
    // reading goes on until there are 41 bytes.
    size_t const bodySize = field < headSize ? std::stoul(&text[field + lengthField.size()]) : 0;
    while (text.size() < headSize + bodySize) {
        if (!Receive_(client, text)) {
            return false;
        }
    }

    Request request = {.body = text.substr(headSize)};
    std::istringstream(text) >> request.method >> request.path;
    Reply reply = {.status = request.method == "PUT" ? 200 : 404};
    {
        // Noting the request and copying the reply take one lock, which is released before
        // sending, so a slow client does not block Serve or Requests.
        std::lock_guard const lock(mutex_);
        requests_.push_back(request);
        if (auto const found = replies_.find(request.path); found != replies_.end()) {
            reply = found->second;
        }
    }

    std::string const answer = Compose_(reply);
    // The socket does not block, so one send may take just a part. MSG_NOSIGNAL turns a client
    // that has gone into an error, where SIGPIPE would end the test program.
    for (size_t done = 0; done < answer.size() && Wait_(client, POLLOUT);) {
        ssize_t const sent = send(client.Get(), &answer[done], answer.size() - done, MSG_NOSIGNAL);
        if (sent < 0) {
            return false;
        }
        done += static_cast<size_t>(sent);
    }
    return reply.hangs;
}

bool HttpServer::Receive_(Io::Descriptor const& client, std::string& text) const
{
    char buffer[4096];
    // The end of the server gives 0, just like a connection that the client has closed, so callers
    // need only one way out.
    ssize_t const got = Wait_(client, POLLIN) ? recv(client.Get(), buffer, sizeof buffer, 0) : 0;
    if (got > 0) {
        text.append(buffer, static_cast<size_t>(got));
    }
    return got > 0;
}

bool HttpServer::Wait_(Io::Descriptor const& socket, short events) const
{
    pollfd watched[] = {{socket.Get(), events, 0}, {ending_.Get(), POLLIN, 0}};
    // Without a time-out, poll fails here when a signal interrupts it, and is simply begun again.
    while (poll(watched, 2, -1) < 0) {
    }
    // The end takes precedence, even when the socket is ready too.
    return watched[1].revents == 0;
}
