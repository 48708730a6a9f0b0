#pragma once

#include "host/storage/repository.h"

namespace Core::FileSystem {

constexpr CString REPOSITORY_IDENT = "Core::FileSystem::Repository";

// "LABEL:" of a virtual name; empty for a plain path.
CString StorageOf(CString const& name);

// Whether one step of a path would lead out of where it is taken.
bool LeadsOut(CString const& step);

// Where a virtual name or a plain path leads. While it lives, a module's file system that it leads
// into stays registered.
class Repository::Place {
public:
    explicit Place(Repository const& repository) : repository_(repository) {}
    Place(Place const&) = delete;
    Place& operator=(Place const&) = delete;
    ~Place();

    ReturnT Find(CString const& name); // once
    ReturnT Descend(CString const& relativePath);

    Base* Provider() const { return used_ != nullptr ? used_->base : nullptr; }
    CString Path() const { return path_; } // within the provider; without one, the router's

private:
    Repository const& repository_;
    Volume* used_ = nullptr;
    String path_;
};

} // namespace Core::FileSystem
