/*
 * Maps a drop file's name to a format code and the code to the functions that read and write that
 * format. SelectDropFile picks the code, ReadDropFile runs the reader, and WriteDropFile later
 * finds the writer through the DropFileType left in the record, not through the path. Both
 * dispatches and the small queries look the code up in one table, so a new format needs a row
 * there as well as an ending. LineOfDropFile works on the filled record and tells how the caller
 * is connected.
 */
#include "dropfiles/drop_files.h"

#include <span>

#include "services/shown_text.h"
#include "services/text_helpers.h"

namespace knbox {

namespace {

struct Ending {
  const char* end;
  int16_t code;
};

// In the order they are tried; the DORINFOx.DEF test comes between them.
constexpr Ending kBeforeDorInfo[] = {
    {"PCBOARD.SYS", kPcboardSys},
    {"USERS.SYS", kUsersSys},
    {"DOOR.SYS", kDoorSys},
    {"CALLINFO.BBS", kCallInfoBbs},
};
constexpr Ending kAfterDorInfo[] = {
    {"SFDOORS.DAT", kSfDoorsDat}, {"USERINFO.DAT", kUserInfoDat}, {"GTUSER.BBS", kGtUserBbs},
    {"TRIBBS.SYS", kTriBbsSys},   {"DOOR32.SYS", kDoor32Sys},     {"BBSDEV.DRP", kBbsDevDrp},
};

// The first match wins, and 0 means no match, so a format's own code must not be 0.
int16_t CodeOfEnding(std::span<const Ending> endings, const std::string& path) {
  for (const Ending& e : endings) {
    if (EndsWith(path, e.end)) return e.code;
  }
  return 0;
}

// USERINFO.DAT comes with the DOOR.SYS of its directory, read first.
void ReadUserInfoCall(CallerRecord& rec, DropFileHost& host) {
  rec.SavedDropPath = rec.DropFilePath;
  // USERINFO.DAT has 12 characters: C:\BBS\USERINFO.DAT becomes C:\BBS\DOOR.SYS.
  rec.DropFilePath = Left(rec.DropFilePath, static_cast<long>(rec.DropFilePath.size()) - 12) + "DOOR.SYS";
  ReadDoorSys(rec, host);
  // Put back before the second read, which takes its file from DropFilePath, as the write-back
  // does later.
  rec.DropFilePath = rec.SavedDropPath;
  ReadUserInfo(rec, host);
}

void WriteUserInfoCall(CallerRecord& rec, DropFileHost& host) {
  if (rec.LogoffRequested == 1) rec.UserInfoLine16 = "Y";
  WriteUserInfo(rec, host);
}

// Doubles as the mark of a read-only format: DropFileWrittenBack compares the table's writer with
// this function.
void WriteNothing(CallerRecord&, DropFileHost&) {}

using Action = void (*)(CallerRecord&, DropFileHost&);

struct Format {
  int16_t code;
  Action read;
  Action write;
  const char* kind;
  int16_t location;  // the reader's, for its presence check
};

// A null reader is allowed, since ReadDropFile tests for it; the writer is called untested, so a
// row without one needs WriteNothing.
constexpr Format kFormats[] = {
    {kPcboardSys, ReadPcboardSys, WritePcboardSys, "PCBOARD.SYS", 50},
    {kUsersSys, ReadUsersSys, WriteUsersSys, "USERS.SYS", 50},
    {kDoorSys, ReadDoorSys, WriteDoorSys, "DOOR.SYS", 30},
    {kCallInfoBbs, ReadCallInfo, WriteCallInfo, "CALLINFO.BBS", 20},
    {kUnusedDropFile, nullptr, WriteNothing, "", 0},
    {kDorInfoDef, ReadDorInfo, WriteDorInfo, "DORINFOx.DEF", 40},
    {kSfDoorsDat, ReadSfDoors, WriteSfDoors, "SFDOORS.DAT", 120},
    {kUserInfoDat, ReadUserInfoCall, WriteUserInfoCall, "USERINFO.DAT", 75},
    {kGtUserBbs, ReadGtUser, WriteNothing, "GTUSER.BBS", 45},
    {kTriBbsSys, ReadTriBbs, WriteTriBbs, "TRIBBS.SYS", 73},
    {kDoor32Sys, ReadDoor32Sys, WriteNothing, "DOOR32.SYS", 32},
    {kBbsDevDrp, ReadBbsDevDrp, WriteNothing, "BBSDEV.DRP", 34},
};

const Format* FormatOf(int16_t code) {
  for (const Format& f : kFormats) {
    if (f.code == code) return &f;
  }
  return nullptr;
}

}  // namespace

int16_t SelectDropFile(const std::string& drop_file_path) {
  const std::string path = UpperCase(drop_file_path);
  if (int16_t code = CodeOfEnding(kBeforeDorInfo, path)) return code;
  // The x varies, so no fixed ending fits. The last 12 characters are the length of DORINFO1.DEF,
  // which keeps a directory further up the path from matching.
  if (Contains(Right(path, 12), "DORINFO")) return kDorInfoDef;
  return CodeOfEnding(kAfterDorInfo, path);
}

void ReadDropFile(int16_t code, CallerRecord& rec, DropFileHost& host) {
  const Format* format = FormatOf(code);
  // A code without a row or without a reader leaves the record untouched.
  if (format && format->read) format->read(rec, host);
}

bool NamesNoCaller(std::string_view name) { return ShownText(name).Blank(); }

// Any character that the shown form changes makes the two texts differ.
bool NameHoldsControlBytes(std::string_view name) { return ShownText(name).Text() != name; }

std::string DropFileKindName(int16_t code) {
  const Format* format = FormatOf(code);
  return format ? format->kind : "";
}

int16_t DropFileLocation(int16_t code) {
  const Format* format = FormatOf(code);
  return format ? format->location : int16_t{0};
}

bool WriteDropFile(CallerRecord& rec, DropFileHost& host) {
  const Format* format = FormatOf(rec.DropFileType);
  if (!format) return false;
  format->write(rec, host);
  return true;
}

bool DropFileWrittenBack(int16_t code) {
  const Format* format = FormatOf(code);
  return format && format->write != WriteNothing;
}

DropFileLine LineOfDropFile(const CallerRecord& rec) {
  using Kind = DropFileLine::Kind;
  if (rec.DropFileType == kDoor32Sys) {
    if (rec.Door32CommType == kDoor32Local) return {Kind::kLocal};
    const Kind kind = rec.Door32CommType == kDoor32Serial ? Kind::kSerial : Kind::kSocket;
    return {kind, static_cast<int>(rec.Door32CommHandle)};
  }
  // The empty result is kUnsaid with fd -1.
  if (rec.DropFileType != kBbsDevDrp) return {};
  switch (rec.BbsDevCommType) {
    case kBbsDevStdio:
      return {Kind::kStdio};
    case kBbsDevSocket:
      return {Kind::kSocket, static_cast<int>(rec.BbsDevCommHandle)};
    case kBbsDevSerial:
      return {Kind::kSerial, static_cast<int>(rec.BbsDevCommHandle)};
    default:
      return {Kind::kLocal};
  }
}

}  // namespace knbox
