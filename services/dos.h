// The DOS routines the door relies on, in their Linux form: tick delays,
// file tests and deletion that never fail loudly, the DOS version.
#pragma once

#include <cstdint>
#include <string>

#include "services/clock.h"

namespace knbox {

// PC timer ticks a second.
constexpr double kTicksPerSecond = 18.2065;

// Waits n x 18 ticks of the PC timer, by sleeping.
void Delay(Clock& clock, unsigned n);
int64_t DelayMs(unsigned n);

// -1 when the file can be opened for reading, else 0 (directories and names
// with wildcards do not exist).
int FileExists(const std::string& name);
// Why FileExists says 0, as an error code (53 not found, 76 no such
// folder, 70 permission denied, 75 not a regular file); 0 when it says -1.
int16_t WhyNotReadable(const std::string& name);
// The size of a regular file by its DOS-style name; -1 when there is none.
int64_t FileSize(const std::string& name);
// 0 on success, else a DOS error code (2 file not found, also for an empty
// name; 3 path not found; 5 access denied; 19 and above for device faults).
int DeleteFile(const std::string& name);
// Gives the file name `from` the name `to`, replacing a file of that name;
// 0 on success, else a DOS error code as DeleteFile gives.
int RenameFile(const std::string& from, const std::string& to);

struct DosVersionNumber {
  int major;
  int minor;
};
DosVersionNumber DosVersion();

}  // namespace knbox
