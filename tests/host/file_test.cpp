/*
 * Works on real files below a temporary root and checks what the file classes promise: where a
 * path leads, how reading is limited and when a write takes effect. Configuration is written to a
 * neighbouring temporary file that replaces the old one on Close, so several tests look at the
 * directory afterwards to see that nothing else is left. FullDisk and a second thread provide the
 * failures and collisions in which the old or the new text must be found whole.
 */
#include "host/io/file.h"
#include "host/io/root.h"
#include "support/printing.h"
#include "support/temporary_root.h"

#include <gmock/gmock.h>

#include <csignal>
#include <filesystem>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace testing;
namespace fs = std::filesystem;

namespace {

struct Files : Test {
    std::vector<std::string> Names(std::string const& directory) const
    {
        std::vector<std::string> names;
        for (auto const& entry : fs::directory_iterator(root.Path(directory))) {
            names.push_back(entry.path().filename());
        }
        return names;
    }

    // The result of Close covers the write as well, since errors of a file stick until then.
    static bool Replace(std::string const& path, std::string const& text)
    {
        Io::ConfigFile file(path);
        file << text;
        return file.Close();
    }

    TemporaryRoot root;
};

// While it lives no file grows beyond 1000 bytes, as on a full disk.
class FullDisk {
public:
    // By default SIGXFSZ kills the process that exceeds the limit. Ignored, it leaves an ordinary
    // write error to be handled.
    FullDisk() : handler_(std::signal(SIGXFSZ, SIG_IGN))
    {
        getrlimit(RLIMIT_FSIZE, &limit_);
        // The hard limit stays as it was, because an unprivileged process could not raise it again
        // in the destructor.
        rlimit const small = {1000, limit_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &small);
    }

    ~FullDisk()
    {
        // The limit goes first, so that no write can meet it once the signal is deadly again.
        setrlimit(RLIMIT_FSIZE, &limit_);
        std::signal(SIGXFSZ, handler_);
    }

private:
    void (*handler_)(int);
    rlimit limit_{};
};

} // namespace

TEST_F(Files, AnAbsolutePathStaysBelowTheRoot)
{
    // Steps above the root stop at the root, while a relative path passes unchanged. A zero byte
    // would cut the path short in a system call. The last path would just fit into PATH_MAX by
    // itself, but not with the root in front.
    std::pair<std::string, std::string> const cases[] = {
        {"/etc//./a/../b/", root.Path("/etc/b")},
        {"/../../etc/passwd", root.Path("/etc/passwd")},
        {"/tmp/../..", root.Path("")},
        {"../relative", "../relative"},
        {std::string("/a\0b", 4), "refused"},
        {"/" + std::string(PATH_MAX - 2, 'a'), "refused"},
    };
    for (auto const& [path, expected] : cases) {
        String resolved;
        EXPECT_EQ(Io::Root::Resolve(path, resolved) ? Text(resolved) : "refused", expected);
    }
}

TEST_F(Files, LinesAreCutAtTheirLimitInCharacters)
{
    // The limit is 4 characters, not bytes, and a stray byte counts as one. The rest of a long
    // line is skipped. Carriage returns are dropped only right before the newline, so with a "b"
    // behind them three fill the line after "a". In the last case "\r" is byte 4096 and "\n" byte
    // 4097, which puts the pair on both sides of a 4096-byte block.
    std::pair<std::string, std::vector<std::string>> const cases[] = {
        {"", {}},
        {"a\r\r\n\nb\rc\nend", {"a", "", "b\rc", "end"}},
        {"жжжжж\nz\n", {"жжжж", "z"}},
        {std::string(10000, '\x80') + "\nz\n", {std::string(4, '\x80'), "z"}},
        {"a" + std::string(10000, '\r') + "\nz\n", {"a", "z"}},
        {"a" + std::string(10000, '\r') + "b\n", {"a\r\r\r"}},
        {std::string(4093, 'x') + "\na\r\nz", {"xxxx", "a", "z"}},
    };
    for (auto const& [text, expected] : cases) {
        root.Write("/tmp/text", text);
        Io::File file("/tmp/text");
        std::vector<std::string> lines;
        for (String line; file.ReadLine(line, 4);) {
            lines.push_back(Text(line));
        }
        EXPECT_EQ(lines, expected);
        // Reaching the end of the file is no error.
        EXPECT_TRUE(file.Good());
    }
}

TEST_F(Files, TooMuchOrTooLittleIsAnErrorThatSticks)
{
    root.Write("/tmp/text", "head\nbody");
    String text;
    char bytes[5] = {};

    // The file has 9 bytes. A limit of 8 makes the read fail instead of giving a shortened text.
    EXPECT_TRUE(Io::File("/tmp/text").ReadAll(text, 9));
    EXPECT_FALSE(Io::File("/tmp/text").ReadAll(text, 8));

    Io::File file("/tmp/text");
    ASSERT_TRUE(file.ReadLine(text, 80) && file.ReadExactly(bytes, 3));
    EXPECT_STREQ(bytes, "bod");
    // Only "y" is left, so two bytes cannot be had, and Close still reports it.
    EXPECT_FALSE(file.ReadExactly(bytes, 2));
    EXPECT_FALSE(file.Close());

    Io::StringStream out(4);
    // "ab" fits into 4 bytes, but 123 would make it 5 and is left out whole. The "c" would fit
    // again, yet is refused because the error sticks.
    out << "ab" << 123 << "c";
    EXPECT_FALSE(out.Good());
    EXPECT_EQ(out.Text(), "ab");
}

