#pragma once

#include <cstdint>
#include <new>
#include <stdexcept>

// For the host's own sources, which are built with exceptions: runs a step that allocates through
// the standard library and says whether it got through. No exception may reach a module.
template <class Step>
[[nodiscard]] bool Try(Step&& step) noexcept
{
    try {
        step();
        return true;
    } catch (std::bad_alloc const&) {
        return false;
    } catch (std::length_error const&) {
        return false;
    }
}
