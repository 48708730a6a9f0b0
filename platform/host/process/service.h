#pragma once

#include "host/event/event.h"
#include "host/values/string_vector.h"

// Keeps a daemon running while the service is both started and configured.
//
// An end that nobody asked for is a failure unless its status is 0, and is followed by a restart
// after 1 s, doubling up to 60 s; a minute of up time, or a stop, resets that. What the daemon sent
// as feedback comes before its Event::ServiceDown, and that before anything from its successor.
// Every operation may be called under any lock.
class Service {
public:
    struct Options {
        int oomScore = 0;
        int stopSignal = 0; // 0: it was told to end in some other way and gets 2 s before SIGTERM
        Time::Span killTimeout = 5000ms; // from the stop to SIGKILL
        Event::Delegate const* upAcceptor = nullptr;
        Event::Delegate const* downAcceptor = nullptr;
    };

    Service(CString const& program, CString const& name, Options const& options); // constant texts
    Service(Service const&) = delete;
    Service& operator=(Service const&) = delete;
    ~Service(); // stops the daemon and waits for it

    bool Initialized() const;

    // They take effect at the next start of the process.
    void ClearArguments();
    [[nodiscard]] bool SetArguments(StringVector const& arguments);
    [[nodiscard]] bool PushArgument(CString const& argument);

    void Start();
    void Stop();
    void SetConfigured();
    void SetNonconfigured();

    // Return once the process that was asked to stop is gone. They need no other thread's help.
    void StopWait();
    void SetNonconfiguredWait();

    bool IsStarted() const;
    bool IsConfigured() const;
    bool IsAlive() const;

private:
    // TO BE FILLED IN BY THE IMPLEMENTATION
};
