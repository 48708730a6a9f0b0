#include "runtime.h"

#include <cstring>
#include <filesystem>

#include <sys/socket.h>
#include <sys/un.h>

namespace {

struct Sockets : Runtime {
    static constexpr char const* PATH = "/var/run/s";

    Io::Descriptor Listen(int backlog) const
    {
        Io::Descriptor fd(socket(AF_UNIX, SOCK_STREAM, 0));
        sockaddr_un address{AF_UNIX};
        root.Path(PATH).copy(address.sun_path, sizeof address.sun_path - 1);
        EXPECT_EQ(bind(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(fd.Get(), backlog), 0);
        return fd;
    }

    static Io::Descriptor Accept(Io::Descriptor const& listener)
    {
        return Io::Descriptor(accept(listener.Get(), nullptr, nullptr));
    }
};

} // namespace

TEST_F(Sockets, DeepPathWorksAndIsPrivate)
{
    std::string const directory = "/" + std::string(200, 'd');
    std::string const path = directory + "/s";
    std::filesystem::create_directory(root.Path(directory));

    Io::UnixDgramReceiver const receiver(path);
    EXPECT_FALSE(Io::UnixDgramReceiver(path).Good()) << "a socket in use is not taken over";
    EXPECT_EQ(std::filesystem::status(root.Path(path)).permissions(), std::filesystem::perms(0600));
    EXPECT_EQ(Io::UnixDgramSocket(path).Write("hello"), 5U);

    char data[16] = {};
    EXPECT_EQ(recv(receiver.Fd(), data, sizeof data, 0), 5);
    EXPECT_STREQ(data, "hello");
}

TEST_F(Sockets, MissingOrVanishedPeerIsAnError)
{
    Io::UnixDgramSocket missing(PATH);
    EXPECT_EQ(missing.Write("a"), 0U);
    EXPECT_EQ(missing.ErrorString(), std::strerror(ENOENT));
    EXPECT_FALSE(Io::UnixStreamSocket(PATH, 1s).Good());

    auto receiver = std::make_unique<Io::UnixDgramReceiver>(PATH);
    Io::UnixDgramSocket orphan(PATH);
    receiver.reset();
    EXPECT_EQ(orphan.Write("a"), 0U);
    EXPECT_FALSE(orphan.Good());
}

TEST_F(Sockets, SendWaitsASecondForRoom)
{
    Io::UnixDgramReceiver const receiver(PATH);
    std::atomic<unsigned> sent = 0;
    Background const sender([&] {
        Io::UnixDgramSocket socket(PATH);
        while (socket.Write("a") == 1) {
            ++sent;
        }
        EXPECT_EQ(socket.ErrorString(), std::strerror(ETIMEDOUT));
    });
    ASSERT_TRUE(clock.WaitForSleeper(1000ms));
    clock.Advance(999ms);
    ASSERT_TRUE(clock.WaitForSleeper(1ms));

    unsigned const full = sent;
    for (unsigned count = 0; count < full; ++count) {
        char byte = 0;
        ASSERT_EQ(recv(receiver.Fd(), &byte, 1, 0), 1);
    }
    ASSERT_TRUE(Eventually([&] { return sent == 2 * full; }));
    ASSERT_TRUE(clock.WaitForSleeper(1000ms));
    clock.Advance(1000ms);
    EXPECT_TRUE(sender.Ends());
}

TEST_F(Sockets, StreamTellsACloseFromATimeOutAndAnInterruption)
{
    Io::Descriptor const listener = Listen(1);
    for (int const error : {0, ETIMEDOUT, ECANCELED}) {
        Background reader([&] {
            Io::UnixStreamSocket socket(PATH, 5s);
            String line;
            EXPECT_TRUE(socket.ReadLine(line, 10));
            EXPECT_EQ(line.View(), "token");
            EXPECT_FALSE(socket.ReadLine(line, 10));
            EXPECT_EQ(socket.Good(), error == 0);
            EXPECT_TRUE(error == 0 || socket.ErrorString() == std::strerror(error));
        });
        Io::Descriptor peer = Accept(listener);
        ASSERT_TRUE(clock.WaitForSleeper(5s));
        clock.Advance(4s);
        ASSERT_TRUE(peer.WriteAll("token\n"));
        ASSERT_TRUE(clock.WaitForSleeper(5s)) << "each wait has the whole time";

        if (error == 0) {
            peer.Reset();
        } else if (error == ETIMEDOUT) {
            clock.Advance(5s);
        } else {
            reader.Interrupt();
        }
        EXPECT_TRUE(reader.Ends());
    }
}

TEST_F(Sockets, ConnectingWaitsForRoomInTheBacklog)
{
    Io::Descriptor const listener = Listen(0);
    Io::UnixStreamSocket const first(PATH, 5s);
    Background const client([] {
        EXPECT_TRUE(Io::UnixStreamSocket(PATH, 5s).Good());
        EXPECT_FALSE(Io::UnixStreamSocket(PATH, 7s).Good());
    });
    ASSERT_TRUE(clock.WaitForSleeper(5s));
    Accept(listener);
    ASSERT_TRUE(clock.WaitForSleeper(7s));
    clock.Advance(7s);
    EXPECT_TRUE(client.Ends());
}
