#include "host/storage/base.h"
#include "support/eventually.h"
#include "support/printing.h"
#include "support/recorded_events.h"
#include "support/temporary_root.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <functional>
#include <future>

using namespace testing;
using Core::FileSystem::List;
using Core::FileSystem::Repository;

namespace {

// "mod:", whose files are those of /mod. It notes what is asked of it.
class Provided final : public Core::FileSystem::Base {
public:
    explicit Provided(Repository& repository) : Base(repository, "mod:") {}

    CString Type() const override { return "test"; }
    void Cleanup() override { calls += "cleanup"; }

    ReturnT Acquire(CString const& name, Request const& request, Io::Stream*& stream) override
    {
        file_.emplace("/mod/" + Text(name), request.mode);
        stream = &*file_;
        calls += (request.mode.write ? "write " : "read ") + Text(name) + ", ";
        onAcquire(*file_);
        return {};
    }

    ReturnT Release(CString const&, bool complete) override
    {
        calls += complete ? "complete, " : "incomplete, ";
        return releaseResult;
    }

    ReturnT Erase(CString const& name) override { return ErrAcquireReadOnly_(name); }

    ReturnT FileExists(CString const& name, bool& exists) const override
    {
        exists = FileSystem::File::Exists("/mod/" + Text(name));
        return {};
    }

    ReturnT DirectoryExists(CString const& name, bool& exists) const override
    {
        exists = name.Empty();
        return {};
    }

    ReturnT GetList(CString const&, List& list) const override
    {
        EXPECT_TRUE(list.Append(New<Core::FileSystem::ListItem>())->name.Assign("offered"));
        return {};
    }

    std::string calls;
    ReturnT releaseResult;
    std::function<void(Io::File&)> onAcquire = [](Io::File&) {};

private:
    std::optional<Io::File> file_;
};

struct Storages : Test {
    Storages()
    {
        root.Write("/mod/calls", text);
        root.Write("/tmp/plain", "old");
        EXPECT_TRUE(provided.Register());
        EXPECT_FALSE(repository.Mount("USB:", "/media/USB", true).Failed());
    }

    std::string Listed(CString const& directory) const
    {
        List list;
        if (repository.GetList(directory, list).Failed()) {
            return "failed";
        }
        std::string listed;
        for (auto const& [name, size] : list) {
            listed += Text(name) + " " + std::to_string(size) + ", ";
        }
        return listed;
    }

    std::string const text = std::string(10000, 'x');
    TemporaryRoot root;
    Core::Object core;
    RecordedEvents<Event::Fs> events{[](Event::Fs const& event) {
        return (event.action == Event::Fs::ActionT::MOUNTED ? "+" : "-") + Text(event.name);
    }};
    Repository repository;
    Provided provided{repository};
};

} // namespace

TEST_F(Storages, AreListedAndAnnouncedWhileMounted)
{
    EXPECT_TRUE(repository.Mount("USB:", "/media/USB", true).Failed());
    EXPECT_TRUE(repository.Mount("../etc:", "/media/../etc", true).Failed());
    EXPECT_TRUE(repository.Unmount("mod:").Failed());

    AutoPVector<Repository::Storage> storages;
    ASSERT_TRUE(repository.GetStorages(storages));
    ASSERT_EQ(storages.Size(), 2U);
    EXPECT_TRUE(Repository::Belongs(storages[0], "mod:calls") && !storages[0].removable);
    EXPECT_TRUE(Repository::Belongs(storages[1], "USB:/calls") && storages[1].removable);
    EXPECT_FALSE(Repository::Belongs(storages[1], "USB2:/calls"));

    EXPECT_FALSE(repository.Unmount("USB:").Failed());
    EXPECT_EQ(Listed("USB:"), "failed");
    EXPECT_THAT(events.Take(), ElementsAre("+USB:", "-USB:"));
}

