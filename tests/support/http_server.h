#pragma once

#include "host/io/descriptor.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// A real HTTP server on the loopback interface that answers as the test has told it to.
class HttpServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
        std::optional<uint64_t> announced; // as Content-Length, in place of the body's own size
        bool unannounced = false;          // no Content-Length at all
        std::string location;              // for a redirect
        bool hangs = false;                // after what it has sent; status 0 sends nothing
    };

    struct Request {
        std::string method;
        std::string path;
        std::string body;
    };

    HttpServer();
    HttpServer(HttpServer const&) = delete;
    HttpServer& operator=(HttpServer const&) = delete;
    ~HttpServer();

    std::string Url() const; // without a slash at its end

    // `path` starts with a slash. Without a reply of its own, a PUT gets 200 and a GET 404.
    void Serve(std::string const& path, Reply const& reply);
    std::vector<Request> Requests() const; // each is noted before it is answered

private:
    void Run_();
    bool Answer_(Io::Descriptor const& client); // whether the connection is to stay open
    bool Receive_(Io::Descriptor const& client, std::string& text) const;
    bool Wait_(Io::Descriptor const& socket, short events) const; // false once the server ends

    Io::Descriptor listener_;
    Io::Descriptor ending_;
    uint16_t port_ = 0;

    mutable std::mutex mutex_;
    std::map<std::string, Reply> replies_; // guarded by mutex_
    std::vector<Request> requests_;        // guarded by mutex_

    std::thread thread_;
};
