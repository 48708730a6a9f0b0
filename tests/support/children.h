#pragma once

#include <set>

#include <sys/types.h>

std::set<pid_t> ChildrenOf(pid_t parent); // zombies too
