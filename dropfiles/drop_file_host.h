// What the drop-file readers and writers need from the door around them:
// the clock, the environment, and the presence check with its local notice.
// The door implements it; tests use a small fake.
#pragma once

#include <cstdint>
#include <string>

#include "services/clock.h"

namespace knbox {

class DropFileHost {
 public:
  virtual ~DropFileHost() = default;
  virtual ClockReading Now() = 0;
  virtual std::string Env(const char* name) = 0;
  // Returns when the file exists; otherwise shows "Error reading System
  // File!!", waits and ends the program through the error trap (error 53 at
  // location) without returning.
  virtual void CheckDropFile(const std::string& path, int location) = 0;
  // USERS.SYS call whose PCBOARD.SYS is shorter than 128 bytes: bell,
  // "Error reading PCBOARD.SYS", 4 seconds, end (exit code 0). No return.
  [[noreturn]] virtual void RefuseShortPcboardSys() = 0;
  // The title of the program, for the PCBoard caller log.
  virtual std::string Title() = 0;
  // Minutes the sysop took away (positive) or gave (negative) during the
  // call; USERS.SYS counts them into the minutes used today.
  virtual int16_t TimeAdjust() = 0;
};

}  // namespace knbox
