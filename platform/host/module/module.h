#pragma once

#include "host/log/status.h"
#include "host/module/core.h"
#include "host/system/mode.h"
#include "host/values/new.h"
#include "host/values/pointer_vector.h"

namespace Core::Module {

// Something that a module hands to the host for the rest of its life.
class Component {
public:
    Component() = default;
    Component(Component const&) = delete;
    Component& operator=(Component const&) = delete;
    virtual ~Component() = default;

    [[nodiscard]] virtual bool Register() { return true; }
    virtual void Unregister() {}
};

// A module's library has one of these, and an unmangled function "<name>Object" that returns it.
class Object {
public:
    Object(char const* name, char const* description, char const* packages, char const* libraries,
           Mode::TypeT modes);
    Object(Object const&) = delete;
    Object& operator=(Object const&) = delete;
    virtual ~Object();

    CString Name() const { return name_; }
    CString Description() const { return description_; }
    CString Packages() const { return packages_; }
    CString Libraries() const { return libraries_; }
    Mode::TypeT Modes() const { return modes_; }

    // What was registered before a failure stays registered until Cleanup.
    virtual ReturnT Initialize() = 0;

    // Unregisters and destroys the components, the last one first. The host calls it after
    // Core::Object::Stop; the module may then be initialised again.
    void Cleanup();

    // Takes ownership. Refuses null, and a component whose own Register fails.
    [[nodiscard]] bool Register(std::unique_ptr<Component> component);

    // Creates a component and registers it. Null when either failed.
    template <class T, class... Args>
    [[nodiscard]] T* Register(Args&&... args)
    {
        auto component = New<T>(std::forward<Args>(args)...);
        T* const registered = component.get();
        return Register(std::move(component)) ? registered : nullptr;
    }

protected:
    static ::Core::Object& Core();

private:
    char const* name_;
    char const* description_;
    char const* packages_;
    char const* libraries_;
    Mode::TypeT modes_;
    AutoPVector<Component> components_;
};

} // namespace Core::Module
