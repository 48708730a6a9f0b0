/*
 * Serves requests for files below a base URL, from a directory of this machine or over HTTP. Call
 * and DumpReport both lead to Request_, which takes the URL apart with Base, turns away what
 * cannot be served, and passes the rest to ReadFile_, WriteFile_ or Transfer_. Local files get the
 * status numbers that a server would send, so that Judge_ yields the same results for both ways. A
 * fetched file is handed over as an open stream in the reply, not as a text.
 */
#include "console/cloud.h"

#include "console/curl.h"
#include "console/http_transfer.h"
#include "host/io/descriptor.h"
#include "host/values/integer.h"
#include "host/values/new.h"

#include <cerrno>
#include <cstdio>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Reply = Core::Qovi::Reply;

constexpr CString IDENT_ = "Core::Qovi";
// DumpReport is given no timeout by its caller, so uploads use this one.
constexpr Time::Span UPLOAD_TIMEOUT_ = 30s;

// A base URL, taken apart.
class Base {
public:
    enum class Kind { UNUSABLE, DIRECTORY, SERVER };

    // The kind stays UNUSABLE unless a branch below sets it, so an early return or an unknown
    // scheme needs no further step.
    explicit Base(char const* url)
        : url_(curl_.Initialized() ? curl_.url() : nullptr, curl_.url_cleanup)
    {
        // A path is later added to the end of the URL. Behind a "?" or "#" it would become part of
        // the query or fragment, so such a URL is refused.
        if (url_ == nullptr || CString(url).FindAnyOf("?#") != CString::NOT_FOUND ||
            curl_.url_set(url_.get(), CURLUPART_URL, url, 0) != CURLUE_OK) {
            return;
        }
        Part const scheme = Get_(CURLUPART_SCHEME);
        if (CString(scheme.get()) == "file") {
            directory_ = Get_(CURLUPART_PATH, CURLU_URLDECODE);
            kind_ = directory_ != nullptr ? Kind::DIRECTORY : Kind::UNUSABLE;
        } else if (CString(scheme.get()) == "https" ||
                   (CString(scheme.get()) == "http" && IsLoopback_())) {
            // Reached by https to whatever host, but by http only if the host is this machine.
            kind_ = Kind::SERVER;
        }
    }

    Kind GetKind() const { return kind_; }
    CString Directory() const { return directory_.get(); }

private:
    using Part = std::unique_ptr<char, void (*)(void*)>;

    Part Get_(CURLUPart part, unsigned flags = 0) const
    {
        // Stays null if the URL has no such part or it cannot be decoded. The text belongs to
        // curl, so its own function frees it.
        char* text = nullptr;
        curl_.url_get(url_.get(), part, &text, flags);
        return {text, curl_.free};
    }

    bool IsLoopback_() const
    {
        Part const host = Get_(CURLUPART_HOST);
        in_addr address{};
        return CString(host.get()) == "localhost" || CString(host.get()) == "[::1]" ||
               (host != nullptr && inet_pton(AF_INET, host.get(), &address) == 1 &&
                ntohl(address.s_addr) >> IN_CLASSA_NSHIFT == IN_LOOPBACKNET);
    }

    // Has to stay the first member: the initialisers of url_ and directory_ use it, and members
    // are initialised in the order of their declaration.
    Curl const& curl_ = Curl::Get();
    std::unique_ptr<CURLU, void (*)(CURLU*)> url_;
    Part directory_{nullptr, curl_.free};
    Kind kind_ = Kind::UNUSABLE;
};

// A file of this machine, as opposed to one of the router.
class LocalFile final : public Io::IStream {
public:
    explicit LocalFile(Io::Descriptor file) : file_(std::move(file)) {}

private:
    size_t Fill(char* data, size_t size) override
    {
        ssize_t const got = read(file_.Get(), data, size);
        if (got < 0) {
            Fail(errno);
        }
        // Both the end of the file and an error give 0; the call of Fail is what tells them apart.
        return got < 0 ? 0 : static_cast<size_t>(got);
    }

    Io::Descriptor file_;
};

ReturnT Failed_(CString const& path, CString const& reason)
{
    return StatusLog(IDENT_, 0x808D0028, "request for \"%1\" failed: %2", path, reason);
}

ReturnT NoConnection_(CString const& reason)
{
    return StatusLog(IDENT_, Core::Qovi::NO_CONNECTION.Code(), "no connection to the cloud: %1",
                     reason);
}

ReturnT Judge_(CString const& path, uint32_t status)
{
    // The division leaves the class of the status: 204 gives 2 and 503 gives 5. Others, such as
    // 302 or 404, fall through to the refusal.
    if (status / 100 == 2) {
        return StatusLog(IDENT_, 0x008D00C8);
    }
    if (status / 100 == 5) {
        return StatusLog(IDENT_, Core::Qovi::SERVER_ERROR.Code(), "server error %1 for \"%2\"",
                         status, path);
    }
    return StatusLog(IDENT_, 0x808D0190, "request for \"%1\" refused with status %2", path, status);
}

