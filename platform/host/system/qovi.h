#pragma once

#include "host/document/xml.h"
#include "host/io/stream.h"
#include "host/log/status.h"
#include "host/system/singleton.h"
#include "host/time/time.h"

#include <memory>
#include <optional>

namespace Core {

// The client of the maker's cloud service. Its calls block, may come from several threads, and end
// early when the calling thread is asked to stop.
class Qovi : public Singleton<Qovi> {
public:
    static constexpr ReturnT NO_CONNECTION{0x808D0027};
    static constexpr ReturnT SERVER_ERROR{0x808D01F4}; // its body is not the service's own

    enum class DumpReportType { JSON };

    struct Reply {
        uint32_t number = 0;               // the HTTP status, when there was one
        std::optional<uint64_t> size;      // of the body, when it was announced
        std::unique_ptr<Io::IStream> body; // never null after a success; a refusal may have one too
    };

    virtual ~Qovi() = default;

    // A GET request. `timeout` limits the connecting and each wait for data.
    virtual ReturnT Call(CString const& path, Time::Span timeout, Reply& reply) const = 0;
    virtual ReturnT DumpReport(CString const& name, DumpReportType type,
                               CString const& text) const = 0;

    // Appends the service's error reply to `node`, inside an element "error".
    static void FormatError(Xml::Document const& reply, Xml::Node const& node);
};

} // namespace Core
