// The probes the door sends the caller's terminal at the start of a call.
//
// The ANSI probe: a request for the cursor's position, answered within the
// probe's delay by any ANSI terminal; a silent terminal is asked twice.
//
// The UTF-8 probe, run after it for a caller whose terminal answered it and
// whose character set nothing else has told: at the start of the cursor's
// row it writes one character in UTF-8 between two requests for the
// cursor's position. A UTF-8 terminal shows one character and moves one
// column; a CP437 terminal shows each of its two bytes and moves two. The
// reports are read out of whatever else the caller sends; any other answer
// leaves the doubt, which means CP437. A terminal answers it as fast as it
// answered the ANSI probe, so the wait is a few times that, at least a
// second and at most the ANSI probe's whole wait: a caller behind a slow
// bridge is waited for as long as the ANSI probe waited for him.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace knbox {

// Each attempt waits this many delay units (Delay's) for the answer.
constexpr unsigned kProbeDelay = 2;
constexpr int kProbeAttempts = 2;

// The cursor-position request; every answer to it holds a "[".
constexpr std::string_view kAnsiProbe = "\x1b[6n";

// How long the UTF-8 probe waits when the ANSI probe was answered
// answer_ms after its first request.
int64_t Utf8ProbeWaitMs(int64_t answer_ms);

// CR, a position request, "a with circumflex" (C3 A2; in CP437 two
// printable characters too), a second request.
constexpr std::string_view kUtf8Probe = "\r\x1b[6n\xC3\xA2\x1b[6n";

// What takes the probe's character off the screen: blanks over the
// columns the terminal moved (one when it moved one, else as many as the
// character has bytes), the cursor back at the row's start.
std::string Utf8ProbeEraser(bool moved_one_column);

// Reads the caller's bytes for the two reports: a report in column 1 and
// the one after it. A later report in column 1 replaces the first (one
// left over from an earlier request, when the cursor stood in column 1).
class Utf8ProbeReader {
 public:
  // Nothing until both reports have come; then whether the second is one
  // column right of the first on the same row.
  std::optional<bool> Take(uint8_t byte);

 private:
  struct Position {
    int row, column;
  };
  // A whole report (ESC [ row ; column R) once its last byte has come.
  std::optional<Position> TakeReportByte(uint8_t byte);

  enum class Place { kOutside, kEscape, kRow, kColumn };
  Place place_ = Place::kOutside;
  int row_ = 0, column_ = 0;
  std::optional<int> first_row_;  // the report in column 1
};

}  // namespace knbox
