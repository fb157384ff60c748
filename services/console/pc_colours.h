// The PC text screen's colours and attributes. An attribute byte holds the
// foreground in bits 0-3, the background (0 to 7) in bits 4-6 and blink in
// bit 7; colour numbers carry blink as 16 added to the foreground, as the
// door's callers write them.
//
// PC colours 0 to 7 (black, blue, green, cyan, red, magenta, brown, grey)
// differ from the ANSI/curses order (black, red, green, yellow, blue,
// magenta, cyan, white) by swapping the blue and red bits, so one table
// converts either way.
#pragma once

#include <array>
#include <cstdint>

namespace knbox {

enum PcColour : int {
  kBlack = 0,
  kBlue,
  kGreen,
  kCyan,
  kRed,
  kMagenta,
  kBrown,
  kLightGrey,
  kDarkGrey,
  kLightBlue,
  kLightGreen,
  kLightCyan,
  kLightRed,
  kLightMagenta,
  kYellow,
  kWhite,
};

constexpr std::array<uint8_t, 8> kPcAnsiColour = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr uint8_t SwapColourOrder(int colour) { return kPcAnsiColour[colour & 7]; }

// Added to a foreground colour: the text blinks.
constexpr int kBlink = 16;

// Background bit 3 lands on the blink bit, as on the PC.
constexpr uint8_t MakeAttr(int foreground, int background) {
  return static_cast<uint8_t>((foreground & kBlink) * 8 | (background & 15) * 16 | (foreground & 15));
}

constexpr void SplitAttr(int attr, int& foreground, int& background) {
  foreground = (attr & 15) | (attr / 8 & kBlink);
  background = attr / 16 & 7;
}

constexpr uint8_t kLightGreyOnBlack = MakeAttr(kLightGrey, kBlack);
constexpr uint8_t kWhiteOnBlack = MakeAttr(kWhite, kBlack);

}  // namespace knbox
