#pragma once

#include "host/event/events.h"
#include "host/log/status.h"
#include "host/system/singleton.h"
#include "host/values/pointer_vector.h"
#include "host/values/string_vector.h"

#include <condition_variable>
#include <mutex>

namespace Core::FileSystem {

class Base;

struct ListItem {
    String name; // a directory's ends in a slash
    uint64_t size = 0;
};

using List = AutoPVector<ListItem>;

// The router's named file systems: mounted storages, and those that modules provide. A virtual
// name is a file system's name with a path behind it, "LABEL:/calls" or "LABEL:calls".
class Repository : public Singleton<Repository> {
public:
    struct Storage {
        String name; // "LABEL:"
        bool removable = false;
    };

    // An application's claim on a directory, which outlasts the mounting of its storage.
    class Node {
    public:
        // `application` is a constant text.
        explicit Node(CString const& application, CString const& virtualName = {});

        bool Initialized() const;
        CString VirtualName() const;
        CString SystemName() const; // the router path; empty unless acquired
        bool Matches(Event::Fs const& event) const;

    private:
        friend class Repository;

        CString application_;
        String virtualName_;
        String systemName_;
        bool initialized_;
    };

    // These may be called under any lock.
    [[nodiscard]] bool GetStorages(AutoPVector<Storage>& storages) const;
    static bool Belongs(Storage const& storage, CString const& virtualName);
    // Whether the path of `virtualName` stays within its storage, mounted or not: no step of it
    // leads out, as Acquire wants it. Where a link on the storage leads shows only once mounted.
    static bool StaysWithin(CString const& virtualName);

    // Creates the directory. Fails when its storage is not mounted or the path leads out of it.
    [[nodiscard]] bool Acquire(Node& node);
    void Release(Node& node);

    // For whoever plays the router. They report in their own words. Mounting and unmounting raise
    // Event::Fs; the file operations take virtual names and plain paths alike. A copy into a
    // directory keeps the file's name, and a failed one leaves a plain destination as it was.
    ReturnT Mount(CString const& name, CString const& directory, bool removable);
    ReturnT Unmount(CString const& name);
    ReturnT GetList(CString const& directory, List& list) const;
    ReturnT Copy(CString const& from, CString const& to);
    ReturnT Erase(CString const& file);

private:
    friend class Base;

    class Place;

    // A directory, or else a module's file system.
    struct Volume {
        Storage storage;
        String directory;
        Base* base = nullptr;
        unsigned users = 0;   // operations that are inside `base`
        bool leaving = false; // it is only waiting for those
    };

    bool Add_(Base& base);
    void Remove_(Base const& base); // returns once no operation is inside it
    Volume* Find_(CString const& name) const;

    mutable std::mutex mutex_; // never held across a call into a Base
    mutable std::condition_variable unused_;
    mutable AutoPVector<Volume> volumes_; // guarded by mutex_
};

} // namespace Core::FileSystem
