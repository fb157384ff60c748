// CALLINFO.BBS: up to 36 lines, the connect rate given as a one-digit code.
// Lines 31 to 36 are taken only when present; all 36 are written back.
#include <array>
#include <utility>

#include "dropfiles/drop_file_lines.h"
#include "dropfiles/drop_files.h"
#include "dropfiles/line_table.h"
#include "services/number_text.h"
#include "services/text_helpers.h"

namespace knbox {

namespace {

using R = CallerRecord;

// Used in both directions, so each code and each rate may stand here only once.
constexpr std::array<std::pair<const char*, const char*>, 6> kRateCodes{{
    {"0", "2400"},
    {"1", "300"},
    {"2", "1200"},
    {"3", "9600"},
    {"4", "19200"},
    {"5", "LOCAL"},
}};

void ReadRateCode(R& rec, const std::string& line) {
  // The line itself is the fallback: "0" becomes "2400", while a text that is no code, such as
  // "14400", is kept as it is.
  rec.BaudRate = line;
  for (const auto& [code, rate] : kRateCodes) {
    if (line == code) rec.BaudRate = rate;
  }
  // Tested after the conversion, so both code 5 and the word LOCAL itself mark the call as local.
  if (rec.BaudRate == "LOCAL") rec.LocalMode = 1;
}

// A rate without a code is written as it was read, so every later line
// stays in its place.
std::string WriteRateCode(const R& rec) {
  for (const auto& [code, rate] : kRateCodes) {
    if (rec.BaudRate == rate) return code;
  }
  return rec.BaudRate;
}

void ReadGraphics(R& rec, const std::string& line) {
  rec.GraphicsText = line;
  // The match is exact, so "color" in small letters counts as no graphics. The text is kept beside
  // the flag taken from it.
  rec.AnsiGraphics = line == "COLOR" ? -1 : 0;
}

void ReadLogonLine(R& rec, const std::string& line) { TakeLogonTimeText(rec, line); }

// Keeps the text as read and makes a second form for display: "01/02/95" becomes "01-02-95".
// Anything after the eighth character is dropped from that form only.
void ReadLastCallLine(R& rec, const std::string& line) {
  rec.LastCallDateText = line;
  rec.LastCallDate = Left(line, 8);
  for (char& c : rec.LastCallDate) {
    if (c == '/') c = '-';
  }
}

void ReadLine28(R& rec, const std::string& line) {
  rec.CallInfoLine28 = line;
  if (UpperCase(line) == "LOCAL") {
    rec.BaudRate = "LOCAL";
    rec.LocalMode = 1;
  }
}

void ReadPortLine(R& rec, const std::string& line) {
  // Stored first, because TakeComPort is handed only the record.
  rec.ComPortText = line;
  TakeComPort(rec);
}

void ReadMnpLine(R& rec, const std::string& line) {
  rec.MnpText = line;
  // Only ever sets the flag; a line without MNP leaves it as it was. The status row then adds an E
  // to the speed of a remote call.
  if (Contains(line, "MNP")) rec.ErrorCorrected = -1;
}

void ReadNodeLine(R& rec, const std::string& line) {
  // Nodes count from 1, so a 0 or a negative number is taken as 1.
  const int16_t node = Int16Of(line);
  rec.NodeNumber = node < 1 ? 1 : node;
}

const LineRule kLines[] = {
    Line(&R::FullName),                                              // 1
    Hooked(&R::BaudRate, ReadRateCode, WriteRateCode),               // 2
    Line(&R::City),                                                  // 3
    Line(&R::SecurityLevel),                                         // 4
    LineFromTo(&R::MinutesLeft, &R::MinutesLeftNow),                 // 5
    Hooked(&R::GraphicsText, ReadGraphics),                          // 6
    Line(&R::Password),                                              // 7
    Line(&R::UserRecordNo),                                          // 8
    Line(&R::MinutesUsed),                                           // 9
    Line(&R::CallInfoLine10),                                        // 10
    Hooked(&R::LogonTimeText, ReadLogonLine),                        // 11
    Line(&R::Conferences),                                           // 12
    Line(&R::FilesToday),                                            // 13
    Line(&R::DownloadKLimit),                                        // 14
    Line(&R::DownloadKToday),                                        // 15
    Line(&R::CallInfoLine16),                                        // 16
    Line(&R::HomePhone),                                             // 17
    Hooked(&R::LastCallDateText, ReadLastCallLine),                  // 18
    Line(&R::ExpertMode),                                            // 19
    Line(&R::Protocol),                                              // 20
    Line(&R::LastScanDate),                                          // 21
    Line(&R::TimesOn),                                               // 22
    Line(&R::PageLength),                                            // 23
    Line(&R::CallInfoLine24),                                        // 24
    Line(&R::Uploads),                                               // 25
    Line(&R::Downloads),                                             // 26
    Line(&R::CallInfoLine27),                                        // 27
    Hooked(&R::CallInfoLine28, ReadLine28),                          // 28
    Hooked(&R::ComPortText, ReadPortLine),                           // 29
    Line(&R::BirthDate),                                             // 30
    Line(&R::LockedRate, kReadIfNotEmpty),                           // 31
    Line(&R::CallInfoLine32, kReadIfNotEmpty),                       // 32
    Hooked(&R::MnpText, ReadMnpLine, nullptr, kReadIfNotEmpty),      // 33
    Line(&R::CallInfoLine34, kReadIfNotEmpty),                       // 34
    Hooked(&R::NodeNumber, ReadNodeLine, nullptr, kReadIfNotEmpty),  // 35
    Line(&R::CallInfoLine36, kReadIfNotEmpty),                       // 36
};

const TextFormat kFormat{.location = 20, .trim = true, .lines = kLines};

}  // namespace

void ReadCallInfo(CallerRecord& rec, DropFileHost& host) {
  rec.DropFileType = kCallInfoBbs;
  // Line 35 may leave the node as it is.
  rec.NodeNumber = 1;
  ReadTextFormat(kFormat, rec, host);
  // No line of the file sets the local display, so it starts switched on; -1 is the value
  // StatusLine tests for.
  rec.ScreenDisplay = -1;
}

// Uses the same table as reading, which keeps the order of the lines alike in both directions. The
// host is not needed for writing.
void WriteCallInfo(CallerRecord& rec, DropFileHost&) { WriteTextFormat(kFormat, rec); }

}  // namespace knbox
