/*
 * Replaces the global operator new and delete so that a test can make one chosen allocation fail.
 * A FailingAllocation arms a counter that Allocate_ counts down, on its own thread or on all. The
 * counter is shared by the whole program, so two such objects must not live at once.
 */
#include "support/failing_allocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<size_t> remaining_ = 0; // 0: nothing is to fail
std::atomic<bool> allThreads_ = false;
thread_local bool thisThread_ = false;
thread_local unsigned exemptions_ = 0;

void* Allocate_(size_t size) noexcept
{
    if (exemptions_ == 0 && (thisThread_ || allThreads_)) {
        size_t left = remaining_;
        // With 3 armed, two allocations succeed and take it to 1; the third finds 1, leaves 0 and
        // fails. The exchange gives each number to one thread only.
        while (left != 0 && !remaining_.compare_exchange_weak(left, left - 1)) {
        }
        if (left == 1) {
            return nullptr;
        }
    }
    // malloc may answer a size of 0 with null, which would look like a failure.
    return std::malloc(size != 0 ? size : 1);
}

} // namespace

FailingAllocation::FailingAllocation(size_t nth, Threads threads)
{
    remaining_ = nth;
    thisThread_ = true;
    allThreads_ = threads == Threads::ALL;
}

FailingAllocation::~FailingAllocation()
{
    allThreads_ = false;
    thisThread_ = false;
    remaining_ = 0;
}

bool FailingAllocation::Happened() const
{
    // Zero also means unarmed, so this is true at once for an nth of 0.
    return remaining_ == 0;
}

FailingAllocation::Exempt::Exempt()
{
    // A count and not a flag, so that exemptions can nest.
    ++exemptions_;
}

FailingAllocation::Exempt::~Exempt()
{
    --exemptions_;
}

void* operator new(size_t size)
{
    void* const memory = Allocate_(size);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    return memory;
}

void* operator new(size_t size, std::nothrow_t const&) noexcept
{
    return Allocate_(size);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, size_t) noexcept
{
    std::free(memory);
}
