#pragma once

#include "core/rpc.h"
#include "host/event/feedback.h"

namespace Orlo {

// A row of a listener's dispatch table: messages of `type` whose `field` has `value` go to
// `handler`. An empty field matches every message of the type; a null handler drops the message.
template <class Owner>
struct Route {
    CString type;
    CString field;
    CString value;
    unsigned (Owner::*handler)(Feedback const&);
};

// Hands a message of the daemon to the first row that matches it.
template <class Owner, size_t COUNT>
unsigned Dispatch(Owner& owner, Route<Owner> const (&routes)[COUNT], Feedback const& feedback)
{
    if (feedback.From() != Rpc::FEEDBACK) {
        return FeedbackListener::HANDLED;
    }
    for (auto const& [type, field, value, handler] : routes) {
        if (feedback.Type() == type && (field.Empty() || feedback[field] == value)) {
            return handler != nullptr ? (owner.*handler)(feedback) : FeedbackListener::HANDLED;
        }
    }
    return FeedbackListener::HANDLED;
}

} // namespace Orlo
