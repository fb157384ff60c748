// The framework's error trap around the program's entry, and its report:
// the failure in large letters on the sysop's screen, one line appended to
// PORTICO.ERR, and the end of the program with exit code 0, the drop file
// left as the BBS wrote it.
#include "door/call_log.h"
#include "door/door.h"
#include "door/error_log.h"
#include "services/console/big_text.h"
#include "services/failure.h"
#include "services/files/dos_path.h"

namespace knbox {
namespace {

constexpr uint8_t kBannerAttr = MakeAttr(kBlink + kWhite, kRed);
constexpr uint8_t kErrorTextAttr = MakeAttr(kBlink + kLightRed, kBlack);
constexpr unsigned kReportDelay = 2;

// Failures at these locations are shown to the sysop only: nothing more
// goes to the line.
bool SwitchesToLocal(int16_t location) { return location >= 10 && location <= 70 && location % 10 == 0; }

}  // namespace

void Door::RunTrapped(const std::function<void()>& body) {
  try {
    body();
  } catch (const RuntimeFailure& failure) {
    ReportError(failure.location, failure.code, failure.subject, failure.detail);
  }
}

void Door::ShowErrorLetters() {
  ScreenModel& screen = Screen();
  console_.Bell();
  screen.SetAttr(kLightGreyOnBlack);
  screen.ClearWindow();
  BigText(screen, "ERROR!", "#", 8, 20, kBannerAttr);
}

void Door::ErrorBanner(const std::string& line) {
  ShowErrorLetters();
  Screen().SetAttr(kWhiteOnBlack);
  Screen().SetCursor(20, 20);
  Screen().WriteDevice(line);
}

void Door::ReportError(int16_t location, int16_t code, const std::string& subject, const std::string& detail) {
  // A failure while reporting one ends the program without a second report.
  if (reporting_error_) EndProgram(0);
  reporting_error_ = true;
  try {
    // First the sysop's line: it names the file, and it still gets out when
    // the play directory cannot take PORTICO.ERR.
    TellFailure(code, subject, detail);
    LogCallEnd(HowCallEnded(CallEnd::kError, code, subject.empty() ? "" : AbsoluteDosPath(subject)));
    if (SwitchesToLocal(location)) {
      caller.LocalMode = 1;
      caller.ScreenDisplay = -1;
    }
    ShowErrorLetters();
    ScreenModel& screen = Screen();
    screen.SetCursor(20, 20);
    screen.SetAttr(kErrorTextAttr);
    screen.WriteDevice(ErrorText(code));
    screen.SetAttr(kWhiteOnBlack);
    screen.WriteDevice("  Aborting.......\r\n");
    DelayOrKey(kReportDelay);

    try {
      AppendErrorLog(ErrorLogWords::kErrorTrap, code, location, clock_.Now());
    } catch (const RuntimeFailure& failure) {
      // A PORTICO.ERR that takes no line (a link, a full disk) is named too.
      TellFailure(failure.code, failure.subject, failure.detail);
      throw;
    }
    if (line_.IsOpen()) line_.CommClose();
  } catch (const ProgramEnd&) {
    throw;
  } catch (...) {
    EndProgram(0);
  }
  EndProgram(0);
}

}  // namespace knbox
