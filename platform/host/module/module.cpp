/*
 * Owns the components that a module registers, and undoes their registration in reverse order.
 */
#include "host/module/module.h"

namespace Core::Module {

Object::Object(char const* name, char const* description, char const* packages,
               char const* libraries, Mode::TypeT modes)
    : name_(name),
      description_(description),
      packages_(packages),
      libraries_(libraries),
      modes_(modes)
{}

Object::~Object()
{
    // The derived module's members are already destroyed here, so components whose Unregister uses
    // them need an earlier Cleanup.
    Cleanup();
}

void Object::Cleanup()
{
    while (!components_.Empty()) {
        size_t const last = components_.Size() - 1;
        components_[last].Unregister();
        components_.RemoveAt(last);
    }
}

bool Object::Register(std::unique_ptr<Component> component)
{
    Component* const stored = components_.Append(std::move(component));
    if (stored == nullptr) {
        return false;
    }
    if (!stored->Register()) {
        // A component that refused is dropped without a call to Unregister.
        components_.Remove(stored);
        return false;
    }
    return true;
}

::Core::Object& Object::Core()
{
    return *::Core::Object::Gptr();
}

} // namespace Core::Module
