#pragma once

#include "host/io/file.h"
#include "host/module/module.h"
#include "host/storage/repository.h"
#include "host/thread/mutex.h"

namespace Core::FileSystem {

// A file system that a module provides. The repository calls it from any thread and under no lock,
// with names relative to its root and without a leading slash.
class Base : public Module::Component {
public:
    struct Request {
        Io::OpenMode mode;
        CString key; // to encrypt the file with; empty for none
    };

    Base(Repository& repository, CString const& name); // a constant text, "name:"

    bool Register() override;   // Initialize, then into the repository
    void Unregister() override; // out of the repository, then Cleanup

    virtual CString Type() const = 0;
    virtual ReturnT Initialize() { return {}; }
    virtual void Cleanup() {}

    // The stream stays the file system's and is good until Release, which follows every successful
    // Acquire. `complete` is false when the caller gave up half way.
    virtual ReturnT Acquire(CString const& name, Request const& request, Io::Stream*& stream) = 0;
    virtual ReturnT Release(CString const& name, bool complete) = 0;

    virtual ReturnT Erase(CString const& name) = 0;
    virtual ReturnT FileExists(CString const& name, bool& exists) const = 0;
    virtual ReturnT DirectoryExists(CString const& name, bool& exists) const = 0;
    virtual ReturnT GetList(CString const& directory, List& list) const = 0;

protected:
    ReturnT ErrAcquireNoSuchFile_(CString const& name) const;
    ReturnT ErrAcquireReadOnly_(CString const& name) const;
    ReturnT ErrAcquireUnencrypted_(CString const& name) const;
    ReturnT ErrAcquireFailedToOpen_(CString const& name) const;
    ReturnT ErrReleaseNoSuchFile_(CString const& name) const;

    Condition condition_{10}; // for the derived class's state

private:
    friend class Repository;

    Repository& repository_;
    CString name_;
};

} // namespace Core::FileSystem
