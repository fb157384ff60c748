// The door's construction and what it offers the drop-file readers.
#include "door/door.h"

#include "door/call_log.h"
#include "services/dos.h"
#include "services/environment.h"
#include "services/failure.h"
#include "services/files/dos_path.h"

namespace knbox {
namespace {

// A missing or short drop file is shown for this many delay units.
constexpr unsigned kNoticeDelay = 4;

}  // namespace

Door::Door(SerialLine& line, LocalConsole& console, Clock& clock) : line_(line), console_(console), clock_(clock) {}

Door::~Door() = default;

std::string Door::Env(const char* name) { return GetEnv(name); }

// A file that is there but cannot be read is told as such, not as missing.
void Door::CheckDropFile(const std::string& path, int location) {
  const int16_t why = WhyNotReadable(path);
  if (why == 0) return;
  ScreenModel& screen = Screen();
  screen.SetAttr(kLightGreyOnBlack);
  screen.ClearWindow();
  console_.Bell();
  screen.SetAttr(MakeAttr(kLightRed, kBlack));
  screen.SetCursor(19, 20);
  screen.WriteDevice("Error reading System File!!\r\n");
  DelayOrKey(kNoticeDelay);
  const bool missing = why == kFileNotFound || why == kPathNotFound;
  ReportError(static_cast<int16_t>(location), missing ? int16_t{kFileNotFound} : why, path, ReadReasonOfCode(why));
}

void Door::RefuseShortPcboardSys() {
  TellSysop(FailureText(caller.NodeNumber, "drop file", AbsoluteDosPath(caller.DropFilePath),
                        "the PCBOARD.SYS beside it is shorter than 128 bytes", 0));
  console_.Bell();
  Screen().WriteDevice("Error reading PCBOARD.SYS\r\n");
  DelayOrKey(kNoticeDelay);
  EndProgram(0);
}

}  // namespace knbox
