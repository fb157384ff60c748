// USERINFO.DAT: 19 lines that come with a DOOR.SYS in the same directory;
// its values win over the DOOR.SYS ones, and only it is written back.
#include "dropfiles/drop_file_lines.h"
#include "dropfiles/drop_files.h"
#include "dropfiles/line_table.h"

namespace knbox {

namespace {

using R = CallerRecord;

// Gives the shared TakeLogonTimeText the signature that a line hook must have.
void ReadLogonLine(R& rec, const std::string& line) { TakeLogonTimeText(rec, line); }

const LineRule kLines[] = {
    Line(&R::FullName),                               // 1
    Line(&R::BaudRate),                               // 2
    Line(&R::CallInfoLine27),                         // 3
    Line(&R::AnsiNgText),                             // 4
    YesNo(&R::ErrorCorrected, 1),                     // 5
    Hooked(&R::LogonTimeText, ReadLogonLine),         // 6
    Line(&R::CallInfoLine10),                         // 7
    LineFromTo(&R::MinutesLeft, &R::MinutesLeftNow),  // 8
    Line(&R::UserInfoLine9),                          // 9
    Line(&R::UserInfoLine10),                         // 10
    Line(&R::UserInfoLine11),                         // 11
    Line(&R::UserInfoLine12),                         // 12
    Line(&R::UserInfoLine13),                         // 13
    Line(&R::CallInfoLine36),                         // 14
    Line(&R::Alias),                                  // 15
    Line(&R::UserInfoLine16),                         // 16
    Line(&R::UserInfoLine17),                         // 17
    Line(&R::UserInfoLine18),                         // 18
    Line(&R::LastScanDate, kWriteTrimmed),            // 19
};

// All 19 lines are always part of the format, so no line count function is set.
const TextFormat kFormat{.location = 75, .trim = true, .lines = kLines};

}  // namespace

void ReadUserInfo(CallerRecord& rec, DropFileHost& host) {
  rec.DropFileType = kUserInfoDat;
  ReadTextFormat(kFormat, rec, host);
}

// Lines whose fields the door never changes still go out, since the table carries every one of
// them.
void WriteUserInfo(CallerRecord& rec, DropFileHost&) { WriteTextFormat(kFormat, rec); }

}  // namespace knbox
