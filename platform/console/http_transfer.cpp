/*
 * Drives one libcurl transfer on the thread that calls it. Start and Fill both go through
 * RunUntil_, which alternates Perform_ and Wait_ until its condition holds, the transfer ends or
 * the stream fails. OnHeader_ and OnBody_ are called from within Perform_ and leave their results
 * in answered_ and received_, from which Fill copies.
 */
#include "console/http_transfer.h"

#include "host/thread/thread.h"
#include "host/thread/wait.h"

#include <cerrno>

namespace {

constexpr long REDIRECT_LIMIT_ = 5;
constexpr long SHORT_TIMER_MS_ = 1000;

// Setting up TLS takes milliseconds, which a host that never calls the cloud is spared.
bool InitializeLibrary_()
{
    // Settled once per process: a library that is missing or fails to initialise is not tried
    // again.
    static bool const initialized =
        Curl::Get().Initialized() && Curl::Get().global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return initialized;
}

} // namespace

HttpTransfer::HttpTransfer(String const& url, CString const* upload, Time::Span timeout)
    : timeout_(timeout)
{
    if (InitializeLibrary_()) {
        multi_.reset(curl_.multi_init());
        easy_.reset(curl_.easy_init());
    }
    added_ = multi_ != nullptr && easy_ != nullptr && Configure_(url, upload) &&
             curl_.multi_add_handle(multi_.get(), easy_.get()) == CURLM_OK;
}

HttpTransfer::~HttpTransfer()
{
    // The easy handle has to leave multi_ before either is freed. The members then go in reverse
    // order, headers_ last, because the handle refers to that list without owning it.
    if (added_) {
        curl_.multi_remove_handle(multi_.get(), easy_.get());
    }
}

bool HttpTransfer::Start()
{
    return RunUntil_([](HttpTransfer const& self) { return self.answered_; });
}

bool HttpTransfer::WasUnreachable() const
{
    curl_off_t connectedAfter = 0;
    curl_.easy_getinfo(easy_.get(), CURLINFO_CONNECT_TIME_T, &connectedAfter);
    // A connect time still at 0 after a time-out means that no connection came about. A server
    // that connected and then stayed silent is not unreachable.
    return result_ == CURLE_COULDNT_RESOLVE_HOST || result_ == CURLE_COULDNT_RESOLVE_PROXY ||
           result_ == CURLE_COULDNT_CONNECT || (timedOut_ && connectedAfter == 0);
}

CString HttpTransfer::Reason() const
{
    // RunUntil_ turns a libcurl error into a bare EIO, so the library's own text goes first. A
    // time-out or an interruption leaves result_ empty and is told by the stream's error.
    return result_.value_or(CURLE_OK) != CURLE_OK ? curl_.easy_strerror(*result_) : ErrorString();
}

uint32_t HttpTransfer::Status() const
{
    long status = 0;
    curl_.easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &status);
    return static_cast<uint32_t>(status);
}

