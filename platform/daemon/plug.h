#pragma once

#include <string_view>

#include <unistd.h>

// The simulated USB socket, as the console's bus and the daemon both see it: one small file, such
// as "rb BR-5210", that exists while an adapter is plugged.
//
// The bus creates and deletes the file. The daemon holds a shared flock on it while it uses the
// adapter, and lets go only after it has reported the adapter's loss. Each side changes only its
// own letter, in place, so a late write cannot bring back an adapter that was pulled.
namespace Plug {

constexpr char const* DIRECTORY = "/var/run/usb";
constexpr char const* PATH = "/var/run/usb/adapter";

constexpr char const* DECT = "dect";
constexpr char const* BR5210 = "BR-5210";
constexpr char const* BR5211 = "BR-5211";
constexpr char const* HB5211 = "HB-5211";

enum class Mode : char { UNKNOWN = 0, RUNNING = 'r', BOOTLOADER = 'b' };

// The positions of the two letters.
enum class Letter : off_t {
    ACTUAL = 0,   // the mode that the daemon has put the adapter in
    ANNOUNCED = 1 // the mode that the bus has last raised a device event for
};

constexpr off_t MODEL_POSITION = 3;

inline Mode Get(int file, Letter letter)
{
    Mode mode{};
    return pread(file, &mode, 1, static_cast<off_t>(letter)) == 1 ? mode : Mode::UNKNOWN;
}

[[nodiscard]] inline bool Set(int file, Letter letter, Mode mode)
{
    return pwrite(file, &mode, 1, static_cast<off_t>(letter)) == 1;
}

[[nodiscard]] inline bool Write(int file, std::string_view model, Mode mode)
{
    char const head[MODEL_POSITION] = {static_cast<char>(mode), static_cast<char>(mode), ' '};
    return write(file, head, sizeof head) == sizeof head &&
           write(file, model.data(), model.size()) == static_cast<ssize_t>(model.size());
}

inline bool Holds(int file, std::string_view model)
{
    char text[32];
    ssize_t const length = pread(file, text, sizeof text, MODEL_POSITION);
    return length > 0 && model == std::string_view(text, static_cast<size_t>(length));
}

} // namespace Plug
