/*
 * Translates errno values into the door's numeric error codes, and such codes into message texts.
 * ErrorCodeForPath is the finer entry for failures on a named file, and leaves all but one case to
 * ErrorCodeFromErrno.
 */
#include "services/failure.h"

#include <array>
#include <cerrno>
#include <string_view>

#include "services/folder.h"

namespace knbox {
namespace {

struct ErrorEntry {
  int code;
  std::string_view text;
};

// Codes have gaps, so entries are found by value and not by index. Keep the array size equal to
// the entry count: a spare slot would hold code 0 with an empty text, and ErrorText(0) would
// return that.
constexpr std::array<ErrorEntry, 31> kErrorTexts = {{
    {1, "NEXT without FOR"},    {2, "Syntax Error"},           {3, "RETURN without GOSUB"},
    {4, "Out of DATA"},         {5, "Illegal Function Call"},  {6, "Overflow"},
    {7, "Out of Memory"},       {9, "Subscript out of range"}, {10, "Duplicate Definition"},
    {11, "Division by Zero"},   {13, "Type Mismatch"},         {14, "Out of String Space"},
    {24, "Device Timeout"},     {26, "FOR without NEXT"},      {29, "WHILE without WEND"},
    {30, "WEND without WHILE"}, {50, "FIELD overflow"},        {52, "Bad File Number"},
    {53, "File not found"},     {54, "Bad File Mode"},         {55, "File already OPEN"},
    {57, "Device I/O Error"},   {58, "File Already Exists"},   {61, "Disk Full"},
    {62, "Input Past End"},     {63, "Bad record number"},     {64, "Bad file name"},
    {68, "Device unavailable"}, {70, "Permission denied"},     {75, "Path/File access error"},
    {76, "Path not found"},
}};

}  // namespace

int16_t ErrorCodeFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case ENOSPC:
    case EDQUOT:
      return kDiskFull;
    case EACCES:
    case EPERM:
      return kPermissionDenied;
    case EROFS:
    case EBUSY:
    case ETXTBSY:
    case EISDIR:
      return kPathFileAccessError;
    case ENAMETOOLONG:
      return kBadFileName;
    case ENOMEM:
      return kOutOfMemory;
    case EIO:
    // Any errno not listed above, 0 included, ends up as a device error.
    default:
      return kDeviceIoError;
  }
}

int16_t ErrorCodeForPath(int err, const std::string& path) {
  // ENOENT is reported both for a missing file and for a missing folder on the way to it, so the
  // folder is looked up to tell them apart.
  if (err == ENOENT && !FolderExists(FolderOf(path))) return kPathNotFound;
  return ErrorCodeFromErrno(err);
}

std::string ErrorText(int code) {
  for (const ErrorEntry& entry : kErrorTexts) {
    if (entry.code == code) return std::string(entry.text);
  }
  return "Undefined error";
}

}  // namespace knbox
