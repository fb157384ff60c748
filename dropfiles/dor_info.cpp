// DORINFOx.DEF: 13 lines, x being the node. The format has no logon time,
// call count or last-call date, so the reader supplies them; lines 11 and
// 12 are written with the sign place before the digits.
#include "dropfiles/drop_file_lines.h"
#include "dropfiles/drop_files.h"
#include "dropfiles/line_table.h"
#include "services/number_text.h"
#include "services/text_helpers.h"

namespace knbox {

namespace {

using R = CallerRecord;

// Line 5 holds the rate and the line settings ("2400 BAUD,N,8,1"); the
// port is taken once the rate is known.
void ReadRateLine(R& rec, const std::string& line) {
  rec.DorInfoBaudLine = line;
  const size_t space = line.find(' ');
  if (space != std::string::npos) rec.BaudRate = line.substr(0, space);
  TakeComPort(rec);
  if (rec.ComPort != 0) rec.LocalMode = 0;
}

std::string WritePortLine(const R& rec) { return rec.LocalMode == 1 ? "COM0" : rec.ComPortText; }

void ReadName(R& rec, const std::string& line) {
  rec.LastName = line;
  rec.FullName = rec.FirstName + " " + rec.LastName;
}

void ReadGraphics(R& rec, const std::string& line) {
  rec.GraphicsText = line;
  rec.AnsiGraphics = line == "0" ? 0 : -1;
}

const LineRule kLines[] = {
    Line(&R::DropBbsName, kWriteTrimmed),                                                    // 1
    Line(&R::DorInfoSysopFirst),                                                             // 2
    Line(&R::DorInfoSysopLast),                                                              // 3
    Hooked(&R::ComPortText, nullptr, WritePortLine),                                         // 4
    Hooked(&R::DorInfoBaudLine, ReadRateLine),                                               // 5
    Line(&R::RecordLockingText),                                                             // 6
    Line(&R::FirstName),                                                                     // 7
    Hooked(&R::LastName, ReadName),                                                          // 8
    Line(&R::City),                                                                          // 9
    Hooked(&R::GraphicsText, ReadGraphics),                                                  // 10
    Line(&R::SecurityLevel, kWriteSigned),                                                   // 11
    {.field = &R::MinutesLeft, .options = kWriteSigned, .write_field = &R::MinutesLeftNow},  // 12
    Line(&R::TrailingLine),                                                                  // 13
};

size_t WrittenLines(const R& rec) { return rec.TrailingLine.empty() ? 12 : 13; }

const TextFormat kFormat{.location = 40, .trim = true, .lines = kLines, .written_lines = WrittenLines};

// The x of DORINFOx.DEF; DORINFO.DEF and letters give node 1.
int16_t NodeOfPath(const std::string& path) {
  const int16_t node = Int16Of(Mid(Right(path, 12), 8, 1));
  return node < 1 ? 1 : node;
}

}  // namespace

void ReadDorInfo(CallerRecord& rec, DropFileHost& host) {
  rec.DropFileType = kDorInfoDef;
  ReadTextFormat(kFormat, rec, host);
  rec.NodeNumber = NodeOfPath(rec.DropFilePath);
  rec.ScreenDisplay = -1;
  rec.LockedRate = rec.BaudRate;
  SetLogonNow(rec, host);
  rec.TimesOn = 1;
  rec.LastCallDate = "01-01-80";
}

void WriteDorInfo(CallerRecord& rec, DropFileHost&) { WriteTextFormat(kFormat, rec); }

}  // namespace knbox
