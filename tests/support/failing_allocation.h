#pragma once

#include <cstddef>

// While it lives, the nth allocation through operator new fails, once. Counting starts at 1.
class FailingAllocation {
public:
    enum class Threads { THIS, ALL };

    explicit FailingAllocation(size_t nth, Threads threads = Threads::THIS);
    FailingAllocation(FailingAllocation const&) = delete;
    FailingAllocation& operator=(FailingAllocation const&) = delete;
    ~FailingAllocation();

    bool Happened() const;

    // Keeps the test's own allocations on this thread out of the count.
    class Exempt {
    public:
        Exempt();
        Exempt(Exempt const&) = delete;
        Exempt& operator=(Exempt const&) = delete;
        ~Exempt();
    };
};
