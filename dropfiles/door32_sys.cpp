// DOOR32.SYS: 11 lines, read only (the BBS keeps its own account of the
// time used, so nothing is written back).
//
//    1  comm type: 0 local, 1 serial, 2 telnet
//    2  comm handle: the descriptor of the caller's connection
//    3  baud rate
//    4  BBS software name and version
//    5  user record number
//    6  real name
//    7  alias
//    8  security level
//    9  minutes left
//   10  emulation: 0 ASCII, 1 ANSI, 2 AVATAR, 3 RIP, 4 max graphics
//   11  node number
#include "dropfiles/drop_file_lines.h"
#include "dropfiles/drop_files.h"
#include "dropfiles/line_table.h"
#include "services/number_text.h"

namespace knbox {

namespace {

using R = CallerRecord;

constexpr int16_t kAsciiEmulation = 0;

// Every number line tells the format: a DOOR.SYS under this name starts
// with its port text ("COM1:") where the comm type belongs.
const LineRule kLines[] = {
    Line(&R::Door32CommType, kTellsFormat),    // 1
    Line(&R::Door32CommHandle, kTellsFormat),  // 2
    Line(&R::BaudRate),                        // 3
    Line(&R::DropBbsName),                     // 4
    Line(&R::UserRecordNo, kTellsFormat),      // 5
    Line(&R::FullName),                        // 6
    Line(&R::Alias),                           // 7
    Line(&R::SecurityLevel, kTellsFormat),     // 8
    Line(&R::MinutesLeft, kTellsFormat),       // 9
    Line(&R::GraphicsText),                    // 10
    Line(&R::NodeNumber, kTellsFormat),        // 11
};

const TextFormat kFormat{.location = 32, .trim = true, .lines = kLines};

// A local logon has no line; every other comm type reaches the caller
// through a connection the door is handed (ComPort only has to name one).
// The locked rate keeps line 3 for a call the command line makes remote.
void TakeCommType(R& rec) {
  rec.LockedRate = rec.BaudRate;
  if (rec.Door32CommType == kDoor32Local) {
    rec.ComPort = 0;
    rec.BaudRate = "LOCAL";
  } else {
    rec.ComPort = 1;
  }
}

// Every emulation above plain ASCII understands ANSI sequences.
void TakeEmulation(R& rec) {
  if (Int16Of(rec.GraphicsText) == kAsciiEmulation) return;
  rec.AnsiGraphics = -1;
  rec.AnsiDetected = -1;
}

}  // namespace

void ReadDoor32Sys(CallerRecord& rec, DropFileHost& host) {
  rec.DropFileType = kDoor32Sys;
  ReadTextFormat(kFormat, rec, host);
  TakeCommType(rec);
  TakeEmulation(rec);
  // Some BBSes leave the real name empty; the player is then known by the
  // alias, never by an empty name.
  if (rec.FullName.empty()) rec.FullName = rec.Alias;
  rec.ScreenDisplay = -1;
  SetLogonNow(rec, host);
  rec.TimesOn = 1;
  rec.LastCallDate = "01-01-80";
}

}  // namespace knbox
