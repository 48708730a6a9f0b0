#pragma once

#include "host/thread/thread.h"
#include "sip/sip.h"

namespace Orlo {

// One fetch of the provider profiles, on a thread of its own so that no command waits for the
// network under a lock, and afterwards the cache of its outcome.
class Sip::Lister_ final : public Thread {
public:
    explicit Lister_(Core::Qovi const& qovi);
    ~Lister_() override;

    bool Initialized() const { return started_; }

    // Both only once the thread has stopped. Until then the fields are its own, so they need no
    // lock.
    bool IsStale() const;
    ReturnT AttachTo(Xml::Node const& node, CString const& region) const;

private:
    ReturnT Run() override;
    ReturnT Fetch_();

    Core::Qovi const& qovi_;
    bool started_ = false;
    Time::Span fetchedAt_{};
    ReturnT result_;
    ::Status status_; // what the fetch reported, for everybody who asks for the list
    Json::Document profiles_;
    Xml::Document errorReply_;
};

} // namespace Orlo