TEST_F(Storages, ANodeGetsADirectoryWithinItsStorageOrNone)
{
    std::filesystem::create_symlink(root.Path("/etc"), root.Path("/media/USB/link"));
    root.Write("/media/USB/file", "");
    std::pair<char const*, std::string> const cases[] = {
        {"USB:/calls", "/media/USB/calls"},
        {"USB:a//b/", "/media/USB/a/b"},
        {"USB:", "/media/USB"},
        {"USB:/../x", ""},
        {"USB:/link/x", ""},
        {"USB:/a\nb", ""},
        {"USB:/file", ""},
        {"OTHER:/calls", ""},
        {"mod:calls", ""},
        {"/tmp/calls", ""},
    };
    for (auto const& [name, directory] : cases) {
        Repository::Node node("test", name);
        EXPECT_EQ(repository.Acquire(node), !directory.empty()) << name;
        EXPECT_EQ(node.SystemName(), directory) << name;
        EXPECT_TRUE(root.Exists(directory)) << name;
    }
    EXPECT_FALSE(root.Exists("/media/x") || root.Exists("/etc/x"));
}

TEST_F(Storages, FilesAreCopiedListedAndErasedByAnyKindOfName)
{
    root.Write("/media/USB/old/file", "");
    EXPECT_FALSE(repository.Copy("mod:/calls", "USB:").Failed());
    EXPECT_FALSE(repository.Copy("USB:/calls", "/media/USB/calls").Failed());
    EXPECT_FALSE(repository.Copy("USB:calls", "mod:back").Failed());
    EXPECT_EQ(root.Read("/mod/back"), text);
    EXPECT_EQ(provided.calls, "read calls, complete, write back, complete, ");

    EXPECT_EQ(Listed("USB:"), "calls 10000, old/ 0, ");
    EXPECT_EQ(Listed("mod:/"), "offered 0, ");
    EXPECT_EQ(Listed("mod:calls"), "failed");
    EXPECT_EQ(Listed("/missing"), "failed");

    EXPECT_FALSE(repository.Erase("USB:calls").Failed());
    EXPECT_TRUE(repository.Erase("USB:calls").Failed());
    EXPECT_TRUE(repository.Erase("mod:calls").Failed());
}

TEST_F(Storages, AFailedCopyIsReportedReleasesAllAndHarmsNothing)
{
    enum Fault { NONE, STREAM, RELEASE };
    struct {
        char const* from;
        char const* to;
        Fault fault;
        char const* calls;
    } const cases[] = {
        {"mod:missing", "/tmp/plain", NONE, ""},
        {"/tmp/missing", "mod:calls", NONE, ""},
        {"mod:calls", "mod:/calls", NONE, ""},
        {"mod:calls", "USB:../../tmp/plain", NONE, ""},
        {"mod:calls", "/missing/file", NONE, "read calls, incomplete, "},
        {"mod:calls", "/tmp/plain", STREAM, "read calls, incomplete, "},
        {"/tmp/plain", "mod:new", STREAM, "write new, incomplete, "},
        {"mod:calls", "/tmp/plain", RELEASE, "read calls, complete, "},
        {"/tmp/plain", "mod:new", RELEASE, "write new, complete, "},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(std::string(row.from) + " to " + row.to);
        provided.calls.clear();
        provided.releaseResult = row.fault == RELEASE ? ReturnT(0xCFFD0001) : ReturnT();
        provided.onAcquire = [&](Io::File& file) {
            EXPECT_TRUE(row.fault != STREAM || file.Close());
        };
        Status status;
        StatusScope const scope(&status);

        EXPECT_TRUE(repository.Copy(row.from, row.to).Failed());
        EXPECT_TRUE(status.Failed());
        EXPECT_EQ(provided.calls, row.calls);
        EXPECT_EQ(Listed("/tmp"), "plain 3, ");
        EXPECT_EQ(root.Read("/mod/calls"), text);
    }
}

TEST_F(Storages, UnregisteringWaitsForACopyWithoutHoldingUpOthers)
{
    std::future<void> unregistered;
    provided.onAcquire = [&](Io::File&) {
        unregistered = std::async(std::launch::async, [this] { provided.Unregister(); });
        EXPECT_TRUE(Eventually([this] { return Listed("mod:") == "failed"; }));
    };

    EXPECT_FALSE(repository.Copy("mod:calls", "/tmp/plain").Failed());
    unregistered.get();
    EXPECT_EQ(provided.calls, "read calls, complete, cleanup");
}
