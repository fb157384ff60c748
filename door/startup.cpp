// Door start-up: the command line, the configuration file and the drop
// file fill the caller record; then the node's socket is served, the
// status line is drawn and, for a remote call, the serial line opened.
// DetectTerminal then asks the caller's terminal whether it speaks ANSI.
#include <memory>
#include <optional>

#include "door/call_files.h"
#include "door/call_log.h"
#include "door/command_options.h"
#include "door/configuration_file.h"
#include "door/door.h"
#include "door/line_plan.h"
#include "door/terminal_probe.h"
#include "dropfiles/drop_files.h"
#include "services/dos.h"
#include "services/failure.h"
#include "services/files/dos_path.h"
#include "services/number_text.h"
#include "services/shown_text.h"
#include "services/text_helpers.h"

namespace knbox {
namespace {

constexpr unsigned kStartupNoticeDelay = 3;
constexpr unsigned kFossilNoticeDelay = 5;

void RefuseOldDos(Door& door) {
  door.Console().Bell();
  door.Screen().ClearWindow();
  door.Screen().WriteDevice("\r\nThis program requires the use of DOS 3.x and above!!\r\n");
  door.Console().Bell();
  door.Delay(kStartupNoticeDelay);
  door.EndCall("N");
}

void StartClock(Door& door) {
  const ClockReading now = door.GetClock().Now();
  door.state.TimeAdjust = 0;
  door.state.DoorStartMinute = static_cast<int16_t>(now.MinuteOfDay());
  door.state.StartReading = now;
  door.state.LastActivity = door.SecondsNow();
  door.state.Row = 1;
  door.state.Column = 1;
}

void FillLocalTestCall(Door& door) {
  CallerRecord& c = door.caller;
  const ClockReading now = door.GetClock().Now();
  const std::string date = DateText(now);
  c.FullName = "SysOp";
  c.FirstName = "SysOp";
  c.MinutesLeft = 999;
  c.TimesOn = 1;
  c.BbsName = "Local";
  c.ComPort = 1;
  c.LocalMode = 1;
  c.NodeNumber = 1;
  c.ScreenDisplay = -1;
  c.LogonTime = door.ClockHhMm();
  c.LogonMinute = static_cast<int16_t>(now.MinuteOfDay());
  c.LastCallDate = Left(date, 2) + Mid(date, 4, 2) + Right(date, 2);
  c.BaudRate = "LOCAL";
  c.LockedRate = "LOCAL";
  c.AnsiDetected = -1;
  c.AnsiGraphics = -1;
}

void ShowConfigurationError(Door& door) {
  door.Console().Bell();
  door.Screen().WriteDevice(
      "\r\n"
      "Configuration error!  You must specify the path to one of the following:\r\n"
      "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,\r\n"
      "DORINFOx.DEF, SFDOORS.DAT, GTUSER.BBS or TRIBBS.SYS\r\n");
}

void RefuseNoConfiguration(Door& door) {
  door.ErrorBanner("No Configuration file has been specified!");
  door.TellSysop(FailureText(0, "command line", "",
                             "no configuration file named (knbox CONFIG-FILE, "
                             "knbox -D DROP-FILE, a BBSDEV.DRP in BBSDEV_DRP, or knbox LOCAL; --help for more)",
                             0),
                 false);
  door.Delay(kStartupNoticeDelay);
}

void RefuseUnknownDropFile(Door& door) {
  ShowConfigurationError(door);
  door.TellSysop(FailureText(door.caller.NodeNumber, "drop file", AbsoluteDosPath(door.caller.DropFilePath),
                             std::string("not a name the door knows: it must end in ") + kKnownDropFiles, 0));
  door.Delay(kStartupNoticeDelay);
}

// A local test call with nobody at a keyboard would wait for keys forever.
void RefuseHeadlessTestCall(Door& door) {
  door.TellSysop(FailureText(0, "local test call", "",
                             "no terminal to play on: start it in a terminal, or name one in KNBOX_CONSOLE", 0));
}

// A serial device that cannot be opened leaves no one to talk to: the
// sysop is told so, not that the caller lacks ANSI.
void RefuseUnusableDevice(Door& door) {
  const LineOpenFailure failure = door.Line().LastOpenFailure();
  if (failure.device.empty()) return;
  door.ReportError(0, kDeviceUnavailable, failure.device,
                   "cannot be opened as COM" + std::to_string(door.caller.ComPort) + ": " + failure.reason);
}

// Another local user who may write the play directory or a game file can
// change every caller's game: the sysop is told, once a call, with the fix.
void TellOpenToOthers(Door& door) {
  const std::vector<PlayFile> files = AllPlayFiles(door.state.GameFiles, door.state.ShortName);
  door.TellNodeLines(OpenToOtherUsers(PlayDirectory(), files));
}

// The node is final: from now on the sysop may attach to the call.
void ServeNode(Door& door) {
  const std::string why = door.Console().ServeNode(door.caller.NodeNumber);
  if (!why.empty()) door.TellSysop(why);
}

}  // namespace

void Door::DoorStartup(const std::string& command_tail) {
  if (DosVersion().major < 3) RefuseOldDos(*this);
  StartClock(*this);
  state.CommandLine = UpperCase(command_tail);
  const CommandLineOptions options = ParseCommandLine(state.CommandLine, Env("IRQ"));
  state.IrqNumber = options.IrqNumber;
  if (options.Fossil) state.FossilMode = 1;

  const std::string drop_option =
      DirectDropFile(state.Options, options.ConfigPath, [this](const char* name) { return Env(name); });
  // Known before the drop file is read, so a failure of the reading names the node.
  if (state.Options.node) caller.NodeNumber = *state.Options.node;
  if (LocalTestCall()) {
    if (!console_.Attached()) {
      RefuseHeadlessTestCall(*this);
      EndProgram(0);
    }
    FillLocalTestCall(*this);
    TakeNameSettings(caller, settings, SettingSource::kDropFile);
  } else if (options.ConfigPath.empty() && drop_option.empty()) {
    RefuseNoConfiguration(*this);
    EndProgram(0);
  } else {
    ReadCallFiles(command_tail, drop_option);
  }
  if (state.Options.node) caller.NodeNumber = *state.Options.node;
  if (!LocalTestCall()) TakeLineFromCommandLine(caller, state.FossilMode != 0, state.Options.handle.has_value());

  CompleteCallerRecord(caller);
  shown = ShownCallerOf(caller);
  LogCallStart();
  TellNodeLines(state.SettingsNotes, "settings file ");  // what it held that could not be used
  TellOpenToOthers(*this);
  TakeToldCharset();
  ServeNode(*this);
  StatusLine();
  state.Row = static_cast<int16_t>(Screen().CursorRow());
  state.Column = static_cast<int16_t>(Screen().CursorColumn());
  if (caller.LocalMode == 0) {
    OpenLine();
    if (!line_.IsOpen()) RefuseUnusableDevice(*this);
  }
}

void Door::ReadCallFiles(const std::string& command_tail, const std::string& drop_option) {
  const NamedConfig config = NamedConfigFile(command_tail, drop_option);
  state.ConfigPath = config.spelt;
  state.DropFileUnread = true;
  CallFiles files = knbox::ReadCallFiles(config, drop_option, caller, settings, *this);
  config_ = std::move(files.config);
  if (files.drop_code == 0) {
    RefuseUnknownDropFile(*this);
    EndProgram(0);
  }
  state.DropFileUnread = false;
  // A BBSDEV.DRP may say the caller is on standard input and output.
  if (LineOfDropFile(caller).kind == DropFileLine::Kind::kStdio) state.FossilMode = 1;
}

bool Door::LocalTestCall() const { return ContainsWord(state.CommandLine, "LOCAL") || state.Options.local; }

void Door::OpenLine() {
  const std::optional<InheritedLinePlan> inherited =
      InheritedLineOf(caller, state.Options.handle, state.FossilMode != 0);
  if (inherited) {
    if (line_.CommOpenInherited(inherited->fd, inherited->kind)) {
      state.CarrierEventEnabled = true;
      return;
    }
    // Some BBSes name no descriptor (-1) or one they did not leave open;
    // their caller is then on standard input and output, as with /FD.
    state.FossilMode = 1;
  }
  const bool fossil = state.FossilMode != 0;
  // Without FOSSIL the status word carries the IRQ into the open.
  uint16_t status = fossil ? 0 : static_cast<uint16_t>(state.IrqNumber);
  line_.CommOpen(caller.ComPort, status, fossil);
  if (fossil) state.FossilStatus = status;
  if (fossil && state.FossilStatus != kFossilSignature) {
    const std::string why = line_.LastOpenFailure().reason;
    TellSysop(FailureText(caller.NodeNumber, "standard input and output", "",
                          (why.empty() ? "" : why + ": ") + "not a connection the caller can be reached on (/FD)", 0));
    state.EndReason = CallEnd::kNoConnection;
    ClearScreen(0);
    Display("Fossil driver not initialized!", kLightRed, 0,
            {.blink = true, .row = 10, .new_line = true, .centre = true});
    Delay(kFossilNoticeDelay);
    EndCall("Y");
  }
  state.CarrierEventEnabled = true;
}

void Door::DetectTerminal() {
  if (caller.LocalMode != 0) {
    caller.AnsiDetected = -1;
    return;
  }
  const int64_t asked = GetClock().MonotonicMs();
  for (int attempt = 0; attempt < kProbeAttempts; ++attempt) {
    line_.CommPurgeInput();
    Send(kAnsiProbe);
    if (AwaitAnswer(DelayMs(kProbeDelay), [](int byte) { return byte == '['; })) {
      caller.AnsiDetected = -1;
      state.CursorReportMs = GetClock().MonotonicMs() - asked;
      line_.CommPurgeInput();
      return;
    }
  }
}

}  // namespace knbox
