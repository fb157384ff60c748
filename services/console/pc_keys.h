// The PC keyboard's codes as the door reads them: ordinary keys as their
// ASCII byte, extended keys as a zero byte followed by the scan code.
#pragma once

namespace knbox {

constexpr int kBackspaceKey = 8;
constexpr int kEnterKey = 13;
constexpr int kEscapeKey = 27;

namespace scan {
constexpr int kF3 = 0x3D, kF4 = 0x3E, kF5 = 0x3F, kF7 = 0x41, kF8 = 0x42, kF9 = 0x43, kF10 = 0x44, kHome = 0x47,
              kUp = 0x48, kLeft = 0x4B, kRight = 0x4D, kDown = 0x50, kAltN = 0x31, kAltX = 0x2D;
}

}  // namespace knbox
