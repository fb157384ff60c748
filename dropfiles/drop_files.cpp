#include "dropfiles/drop_files.h"

#include <span>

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
    {"SFDOORS.DAT", kSfDoorsDat},
    {"USERINFO.DAT", kUserInfoDat},
    {"GTUSER.BBS", kGtUserBbs},
    {"TRIBBS.SYS", kTriBbsSys},
    {"DOOR32.SYS", kDoor32Sys},
};

int16_t CodeOfEnding(std::span<const Ending> endings, const std::string& path) {
  for (const Ending& e : endings) {
    if (EndsWith(path, e.end)) return e.code;
  }
  return 0;
}

// USERINFO.DAT comes with the DOOR.SYS of its directory, read first.
void ReadUserInfoCall(CallerRecord& rec, DropFileHost& host) {
  rec.SavedDropPath = rec.DropFilePath;
  rec.DropFilePath =
      Left(rec.DropFilePath, static_cast<long>(rec.DropFilePath.size()) - 12) + "DOOR.SYS";
  ReadDoorSys(rec, host);
  rec.DropFilePath = rec.SavedDropPath;
  ReadUserInfo(rec, host);
}

void WriteUserInfoCall(CallerRecord& rec, DropFileHost& host) {
  if (rec.LogoffRequested == 1) rec.UserInfoLine16 = "Y";
  WriteUserInfo(rec, host);
}

void WriteNothing(CallerRecord&, DropFileHost&) {}

using Action = void (*)(CallerRecord&, DropFileHost&);

struct Format {
  int16_t code;
  Action read;
  Action write;
};

constexpr Format kFormats[] = {
    {kPcboardSys, ReadPcboardSys, WritePcboardSys},
    {kUsersSys, ReadUsersSys, WriteUsersSys},
    {kDoorSys, ReadDoorSys, WriteDoorSys},
    {kCallInfoBbs, ReadCallInfo, WriteCallInfo},
    {kUnusedDropFile, nullptr, WriteNothing},
    {kDorInfoDef, ReadDorInfo, WriteDorInfo},
    {kSfDoorsDat, ReadSfDoors, WriteSfDoors},
    {kUserInfoDat, ReadUserInfoCall, WriteUserInfoCall},
    {kGtUserBbs, ReadGtUser, WriteNothing},
    {kTriBbsSys, ReadTriBbs, WriteTriBbs},
    {kDoor32Sys, ReadDoor32Sys, WriteNothing},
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
  if (Contains(Right(path, 12), "DORINFO")) return kDorInfoDef;
  return CodeOfEnding(kAfterDorInfo, path);
}

void ReadDropFile(int16_t code, CallerRecord& rec, DropFileHost& host) {
  const Format* format = FormatOf(code);
  if (format && format->read) format->read(rec, host);
}

bool WriteDropFile(CallerRecord& rec, DropFileHost& host) {
  const Format* format = FormatOf(rec.DropFileType);
  if (!format) return false;
  format->write(rec, host);
  return true;
}

}  // namespace knbox
