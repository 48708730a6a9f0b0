#pragma once

#include "daemon/plug.h"
#include "daemon/sockets.h"

// The simulated adapter, claimed for as long as this object lives. What a real one holds in its own
// memory is kept per model, so it outlasts unplugging.
class Adapter {
public:
    enum class Kind { DECT, FXS };

    struct Memory {
        std::string serial;
        std::string firmware;
        std::string nextFlash; // "fail", "hang", or empty for a flash that works
    };

    // A DECT adapter is always found: the module can pretend that one is plugged.
    static std::optional<Adapter> Find(Kind kind);

    bool IsDect() const { return model_ == Plug::DECT; }
    std::string const& Model() const { return model_; }
    std::string HandsetsPath() const;

    Memory Recall() const;
    void Remember(Memory const& memory) const;

    bool HasRightFirmware() const;
    void AskForFirmware(Feedback const& feedback) const;

    Plug::Mode GetMode() const;
    bool SwitchTo(Plug::Mode mode); // waits until the bus has announced it; false if pulled

    int Changes() const { return changes_.Get(); } // readable when IsPulled may have changed
    bool IsPulled();
    void WaitUntilPulled();

private:
    Adapter() = default;

    void Claim_();
    void Watch_(char const* directory, uint32_t events);
    bool WaitForChange_(int milliseconds) const;

    std::string model_;
    Descriptor changes_;
    Descriptor plug_; // invalid for a pretended adapter
};