TEST_F(Files, OnlyRegularFilesOpenAndWritingFollowsNoLink)
{
    root.Write("/etc/victim", "kept");
    fs::create_symlink(root.Path("/etc/victim"), root.Path("/tmp/link"));
    // A plain open of a FIFO waits for its other end, so a mistake here would show as a test that
    // hangs.
    ASSERT_EQ(mkfifo(root.Path("/tmp/fifo").c_str(), 0600), 0);

    for (char const* const path : {"/tmp/fifo", "/tmp", "/tmp/missing/file"}) {
        EXPECT_FALSE(Io::File(path).Good()) << path;
        EXPECT_FALSE(Io::File(path, Io::OVERWRITE).Good()) << path;
    }
    EXPECT_FALSE(Io::File("/tmp/link", Io::OVERWRITE).Good());

    // These are names that the writer may choose for its temporary file. Writing through either
    // link would change the victim.
    fs::create_symlink(root.Path("/etc/victim"), root.Path("/tmp/link.new0"));
    fs::create_hard_link(root.Path("/etc/victim"), root.Path("/tmp/link.new1"));
    EXPECT_TRUE(Replace("/tmp/link", "new"));
    // The link itself was replaced by a file, not followed.
    EXPECT_EQ(root.Read("/tmp/link"), "new");
    EXPECT_EQ(root.Read("/etc/victim"), "kept");
}

TEST_F(Files, ALinkIsToldFromWhatItLeadsTo)
{
    root.Write("/etc/victim", "kept");
    fs::create_symlink(root.Path("/etc/victim"), root.Path("/tmp/link"));
    fs::create_symlink("nowhere", root.Path("/tmp/broken"));
    ASSERT_EQ(mkfifo(root.Path("/tmp/pipe").c_str(), 0600), 0);
    using enum FileSystem::File::KindT;
    // A link counts as one even when its target is missing. Below a regular file nothing can be
    // looked up, which is UNKNOWN and not the NONE of a missing name.
    for (auto const& [path, kind] :
         {std::pair("/tmp/link", LINK), std::pair("/tmp/broken", LINK),
          std::pair("/etc/victim", REGULAR), std::pair("/tmp", DIRECTORY),
          std::pair("/tmp/pipe", OTHER), std::pair("/tmp/missing", NONE),
          std::pair("/etc/victim/below", UNKNOWN)}) {
        EXPECT_EQ(FileSystem::File::KindOf(path), kind) << path;
        EXPECT_EQ(FileSystem::File::IsLink(path), kind == LINK) << path;
    }
}

TEST_F(Files, AnAbandonedOrFailedWriteKeepsTheOldConfiguration)
{
    root.Write("/etc/config", "old");

    // The object dies at the end of the statement without a Close, so the write is abandoned.
    Io::ConfigFile("/etc/config") << std::string(10000, 'x');
    // Both sizes exceed the 1000 bytes. The smaller may sit in a buffer until Close, while the
    // larger may fail earlier.
    for (size_t const size : {2000U, 10000U}) {
        FullDisk const full;
        EXPECT_FALSE(Replace("/etc/config", std::string(size, 'x')));
    }
    EXPECT_EQ(root.Read("/etc/config"), "old");
    EXPECT_THAT(Names("/etc"), ElementsAre("config"));
}

TEST_F(Files, WhatAKilledWriterLeftGoesWithTheNextWrite)
{
    // Longer than the new text, so any remainder of it would show in the result.
    root.Write("/etc/config.new0", "half of a long text");

    ASSERT_TRUE(Replace("/etc/config", "new"));
    EXPECT_EQ(root.Read("/etc/config"), "new");
    EXPECT_THAT(Names("/etc"), ElementsAre("config"));
    EXPECT_EQ(fs::status(root.Path("/etc/config")).permissions(), fs::perms(0600));
}

TEST_F(Files, OfConcurrentWritersAWholeFileWins)
{
    // Texts of different letters and lengths, so that a mixture or a cut is noticed.
    std::string const texts[] = {std::string(9000, 'a'), std::string(20000, 'b')};
    auto const write = [&](std::string const& text) {
        for (int round = 0; round < 30; ++round) {
            // A writer must succeed even while the other one is replacing the same file.
            EXPECT_TRUE(Replace("/etc/config", text));
            std::string const found = root.Read("/etc/config");
            EXPECT_TRUE(found == texts[0] || found == texts[1]);
        }
    };
    std::thread other(write, texts[0]);
    write(texts[1]);
    other.join();
    EXPECT_THAT(Names("/etc"), ElementsAre("config"));
}

TEST_F(Files, ATemporaryFileGoesWithItsScopeUnlessKept)
{
    std::string kept;
    {
        Io::TemporaryFile const first("/tmp/calls-XXXXXX.csv");
        Io::TemporaryFile second("/tmp/calls-XXXXXX.csv");
        EXPECT_TRUE(FileSystem::File::Exists(first.Path()));
        second.Keep();
        kept = Text(second.Path());
    }
    EXPECT_THAT(kept, MatchesRegex("/tmp/calls-[0-9A-Za-z]{6}\\.csv"));
    // Cuts off "/tmp/". The first file is gone, as nobody kept it.
    EXPECT_THAT(Names("/tmp"), ElementsAre(kept.substr(5)));
    EXPECT_FALSE(Io::TemporaryFile("/missing/XXXXXX").Good());
}