std::optional<uint64_t> HttpTransfer::AnnouncedSize() const
{
    curl_off_t size = -1;
    curl_.easy_getinfo(easy_.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
    return size >= 0 ? std::optional(static_cast<uint64_t>(size)) : std::nullopt;
}

size_t HttpTransfer::OnHeader_(char* data, size_t, size_t size, void* transfer)
{
    // Called once for each header line; the blank one closes a head. With a 100 followed by a 200,
    // the first blank line is passed over and the second sets answered_.
    auto& self = *static_cast<HttpTransfer*>(transfer);
    // Another head may follow that of an interim reply or a redirect.
    if (CString(data, size).ConsistsOf("\r\n") && self.Status() >= 200 &&
        self.Status() / 100 != 3) {
        self.answered_ = true;
    }
    return size;
}

size_t HttpTransfer::OnBody_(char* data, size_t, size_t size, void* transfer)
{
    auto& self = *static_cast<HttpTransfer*>(transfer);
    // A redirect that is not followed gets past OnHeader_, so the first bytes of its body count as
    // the answer.
    self.answered_ = true;
    if (!self.received_.Append(CString(data, size))) {
        self.Fail(ENOMEM);
    }
    return size;
}

size_t HttpTransfer::Fill(char* data, size_t size)
{
    // Nothing is fetched before the buffer is used up. With 5000 bytes received and reads of 4096,
    // the calls give 4096 and 904, and the third runs the transfer again. At the end of the body
    // received_ stays empty and the count is 0.
    if (taken_ == received_.Length()) {
        received_.Clear();
        taken_ = 0;
        if (!RunUntil_([](HttpTransfer const& self) { return !self.received_.Empty(); })) {
            return 0;
        }
    }
    size_t const count = received_.View().View().copy(data, size, taken_);
    taken_ += count;
    return count;
}

bool HttpTransfer::Configure_(String const& url, CString const* upload)
{
    auto const set = [this](CURLoption option, auto value) {
        return curl_.easy_setopt(easy_.get(), option, value) == CURLE_OK;
    };
    bool const secure = url.View().Before(':').EqualsNoCase("https");

    // A quick exit does not wait for a name lookup that is stuck.
    if (!set(CURLOPT_URL, url.CStr()) || !set(CURLOPT_NOSIGNAL, 1L) ||
        !set(CURLOPT_QUICK_EXIT, 1L) || !set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) ||
        !set(CURLOPT_PROTOCOLS_STR, secure ? "https" : "http") ||
        !set(CURLOPT_HEADERFUNCTION, OnHeader_) || !set(CURLOPT_HEADERDATA, this) ||
        !set(CURLOPT_WRITEFUNCTION, OnBody_) || !set(CURLOPT_WRITEDATA, this)) {
        return false;
    }
    // What is not encrypted must not leave this machine, through a proxy or by a redirect.
    if (!secure && !set(CURLOPT_PROXY, "")) {
        return false;
    }
    // Just a GET over https follows redirects; an upload keeps libcurl's default, which is not to.
    if (upload == nullptr) {
        return set(CURLOPT_FOLLOWLOCATION, secure ? 1L : 0L) &&
               set(CURLOPT_MAXREDIRS, REDIRECT_LIMIT_);
    }

    // "Expect:" without a value removes that header, so libcurl does not hold the body back for an
    // interim reply. Appending to a list that is not empty returns the same head, so headers_
    // stays valid. The size must be set before COPYPOSTFIELDS, which copies that many bytes at
    // once.
    headers_.reset(curl_.slist_append(nullptr, "Content-Type: application/json"));
    return headers_ != nullptr && curl_.slist_append(headers_.get(), "Expect:") != nullptr &&
           set(CURLOPT_HTTPHEADER, headers_.get()) && set(CURLOPT_CUSTOMREQUEST, "PUT") &&
           set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(upload->Length())) &&
           set(CURLOPT_COPYPOSTFIELDS, upload->Data());
}

bool HttpTransfer::RunUntil_(bool (*reached)(HttpTransfer const&))
{
    Time::Span const deadline = Time::After(timeout_);
    while (Good() && !reached(*this)) {
        // The condition is asked first, so bytes that came together with the end are still handed
        // out. A successful end returns true even with the condition unmet.
        if (result_) {
            return *result_ == CURLE_OK || Fail(EIO);
        }
        if (Thread::IsInterrupted()) {
            return Fail(ECANCELED);
        }
        Perform_();
        if (Good() && !reached(*this) && !result_) {
            Wait_(deadline);
        }
    }
    return Good();
}

void HttpTransfer::Perform_()
{
    int count = 0;
    if (curl_.multi_perform(multi_.get(), &count) != CURLM_OK) {
        Fail(EIO);
    } else if (CURLMsg const* const message = curl_.multi_info_read(multi_.get(), &count)) {
        // One message is enough, as multi_ holds a single transfer.
        result_ = message->data.result;
    }
}

void HttpTransfer::Wait_(Time::Span deadline)
{
    fd_set reading{};
    fd_set writing{};
    fd_set unused{};
    int last = -1;
    long timer = -1;
    curl_.multi_fdset(multi_.get(), &reading, &writing, &unused, &last);
    curl_.multi_timeout(multi_.get(), &timer);

    // There are at most two: those of the two address families while they race to connect.
    pollfd watched[3];
    // Stopping at two sockets leaves the third place free for the entry of -1 below.
    size_t count = 0;
    for (int fd = 0; fd <= last && count < 2; ++fd) {
        int const events =
            (FD_ISSET(fd, &reading) ? POLLIN : 0) | (FD_ISSET(fd, &writing) ? POLLOUT : 0);
        if (events != 0) {
            watched[count++] = {fd, static_cast<short>(events)};
        }
    }
    // The library's own timers run on the system's clock, so they are met by trying again.
    if (count == 0 || (timer >= 0 && timer < SHORT_TIMER_MS_)) {
        watched[count++] = {-1};
    }

    // A peer that keeps the socket busy without getting anywhere runs out of time as well.
    if (Time::Monotonic() >= deadline || WaitFor({watched, count}, deadline) == Waited::TIMED_OUT) {
        timedOut_ = true;
        Fail(ETIMEDOUT);
    }
}
