// PORTICO.ERR, the framework's error log in the current directory: one line
// appended for each failure, by the error trap or by an end of call that
// found an error pending. Both write the same line but for the words before
// the location:
//
//   Portico: ERROR #  53  in Line 0  ON 12-22-2026 AT 10:00:00     (error trap)
//   Portico: ERROR #  62  AT LINE  5  ON 12-22-2026 AT 10:00:00    (end of call)
#pragma once

#include <cstdint>

#include "services/clock.h"

namespace knbox {

constexpr const char* kErrorLogName = "PORTICO.ERR";

enum class ErrorLogWords { kErrorTrap, kEndOfCall };

// Appends the line for code at location, stamped now; failures are thrown
// as the file operation's error codes.
void AppendErrorLog(ErrorLogWords words, int16_t code, int16_t location, const ClockReading& now);

}  // namespace knbox
