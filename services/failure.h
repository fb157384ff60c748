// How a run ends early. A run-time failure carries the error code the sysop
// sees (its words are the error table's, ErrorText) and a location number;
// ending the program is a ProgramEnd that only main catches, so destructors
// restore the terminal and the serial line.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace knbox {

enum ErrorCode : int16_t {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kSubscriptOutOfRange = 9,
  kDivisionByZero = 11,
  kTypeMismatch = 13,
  kBadFileNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kDeviceIoError = 57,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kBadRecordNumber = 63,
  kBadFileName = 64,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

struct RuntimeFailure {
  RuntimeFailure(int16_t code_in, int16_t location_in = 0, std::string subject_in = {}, std::string detail_in = {})
      : code(code_in), location(location_in), subject(std::move(subject_in)), detail(std::move(detail_in)) {}

  int16_t code;
  int16_t location = 0;
  // The file or device the failure is about, when one is known.
  std::string subject;
  // What was wrong with it, in words for the sysop, when the code says too little.
  std::string detail;
};

struct ProgramEnd {
  int exit_code;
};

// The error table's text for code, the words the sysop sees for a failure;
// "Undefined error" for a code it does not list.
std::string ErrorText(int code);

// Turns an errno value from a failed file operation into its error code.
int16_t ErrorCodeFromErrno(int err);
// The same for an operation on path: a missing file whose folder is missing
// too is 76 (path not found) rather than 53.
int16_t ErrorCodeForPath(int err, const std::string& path);

// What a failure says of a file that is a symbolic link where the door
// never follows one.
inline constexpr const char* kIsSymbolicLink = "is a symbolic link";

[[noreturn]] inline void Fail(int16_t code, int16_t location = 0, std::string subject = {}, std::string detail = {}) {
  throw RuntimeFailure{code, location, std::move(subject), std::move(detail)};
}

}  // namespace knbox
