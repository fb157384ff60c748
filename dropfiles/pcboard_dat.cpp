// PCBOARD.DAT, PCBoard's configuration text: of its first 119 lines the
// door uses line 29 (the user file), line 30 (the caller log) and line 78
// (-1: the sysop is to be next on).
#include "dropfiles/drop_files.h"
#include "services/dos.h"
#include "services/files/text_file.h"
#include "services/number_text.h"
#include "services/text_helpers.h"

namespace knbox {

namespace {

constexpr int kLinesRead = 119;
constexpr int kUsersFileLine = 29;
constexpr int kCallerLogLine = 30;
constexpr int kSysopNextLine = 78;

// Beside the drop file: C:\PCB\PCBOARD.SYS gives C:\PCB\PCBOARD.DAT.
std::string DefaultPath(const CallerRecord& rec) {
  if (rec.DropFileType == kUsersSys) {
    return Left(rec.DropFilePath, static_cast<long>(rec.DropFilePath.size()) - 9) + "PCBOARD.DAT";
  }
  const std::string path = Trim(rec.DropFilePath);
  return Left(path, static_cast<long>(path.size()) - 3) + "DAT";
}

}  // namespace

void ReadPcboardDat(CallerRecord& rec, DropFileHost& host) {
  rec.PcbDatPath = host.Env("PCBDAT");
  if (rec.PcbDatPath.empty()) rec.PcbDatPath = DefaultPath(rec);
  // Without PCBoard's configuration the call goes on from the drop file
  // alone: no user file is read or written and no caller log kept.
  if (!FileExists(rec.PcbDatPath)) {
    rec.UsersFilePath.clear();
    rec.CallerLogPath.clear();
    return;
  }
  TextReader file = TextReader::Open(rec.PcbDatPath);
  for (int k = 1; k <= kLinesRead; ++k) {
    const std::string line = file.ReadLine();
    if (k == kUsersFileLine) rec.UsersFilePath = line;
    if (k == kCallerLogLine) rec.CallerLogPath = line;
    if (k == kSysopNextLine && TextToNumber(line) == -1 && rec.SysopNext.empty()) {
      rec.SysopNext = "X";
    }
  }
}

}  // namespace knbox
