#pragma once

#include "host/system/qovi.h"

#include <atomic>
#include <string>

// The maker's cloud, as the files below a base URL: https:// with the certificate verified, file://
// with a directory of this machine, or http:// to this machine itself.
class Cloud final : public Core::Qovi {
public:
    // Without a usable URL there is no cloud, and every call ends in NO_CONNECTION.
    explicit Cloud(std::string baseUrl);

    static bool IsUsable(CString const& baseUrl);

    void SetOnline(bool online) { online_ = online; }

    ReturnT Call(CString const& path, Time::Span timeout, Reply& reply) const override;
    ReturnT DumpReport(CString const& name, DumpReportType type,
                       CString const& text) const override;

private:
    // Fetches the file, or with `upload` replaces it.
    ReturnT Request_(CString const& path, CString const* upload, Time::Span timeout,
                     Reply& reply) const;

    std::string baseUrl_;
    std::atomic<bool> online_ = true;
};
