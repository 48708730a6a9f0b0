/*
 * Starts a plugged FXS adapter, or puts an image's version on an adapter of a given kind and then
 * starts it. Both runs find the adapter first and report failure by throwing. An update also
 * reports its progress as "fwu" events, and "stopped" is sent only at the very end.
 */
#include "daemon/firmware.h"

#include <stdexcept>

namespace {

void Expect_(bool condition, char const* otherwise)
{
    if (!condition) {
        throw std::runtime_error(otherwise);
    }
}

Adapter Claim_(Adapter::Kind kind)
{
    auto adapter = Adapter::Find(kind);
    Expect_(adapter.has_value(), "no adapter is plugged");
    return std::move(*adapter);
}

// An image begins with the line "orlo-firmware MODEL VERSION".
std::string VersionOf_(std::string const& imagePath, std::string const& model)
{
    // An unreadable file counts as an empty one and so fails the test of the first line below.
    std::string const image = ReadFile(imagePath).value_or("");
    Row const head = Split(image.substr(0, image.find_first_of("\t\r\n")), ' ');
    Expect_(head.size() == 3 && head[0] == "orlo-firmware" && head[1] == model && !head[2].empty(),
            "not a firmware image for this adapter");
    return head[2];
}

} // namespace

void Firmware::Boot(Feedback const& feedback)
{
    Adapter adapter = Claim_(Adapter::Kind::FXS);
    if (!adapter.HasRightFirmware()) {
        adapter.AskForFirmware(feedback);
        // Thrown before the switch, so an adapter with the wrong firmware is not set running.
        throw std::runtime_error("the adapter needs other firmware");
    }
    Expect_(adapter.SwitchTo(Plug::Mode::RUNNING), "the adapter was pulled");
}

void Firmware::Update(Feedback const& feedback, Adapter::Kind kind, std::string const& imagePath)
{
    Adapter adapter = Claim_(kind);
    // Read before anything is remembered, so a wrong image leaves the adapter as it was.
    std::string const version = VersionOf_(imagePath, adapter.Model());

    Adapter::Memory memory = adapter.Recall();
    // Takes the fault out of the memory, so that it spoils one flash and not the next. It is saved
    // below even if this flash fails.
    std::string const fault = std::exchange(memory.nextFlash, "");
    if (fault.empty()) {
        memory.firmware = version;
    }
    adapter.Remember(memory);
    feedback.Event("fwu", {{"status", "started"}});
    if (fault == "hang") {
        adapter.WaitUntilPulled();
    }
    // With a fault the adapter is not switched at all; a "hang" also ends here, once the adapter
    // is pulled.
    Expect_(fault.empty() && adapter.SwitchTo(Plug::Mode::RUNNING), "flashing failed");

    // The module restarts the daemon on this, so only a flash that worked may report it.
    feedback.Event("fwu", {{"status", "stopped"}});
}
