// The end of every call: the farewell, the drop file written back for the
// BBS, the log-off with the modem hung up, a pending error logged, the line
// released and the exit code the BBS expects. CarrierLost is the short road
// taken when the line drops.
#include <utility>

#include "door/call_log.h"
#include "door/door.h"
#include "door/error_log.h"
#include "dropfiles/drop_files.h"
#include "services/console/screen_size.h"
#include "services/failure.h"
#include "services/number_text.h"
#include "services/signals.h"
#include "services/text_helpers.h"

namespace knbox {
namespace {

constexpr unsigned kWriteNoticeDelay = 4;
constexpr unsigned kHangUpStepDelay = 2;
constexpr size_t kFarewellWidth = 78;
constexpr int kCarrierNoticeRow = 10, kCarrierNoticeColumn = 20;

// Plain callers get no centring from the line, so the farewell is indented
// by half the room its upper-case form leaves, halves to the even number.
std::string Indent(const std::string& upper_text) {
  const std::string text = Left(upper_text, kFarewellWidth);
  return std::string(ToInt16((kScreenColumns - static_cast<double>(text.size())) / 2), ' ');
}

void ShowFarewellLine(Door& door, const std::string& ansi_text, const std::string& upper_text, int fg, bool new_line) {
  const bool ansi = door.caller.AnsiDetected == -1;
  door.Display(ansi ? ansi_text : Indent(upper_text) + ansi_text, fg, 0,
               {.new_line = new_line, .centre = ansi, .codes = true});
}

void Farewell(Door& door) {
  const std::string title = door.state.Title;
  const std::string bbs = Trim(door.shown.BbsName.Text());
  door.NewLines(1);
  ShowFarewellLine(door, "Thank you for using ^" + title + "^", "Thank YOU FOR USING " + title, kYellow, true);
  door.NewLines(1);
  ShowFarewellLine(door, "Please wait while |" + bbs + "| reloads.", "PLEASE WAIT WHILE " + bbs + " RELOADS.",
                   kLightCyan, false);
  door.Display(" ", kWhite, 0, {.new_line = true});
}

void WriteBack(Door& door) {
  // A drop file the door did not read whole holds what the BBS wrote, not
  // what the record knows: it is left alone.
  if (door.state.DropFileUnread) return;
  if (WriteDropFile(door.caller, door)) return;
  door.ErrorBanner("Error writing System File!!");
  door.Delay(kWriteNoticeDelay);
}

void HangUp(Door& door) {
  door.state.CarrierEventEnabled = false;
  door.Delay(kHangUpStepDelay);
  door.Line().CommSetDtr(false);
  door.Delay(kHangUpStepDelay);
  door.Line().CommSetDtr(true);
  door.Delay(kHangUpStepDelay);
  door.Send("ATH1\r\n");
  door.Delay(kHangUpStepDelay);
}

void LogOff(Door& door) {
  const int16_t type = door.caller.DropFileType;
  door.SetExitCode(type == kCallInfoBbs || type == kUserInfoDat ? 1 : 62);
  door.NewLines(1);
  door.Display("Minutes Used:" + NumberText(door.caller.MinutesUsed), kLightCyan, 0, {.new_line = true});
  door.NewLines(1);
  door.Display("Thanks for calling, " + door.shown.FirstName.Text() + "!", kLightGreen, 0, {.new_line = true});
  if (door.caller.LocalMode == 0) HangUp(door);
}

// Taken out of the door before it runs, so an end of call reached again
// from inside it cannot run it twice.
void RunEndOfCall(Door& door, const Door::CallSave& save) {
  if (!save) return;
  try {
    save({});
  } catch (const RuntimeFailure& failure) {
    door.state.PendingErrorCode = failure.code;
    door.state.PendingErrorLine = failure.location;
  }
}

std::string HowItEnded(const Door& door) {
  if (door.state.PendingErrorCode != 0) return HowCallEnded(CallEnd::kError, door.state.PendingErrorCode);
  if (door.caller.LogoffRequested == 1) return HowCallEnded(CallEnd::kLogOff);
  return HowCallEnded(door.state.EndReason, 0, SignalName(HangupSignalNumber()));
}

}  // namespace

void Door::EndCall(std::string mode) {
  CloseConfig();
  RunEndOfCall(*this, std::exchange(end_of_call_, nullptr));
  mode = UpperCase(mode);
  if (LocalTestCall()) {
    Screen().WriteDevice("\r\nReturning you to DOS\r\n");
  } else {
    if (mode == "Y") Farewell(*this);
    if (mode == "G") caller.LogoffRequested = 1;
    WriteBack(*this);
  }
  if (caller.LogoffRequested == 1) LogOff(*this);
  if (state.PendingErrorCode != 0) {
    AppendErrorLog(ErrorLogWords::kEndOfCall, state.PendingErrorCode, state.PendingErrorLine, clock_.Now());
  }
  LogCallEnd(HowItEnded(*this));
  if (caller.LocalMode == 0) {
    // The farewell reaches the caller before the door is gone.
    line_.CommDrain();
    line_.CommClose();
  }
  EndProgram(0);
}

void Door::CarrierLost() {
  // Nothing sent to the dead line may bring us back here.
  state.CarrierEventEnabled = false;
  state.EndReason = HangupSignalled() ? CallEnd::kSignal : CallEnd::kCarrierLost;
  if (caller.ScreenDisplay == -1) {
    ClearScreen(0);
    ScreenModel& screen = Screen();
    screen.SetCursor(kCarrierNoticeRow, kCarrierNoticeColumn);
    screen.SetAttr(MakeAttr(kLightRed, kBlack));
    screen.WriteDevice("Carrier lost ...");
    screen.SetAttr(MakeAttr(kLightCyan, kBlack));
    screen.WriteDevice(" Loading " + shown.BbsName.Text());
  }
  EndCall("N");
}

}  // namespace knbox
