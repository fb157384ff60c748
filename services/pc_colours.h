// PC text colours 0 to 7 (black, blue, green, cyan, red, magenta, brown,
// grey) against the ANSI/curses order (black, red, green, yellow, blue,
// magenta, cyan, white). The two orders differ by swapping the blue and red
// bits, so one table converts either way.
#pragma once

#include <array>
#include <cstdint>

namespace knbox {

constexpr std::array<uint8_t, 8> kPcAnsiColour = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr uint8_t SwapColourOrder(int colour) { return kPcAnsiColour[colour & 7]; }

}  // namespace knbox
