#pragma once

#include "host/io/descriptor.h"
#include "support/failing_allocation.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

// The daemon's end of both sockets and of the feedback channel, and the strings of the puppet that
// the module starts in place of the daemon. It does nothing of its own accord, not even report the
// end of start-up. Make it after the root is set. It waits in real time, and none of its
// allocations counts for a FailingAllocation.
class ScriptedDaemon {
public:
    using Texts = std::vector<std::string>;
    using Fields = std::vector<std::pair<std::string, std::string>>;

    enum class Kind { SUPERVISED, CHECK, BOOT, UPDATE };

    // In place of an exit status.
    static constexpr int UNTIL_EXIT = -1; // ends with 0 on "exit" or "exit bootloader"
    static constexpr int HANG = -2;       // ends only by EndRun or a signal

    struct Reply {
        enum class Part { NOTHING, TOKEN, EVERYTHING };

        Texts lines;                   // each gets a line end
        std::optional<uint32_t> count; // the number of lines unless given
        std::string token = "T1";
        Part sends = Part::EVERYTHING;
        bool hang = false; // leaves the connection open afterwards
    };

    ScriptedDaemon();
    ScriptedDaemon(ScriptedDaemon const&) = delete;
    ScriptedDaemon& operator=(ScriptedDaemon const&) = delete;
    ~ScriptedDaemon();

    static char const* Program(); // the puppet, for Io::SetProgramPath

    // Every command sent since the last call, in order. WaitForCommand takes none of them; it gives
    // the first that begins with the prefix.
    Texts TakeCommands();
    std::optional<std::string> WaitForCommand(std::string const& prefix);

    // Sending a command, or connecting for a query, fails until ResumeListening.
    void StopListening();
    void StopServingQueries();
    void ResumeListening();

    // The message is in the channel when they return, so Event::Flush delivers it.
    void Send(std::string const& type, Fields const& fields);
    void SendRaw(std::string const& datagram);

    // Scripts the next query that has no reply yet. One without a script gets no records.
    void AnswerQuery(Reply reply);

    // How later runs end. At first supervised runs last UNTIL_EXIT, and the others end with 0.
    void SetExitStatus(Kind kind, int status);

    // The arguments of each run so far, without the program's name; of the nth, counted from 1.
    std::vector<Texts> Runs(Kind kind);
    std::optional<Texts> WaitForRun(Kind kind, size_t nth = 1);

    // Ends the run that is going on, waiting for one if need be. False when none came.
    [[nodiscard]] bool EndRun(Kind kind, int status);

private:
    struct Puppet {
        Io::Descriptor control;
        pid_t pid;
        std::optional<Kind> kind; // known once it has sent its arguments
        bool awaitsExit = false;
    };

    struct Client {
        Io::Descriptor connection;
        Reply reply;
        bool answered = false;
    };

    // Holds the lock, with everything that has arrived so far taken in.
    class Access {
    public:
        explicit Access(ScriptedDaemon& daemon);

        template <class Predicate>
        bool WaitUntil(Predicate holds);

    private:
        FailingAllocation::Exempt exempt_;
        ScriptedDaemon& daemon_;
        std::unique_lock<std::mutex> lock_;
    };

    Io::Descriptor Listen_(char const* name, int type);
    Io::Descriptor Accept_(Io::Descriptor const& listener);
    void Watch_(Io::Descriptor const& descriptor);
    void Serve_();
    void ServePuppets_();
    bool Direct_(Puppet& puppet);
    void ServeClients_();
    void ServeCommands_();
    void OnExit_();
    void OnQuery_(std::string const& command);

    Io::Descriptor directory_; // of the sockets
    Io::Descriptor activity_;
    Io::Descriptor stop_;
    Io::Descriptor input_;
    Io::Descriptor server_;
    Io::Descriptor control_;

    std::mutex mutex_; // guards everything below
    std::condition_variable changed_;
    Texts commands_;
    std::vector<Reply> replies_;
    std::vector<Client> clients_;
    std::vector<Puppet> puppets_;
    std::map<Kind, int> statuses_;
    std::map<Kind, std::vector<Texts>> runs_;
    std::set<pid_t> toldToExit_;

    std::thread thread_;
};
