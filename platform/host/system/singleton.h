#pragma once

namespace Core {

// A service of the host that modules find by its type. Whoever plays the router creates it before
// loading a module and destroys it after unloading.
template <class T>
class Singleton {
public:
    Singleton(Singleton const&) = delete;
    Singleton& operator=(Singleton const&) = delete;

    static T* Gptr() { return static_cast<T*>(instance_); } // null when absent

protected:
    Singleton() { instance_ = this; }
    ~Singleton() { instance_ = nullptr; }

private:
    static Singleton* instance_; // one per type, defined in the host library
};

} // namespace Core
