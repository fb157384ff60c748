// The drop-file formats: which reader and writer belong to which file name,
// and the write-back dispatch. Readers fill the caller record from
// DropFilePath and set DropFileType first; writers write the file back from
// the record. Run-time failures are thrown (services/failure.h).
#pragma once

#include <string>

#include "dropfiles/caller_record.h"
#include "dropfiles/drop_file_host.h"

namespace knbox {

// The endings SelectDropFile knows a drop file by, for the sysop's lines.
inline constexpr const char* kKnownDropFiles =
    "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT, DORINFOx.DEF, SFDOORS.DAT, GTUSER.BBS, "
    "TRIBBS.SYS, DOOR32.SYS or BBSDEV.DRP";

// The code chosen by how the (upper-cased) path ends, or 0 when none.
int16_t SelectDropFile(const std::string& drop_file_path);

// Runs the reader for code on the record (USERINFO.DAT first reads the
// DOOR.SYS of its directory). GTUSER.BBS expects ComPortText, ComPort and
// NodeNumber already set. A DOOR.SYS or DOOR32.SYS of another format (a
// number line holding text) is error 13 at the reader's location, naming
// the file.
void ReadDropFile(int16_t code, CallerRecord& rec, DropFileHost& host);

// True when a caller's name is no name: blank once its control bytes are
// blanks. A drop file that reads so gives the door no caller.
bool NamesNoCaller(std::string_view name);
// True when a caller's name holds control bytes. Screens and files show
// them as blanks, so such a name would play the record of the name with
// blanks in their place (JOHN^ADOE as JOHN DOE): a drop file that reads so
// is refused as one with a broken name.
bool NameHoldsControlBytes(std::string_view name);

// The location number the reader of code gives its presence check.
int16_t DropFileLocation(int16_t code);

// The drop file's kind as the sysop knows it ("DOOR.SYS", "DORINFOx.DEF"),
// "" for a code without a format.
std::string DropFileKindName(int16_t code);

// Writes the drop file back for the record's DropFileType; false when the
// type is outside the table (the caller shows its notice).
bool WriteDropFile(CallerRecord& rec, DropFileHost& host);
// False for a format the door only reads (DOOR32.SYS, GTUSER.BBS, BBSDEV.DRP).
bool DropFileWrittenBack(int16_t code);

// How a drop file says the caller is connected: DOOR32.SYS and BBSDEV.DRP
// say so; the others say nothing (their line is a serial port, or standard
// input and output with /FD). A DOOR32.SYS comm type beyond the three it
// names is taken for telnet, the kind every BBS of today writes.
struct DropFileLine {
  enum class Kind { kUnsaid, kLocal, kStdio, kSocket, kSerial };
  Kind kind = Kind::kUnsaid;
  int fd = -1;  // kSocket, kSerial: the descriptor the BBS left open
};
DropFileLine LineOfDropFile(const CallerRecord& rec);

// Each reader and writer.
void ReadPcboardSys(CallerRecord& rec, DropFileHost& host);
void ReadPcboardDat(CallerRecord& rec, DropFileHost& host);
void WritePcboardSys(CallerRecord& rec, DropFileHost& host);
void ReadUsersSys(CallerRecord& rec, DropFileHost& host);
void WriteUsersSys(CallerRecord& rec, DropFileHost& host);
void ReadDoorSys(CallerRecord& rec, DropFileHost& host);
void WriteDoorSys(CallerRecord& rec, DropFileHost& host);
void ReadCallInfo(CallerRecord& rec, DropFileHost& host);
void WriteCallInfo(CallerRecord& rec, DropFileHost& host);
void ReadDorInfo(CallerRecord& rec, DropFileHost& host);
void WriteDorInfo(CallerRecord& rec, DropFileHost& host);
void ReadSfDoors(CallerRecord& rec, DropFileHost& host);
void WriteSfDoors(CallerRecord& rec, DropFileHost& host);
void ReadTriBbs(CallerRecord& rec, DropFileHost& host);
void WriteTriBbs(CallerRecord& rec, DropFileHost& host);
void ReadUserInfo(CallerRecord& rec, DropFileHost& host);
void WriteUserInfo(CallerRecord& rec, DropFileHost& host);
void ReadGtUser(CallerRecord& rec, DropFileHost& host);
void ReadDoor32Sys(CallerRecord& rec, DropFileHost& host);
void ReadBbsDevDrp(CallerRecord& rec, DropFileHost& host);

}  // namespace knbox
