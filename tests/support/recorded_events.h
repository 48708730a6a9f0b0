#pragma once

#include "host/event/event.h"
#include "support/failing_allocation.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// Notes every event of one kind, as the text that `describe` makes of it.
template <class Kind>
class RecordedEvents {
public:
    explicit RecordedEvents(std::string (*describe)(Kind const&)) : describe_(describe)
    {
        EXPECT_TRUE(Event::Subscribe(IDENT, Event::Bind<&RecordedEvents::On_>(*this, mutex_)));
    }

    ~RecordedEvents()
    {
        Lock const lock(mutex_);
        Event::Unsubscribe(IDENT);
    }

    // Those raised since the last call.
    std::vector<std::string> Take()
    {
        Event::Flush();
        Lock const lock(mutex_);
        return std::exchange(texts_, {});
    }

private:
    static constexpr CString IDENT = "RecordedEvents";

    void On_(Kind const& event)
    {
        FailingAllocation::Exempt const exempt;
        texts_.push_back(describe_(event));
    }

    std::string (*describe_)(Kind const&);
    Mutex mutex_{1};
    std::vector<std::string> texts_; // guarded by mutex_
};
