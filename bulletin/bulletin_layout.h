// What every bulletin is laid out with: centred headings, and for the ANSI
// ones the colours and cursor moves of the PC's ANSI driver.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "services/clock.h"
#include "services/number_text.h"

namespace knbox::bulletin_layout {

constexpr char kEsc = '\x1b';
// The ANSI bulletins' colours: bright on black.
constexpr const char* kWhite = "1;37;40";
constexpr const char* kGreen = "1;32;40";
constexpr const char* kYellow = "1;33;40";
constexpr const char* kRed = "1;31;40";
constexpr const char* kCyan = "1;36;40";

// The blanks that centre text on the 80-column line.
inline int Indent(const std::string& text) { return std::max(0, (80 - static_cast<int>(text.size())) / 2); }

inline std::string Colour(const char* sgr) { return std::string(1, kEsc) + "[" + sgr + "m"; }

inline std::string Forward(int columns) { return std::string(1, kEsc) + "[" + PlainDigits(columns) + "C"; }

// A bulletin around its body's lines: the centred title and "Last updated"
// line, a rule, the body, the rule again; plain with "=", ANSI in colour
// with the double rule.
std::string PlainFramed(const std::string& title, const ClockReading& now, const std::vector<std::string>& body);
std::string AnsiFramed(const std::string& title, const ClockReading& now, const std::vector<std::string>& body);

}  // namespace knbox::bulletin_layout
