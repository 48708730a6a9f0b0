#pragma once

namespace Core {

// A service of the host that modules find by its type. Whoever plays the router creates it before
// loading a module and destroys it after unloading. Each such type is listed in singleton.cpp, so
// that the host and its modules share one instance.
template <class T>
class Singleton {
public:
    Singleton(Singleton const&) = delete;
    Singleton& operator=(Singleton const&) = delete;

    static T* Gptr(); // null when absent

protected:
    Singleton();
    ~Singleton();
};

} // namespace Core
