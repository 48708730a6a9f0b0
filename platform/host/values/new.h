#pragma once

#include <memory>
#include <new>
#include <utility>

// The one way to create an object. Null when there was no memory for it, or when it has an
// `Initialized` operation and that says its constructor did not get through.
template <class T, class... Args>
[[nodiscard]] std::unique_ptr<T> New(Args&&... args)
{
    std::unique_ptr<T> object(new (std::nothrow) T(std::forward<Args>(args)...));
    if constexpr (requires { object->Initialized(); }) {
        if (object != nullptr && !object->Initialized()) {
            object.reset();
        }
    }
    return object;
}