ReturnT ReadFile_(String const& name, CString const& path, Reply& reply)
{
    Io::Descriptor file = Io::OpenRegular(name.CStr(), O_RDONLY);
    struct stat facts {};
    if (!file || fstat(file.Get(), &facts) != 0) {
        // A missing file counts as the server's 404, and other errors as a failed request. The
        // assignment inside the call also puts the number into the reply.
        return errno == ENOENT ? Judge_(path, reply.number = 404)
                               : Failed_(path, Io::ErrorString(errno));
    }
    reply.body = New<LocalFile>(std::move(file));
    if (reply.body == nullptr) {
        return StatusLog(IDENT_, 0xCFFE0060);
    }
    reply.size = static_cast<uint64_t>(facts.st_size);
    return Judge_(path, reply.number = 200);
}

// Whoever watches the directory sees the file whole or not at all.
ReturnT WriteFile_(String const& name, CString const& path, CString const& text)
{
    String directory;
    String partial;
    // The temporary file lies beside its target, because rename works only within one file system.
    if (!directory.Assign(name.View().Sub(0, name.View().FindLast('/'))) ||
        !partial.Concat(name, ".XXXXXX")) {
        return StatusLog(IDENT_, 0xCFFE0061);
    }
    // The result is not looked at, as the directory usually exists. Just the last level is
    // created; if a parent is missing, mkostemp fails and reports it.
    mkdir(directory.CStr(), 0755);

    Io::Descriptor file(mkostemp(const_cast<char*>(partial.CStr()), O_CLOEXEC));
    // The order matters: the file is closed before the rename, so an error that shows up on
    // closing leaves the old file in place.
    if (!file || !file.WriteAll(text) || !file.Close() ||
        std::rename(partial.CStr(), name.CStr()) != 0) {
        // Composed before unlink, which may overwrite errno.
        ReturnT const result = Failed_(path, Io::ErrorString(errno));
        unlink(partial.CStr());
        return result;
    }
    return Judge_(path, 200);
}

ReturnT Transfer_(String const& url, CString const& path, CString const* upload, Time::Span timeout,
                  Reply& reply)
{
    auto transfer = New<HttpTransfer>(url, upload, timeout);
    if (transfer == nullptr) {
        return StatusLog(IDENT_, 0xCFFE0062);
    }
    if (!transfer->Start()) {
        // A server that could not be reached counts as a missing connection, and other failures
        // belong to this request.
        return transfer->WasUnreachable() ? NoConnection_(transfer->Reason())
                                          : Failed_(path, transfer->Reason());
    }
    // Status and size are read before the move, which leaves `transfer` empty. The body is set for
    // a refused request too.
    reply.number = transfer->Status();
    reply.size = transfer->AnnouncedSize();
    reply.body = std::move(transfer);
    return Judge_(path, reply.number);
}

bool AppendEscaped_(String& url, CString const& path)
{
    for (char const& c : path) {
        CString const character(&c, 1);
        // Without the step through unsigned char, a byte such as 0xE9 would be negative where char
        // is signed, and widen to 0xFFE9.
        HexString const code(static_cast<uint16_t>(static_cast<unsigned char>(c)));
        bool const plain = IsAlphanumeric(c) || character.ConsistsOf("/-._~");
        if (!(plain ? url.Append(character) : url.Append("%", code.View().Sub(2)))) {
            return false;
        }
    }
    return true;
}

} // namespace

Cloud::Cloud(std::string baseUrl) : baseUrl_(std::move(baseUrl)) {}

bool Cloud::IsUsable(CString const& baseUrl)
{
    String url;
    return url.Assign(baseUrl) && Base(url.CStr()).GetKind() != Base::Kind::UNUSABLE;
}

ReturnT Cloud::Call(CString const& path, Time::Span timeout, Reply& reply) const
{
    // Cleared first, so that a request that fails early leaves no body or number of a former one.
    reply = {};
    return Request_(path, nullptr, timeout, reply);
}

ReturnT Cloud::DumpReport(CString const& name, DumpReportType, CString const& text) const
{
    String path;
    Reply reply;
    return path.Concat("report/", name, ".json") ? Request_(path, &text, UPLOAD_TIMEOUT_, reply)
                                                 : StatusLog(IDENT_, 0xCFFE0063);
}

ReturnT Cloud::Request_(CString const& path, CString const* upload, Time::Span timeout,
                        Reply& reply) const
{
    if (baseUrl_.empty()) {
        return NoConnection_("none is configured");
    }
    Base const base(baseUrl_.c_str());
    if (base.GetKind() == Base::Kind::UNUSABLE) {
        return NoConnection_("its URL is not usable");
    }
    if (!online_) {
        return NoConnection_("the Internet is down");
    }
    // Parts of a path come from an adapter's report.
    if (path.Contains("..") || path.HasControl()) {
        // Two dots in a row are refused wherever they stand, so "a..b" is turned away along with
        // "../b".
        return Failed_(path, "invalid path");
    }

    String name;
    if (base.GetKind() == Base::Kind::DIRECTORY) {
        if (!name.Concat(base.Directory(), "/", path)) {
            return StatusLog(IDENT_, 0xCFFE0064);
        }
        return upload != nullptr ? WriteFile_(name, path, *upload) : ReadFile_(name, path, reply);
    }
    // Puts exactly one slash between base and path if the base ends in at most one. The base is a
    // URL already and goes in as it is; just the path is escaped.
    if (!name.Concat(baseUrl_, baseUrl_.ends_with('/') ? "" : "/") || !AppendEscaped_(name, path)) {
        return StatusLog(IDENT_, 0xCFFE0065);
    }
    return Transfer_(name, path, upload, timeout, reply);
}
