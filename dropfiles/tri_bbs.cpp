// TRIBBS.SYS: 18 lines kept as read (not trimmed, so a name's trailing
// space survives the round trip), with "Y"/"N" flags and the sysop's name.
#include "dropfiles/drop_file_lines.h"
#include "dropfiles/drop_files.h"
#include "dropfiles/line_table.h"
#include "services/text_helpers.h"

namespace knbox {

namespace {

using R = CallerRecord;

// FirstName is the part before the first space: "ANNA LEE " gives "ANNA", while FullName keeps the
// trailing space. A name of one word leaves FirstName as it was.
void ReadName(R& rec, const std::string& line) {
  rec.FullName = line;
  const size_t space = line.find(' ');
  if (space != std::string::npos) rec.FirstName = line.substr(0, space);
}

// Lines arrive untrimmed and the comparison is exact, so only a bare "0" becomes "LOCAL".
void ReadRate(R& rec, const std::string& line) { rec.BaudRate = line == "0" ? "LOCAL" : line; }
std::string WriteRate(const R& rec) { return rec.BaudRate == "LOCAL" ? "0" : rec.BaudRate; }

void ReadLockedRate(R& rec, const std::string& line) { rec.LockedRate = line == "0" ? rec.BaudRate : line; }
std::string WriteLockedRate(const R& rec) { return rec.LockedRate == "LOCAL" ? "0" : rec.LockedRate; }

// Unlike the caller's name, this one is trimmed before the split, so a space at either end cannot
// give an empty part. The split is at the first space: "MARY ANN LEE" gives "MARY" and "ANN LEE".
// A single word sets SysopName alone.
void ReadSysopName(R& rec, const std::string& line) {
  rec.SysopName = Trim(line);
  const size_t space = rec.SysopName.find(' ');
  if (space == std::string::npos) return;
  rec.SysopFirstName = rec.SysopName.substr(0, space);
  rec.SysopLastName = rec.SysopName.substr(space + 1);
}

const LineRule kLines[] = {
    Line(&R::UserRecordNo),                                   // 1
    Hooked(&R::FullName, ReadName),                           // 2
    Line(&R::Password),                                       // 3
    Line(&R::SecurityLevel),                                  // 4
    Line(&R::ExpertMode, kReadTrimmed),                       // 5
    YesNo(&R::AnsiDetected, -1),                              // 6
    LineFromTo(&R::MinutesLeft, &R::MinutesLeftNow),          // 7
    Line(&R::HomePhone),                                      // 8
    Line(&R::City),                                           // 9
    Line(&R::BirthDate),                                      // 10
    Line(&R::NodeNumber),                                     // 11
    Line(&R::ComPort),                                        // 12
    Hooked(&R::BaudRate, ReadRate, WriteRate),                // 13
    Hooked(&R::LockedRate, ReadLockedRate, WriteLockedRate),  // 14
    Line(&R::TriBbsLine15),                                   // 15
    YesNo(&R::ErrorCorrected, -1),                            // 16
    Line(&R::DropBbsName),                                    // 17
    Hooked(&R::SysopName, ReadSysopName),                     // 18
};

// With trim off, each rule or hook that wants a trimmed value must see to it itself.
const TextFormat kFormat{.location = 73, .trim = false, .lines = kLines};

}  // namespace

void ReadTriBbs(CallerRecord& rec, DropFileHost& host) {
  rec.DropFileType = kTriBbsSys;
  ReadTextFormat(kFormat, rec, host);
  rec.ScreenDisplay = -1;
  // None of the 18 lines holds a logon time, a call count or a last call date, so the logon is
  // taken as now and the other two get fixed values.
  SetLogonNow(rec, host);
  rec.TimesOn = 1;
  rec.LastCallDate = "01-01-80";
}

// Only members named in the table can go back; the first and last names split off by the hooks are
// not among them.
void WriteTriBbs(CallerRecord& rec, DropFileHost&) { WriteTextFormat(kFormat, rec); }

}  // namespace knbox
