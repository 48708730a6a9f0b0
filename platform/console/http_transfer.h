#pragma once

#include "console/curl.h"
#include "host/io/stream.h"
#include "host/time/time.h"

#include <memory>
#include <optional>

// One HTTP request, and the body of its reply as a stream. It moves only while somebody waits for
// it, so no more of a body is fetched than is read. Its waits follow the host's clock, and end when
// the calling thread is asked to stop.
class HttpTransfer final : public Io::IStream {
public:
    // A GET, or with `upload` a PUT of that JSON text. `timeout` limits each wait.
    HttpTransfer(String const& url, CString const* upload, Time::Span timeout);
    ~HttpTransfer() override;

    bool Initialized() const { return added_; }

    // Sends the request and waits for the head of the reply.
    [[nodiscard]] bool Start();

    // After Start has failed.
    bool WasUnreachable() const;
    CString Reason() const;

    // After it has succeeded.
    uint32_t Status() const;
    std::optional<uint64_t> AnnouncedSize() const;

private:
    template <auto RELEASE>
    struct Releaser {
        void operator()(auto* handle) const { (Curl::Get().*RELEASE)(handle); }
    };

    static size_t OnHeader_(char* data, size_t, size_t size, void* transfer);
    static size_t OnBody_(char* data, size_t, size_t size, void* transfer);

    size_t Fill(char* data, size_t size) override;
    bool Configure_(String const& url, CString const* upload);
    bool RunUntil_(bool (*reached)(HttpTransfer const&)); // or until the end; false on an error
    void Perform_();
    void Wait_(Time::Span deadline);

    Curl const& curl_ = Curl::Get();
    Time::Span const timeout_;
    std::unique_ptr<curl_slist, Releaser<&Curl::slist_free_all>> headers_;
    std::unique_ptr<CURLM, Releaser<&Curl::multi_cleanup>> multi_;
    std::unique_ptr<CURL, Releaser<&Curl::easy_cleanup>> easy_;
    bool added_ = false; // easy_ to multi_

    bool answered_ = false;
    String received_;
    size_t taken_ = 0;               // of received_
    std::optional<CURLcode> result_; // once the transfer has ended
    bool timedOut_ = false;
};
