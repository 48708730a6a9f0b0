#pragma once

#include "host/event/event.h"
#include "host/thread/mutex.h"
#include "host/values/string_map.h"
#include "host/values/string_vector.h"

#include <optional>

class FeedbackChannel;

// One message from a daemon. On the wire it is a datagram of items, each ended by a NUL: an item
// with an "=" is a named field, any other a positional argument.
class Feedback {
public:
    [[nodiscard]] bool Parse(CString const& channel, CString const& datagram);

    CString From() const { return from_; }
    CString Type() const { return arguments_[0]; }
    CString operator[](CString const& field) const { return fields_[field]; }
    StringVector const& Arguments() const { return arguments_; }
    StringMap const& Fields() const { return fields_; }

private:
    String from_;
    StringVector arguments_;
    StringMap fields_;
};

// Gets every message of one channel, in the one order of events, with its owner's lock held.
// Listeners of a channel are called in the order they registered.
class FeedbackListener {
public:
    static constexpr unsigned HANDLED = 0; // also for a message that was of no interest
    static constexpr unsigned FAULT = 1;

    explicit FeedbackListener(Mutex const* lock); // only stored; it need not be constructed yet
    FeedbackListener(FeedbackListener const&) = delete;
    FeedbackListener& operator=(FeedbackListener const&) = delete;

    virtual CString Ident() const = 0;
    virtual unsigned OnFeedback(Feedback const& feedback) = 0;

protected:
    ~FeedbackListener();

    // `channel` is the router path of a datagram socket, which exists while it has a listener.
    [[nodiscard]] bool Register(CString const& channel);

    // The owner calls it in its destructor. Safe under any lock, like Event::Unsubscribe, and
    // harmless when not registered.
    void Unregister();

private:
    static void Deliver_(void* listener, Event::Base const& event);

    Mutex const* lock_;

    // Both guarded by the lock of the channels.
    FeedbackChannel* channel_ = nullptr;
    std::optional<Event::Delegate> delegate_;
};
