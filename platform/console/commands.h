#pragma once

#include "host/event/event.h"
#include "host/module/module.h"

#include <memory>

class Router;

// The host's own commands, and the groups `show` and `service`, as a module that is built in.
std::unique_ptr<Core::Module::Object> NewHostCommands(Router& router);

// Reports a lack of memory instead when there is no event, or it could not be filled in.
bool RaiseEvent(std::unique_ptr<Event::Base> event, bool filled = true);
