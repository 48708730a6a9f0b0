#pragma once

#include "host/thread/mutex.h"

namespace Core {

// Publishes an object to other modules.
template <class T, unsigned PRECEDENCE>
class GlobalPtr {
public:
    T* Get() const
    {
        Lock const lock(mutex_);
        return object_;
    }

    void Set(T* object)
    {
        Lock const lock(mutex_);
        object_ = object;
    }

private:
    Mutex mutex_{PRECEDENCE};
    T* object_ = nullptr; // guarded by mutex_
};

} // namespace Core
