// Door start-up: the command line, the configuration file and the drop
// file fill the caller record; then the node's socket is served, the
// status line is drawn and, for a remote call, the serial line opened.
// DetectTerminal then asks the caller's terminal whether it speaks ANSI.
#include <memory>
#include <optional>

#include "door/call_log.h"
#include "door/command_options.h"
#include "door/door.h"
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
// Names for a call started without a configuration file whose drop file
// gives none.
constexpr const char* kUnnamedBbs = "the BBS";
constexpr const char* kUnnamedSysop = "Sysop";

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

void ReadConfigLines(TextReader& config, Door& door) {
  CallerRecord& c = door.caller;
  c.DropFilePath = DropPathFromConfig(config.ReadLine(), [&door](const char* name) { return door.Env(name); });
  c.BbsName = Trim(config.ReadLine());
  c.SysopFirstName = Trim(config.ReadLine());
  c.SysopLastName = Trim(config.ReadLine());
  c.SysopName = c.SysopFirstName + " " + c.SysopLastName;
}

int16_t AtLeastOne(std::string_view text) {
  const int16_t n = ToInt16(LeadingNumber(text));
  return n > 0 ? n : int16_t{1};
}

// A GTUSER.BBS call names its port and node in the configuration file.
void ReadGtUserLines(TextReader& config, CallerRecord& c) {
  if (!config.AtEnd()) {
    c.ComPortText = config.ReadLine();
    c.ComPort = AtLeastOne(c.ComPortText);
  }
  if (!config.AtEnd()) c.NodeNumber = AtLeastOne(config.ReadLine());
}

void SetSysopName(CallerRecord& c, const std::string& name) {
  c.SysopName = name;
  const size_t space = name.find(' ');
  c.SysopFirstName = name.substr(0, space);
  c.SysopLastName = space == std::string::npos ? "" : name.substr(space + 1);
}

// Without a configuration file the BBS and the sysop are named by the drop
// file where it can, else by plain words.
void NamesFromDropFile(CallerRecord& c) {
  const std::string bbs = Trim(c.DropBbsName);
  c.BbsName = bbs.empty() ? kUnnamedBbs : bbs;
  if (!c.SysopName.empty()) return;
  const std::string dor_info = Trim(c.DorInfoSysopFirst + " " + c.DorInfoSysopLast);
  const std::string named = Trim(c.DropSysopName);
  if (!c.DoorSysSysopName.empty()) {
    SetSysopName(c, c.DoorSysSysopName);
  } else if (!named.empty()) {
    SetSysopName(c, named);
  } else {
    SetSysopName(c, dor_info.empty() ? kUnnamedSysop : dor_info);
  }
}

// -B and -S name the BBS and the sysop whatever the files say.
void TakeNameOptions(const CommandOptions& options, CallerRecord& c) {
  if (options.BbsName) c.BbsName = Trim(*options.BbsName);
  if (options.SysopName) SetSysopName(c, Trim(*options.SysopName));
}

void ShowConfigurationError(Door& door) {
  door.Console().Bell();
  door.Screen().WriteDevice(
      "\r\n"
      "Configuration error!  You must specify the path to one of the following:\r\n"
      "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,\r\n"
      "DORINFOx.DEF, SFDOORS.DAT, GTUSER.BBS or TRIBBS.SYS\r\n");
}

// The names the door knows a drop file by, for the sysop's line.
constexpr const char* kKnownDropFiles =
    "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT, DORINFOx.DEF, SFDOORS.DAT, GTUSER.BBS, "
    "TRIBBS.SYS, DOOR32.SYS or BBSDEV.DRP";

void RefuseNoConfiguration(Door& door) {
  door.ErrorBanner("No Configuration file has been specified!");
  door.TellSysop(FailureText(0, "command line", "",
                             "no configuration file named (knbox CONFIG-FILE, "
                             "knbox -D DROP-FILE, a BBSDEV.DRP in BBSDEV_DRP, or knbox LOCAL; --help for more)",
                             0));
  door.Delay(kStartupNoticeDelay);
}

void RefuseUnknownDropFile(Door& door) {
  ShowConfigurationError(door);
  door.TellSysop(FailureText(door.caller.NodeNumber, "drop file", AbsoluteDosPath(door.caller.DropFilePath),
                             std::string("not a name the door knows: it must end in ") + kKnownDropFiles, 0));
  door.Delay(kStartupNoticeDelay);
}

// An empty drop file, or one of another format, names nobody: there is no
// call to play, and the file is left as the BBS wrote it.
void RefuseNoCaller(const CallerRecord& c, int16_t code) {
  if (!NamesNoCaller(c.FullName)) return;
  Fail(kInputPastEnd, DropFileLocation(code), c.DropFilePath,
       "names no caller (an empty file, or not a " + DropFileKindName(code) + "?)");
}

// One name, one player: a name with control bytes never plays the record
// of the name that shows the same.
void RefuseBrokenName(const CallerRecord& c, int16_t code) {
  if (!NameHoldsControlBytes(c.FullName)) return;
  Fail(kTypeMismatch, DropFileLocation(code), c.DropFilePath,
       "names its caller with control bytes (\"" + ShownText(c.FullName).Text() +
           "\", with blanks for them here): no call is played under such a name");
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

// The node is final: from now on the sysop may attach to the call.
void ServeNode(Door& door) {
  const std::string why = door.Console().ServeNode(door.caller.NodeNumber);
  if (!why.empty()) door.TellSysop(why);
}

void CompleteCallerRecord(CallerRecord& c) {
  if (c.FirstName.empty() && Contains(c.FullName, " ")) c.FirstName = c.FullName.substr(0, c.FullName.find(' '));
  c.LocalMode = c.BaudRate == "LOCAL" ? 1 : 0;
}

struct InheritedLinePlan {
  int fd;
  InheritedLine kind;
};

// Which descriptor, if any, the BBS says holds the caller's connection. -H
// (handle_option) names a telnet socket and wins over everything else; a
// DOOR32.SYS or a BBSDEV.DRP names a socket or a serial device by its
// descriptor, unless /FD (stdio) says the connection is standard input and
// output.
std::optional<InheritedLinePlan> InheritedLineOf(const CallerRecord& caller, std::optional<int> handle_option,
                                                 bool stdio) {
  if (handle_option) return InheritedLinePlan{*handle_option, InheritedLine::kTelnetSocket};
  // A BBS that relays the caller through standard input and output may
  // still leave its own socket open to the door: that one stays the BBS's.
  if (stdio) return std::nullopt;
  const DropFileLine said = LineOfDropFile(caller);
  if (said.kind == DropFileLine::Kind::kSocket) return InheritedLinePlan{said.fd, InheritedLine::kTelnetSocket};
  if (said.kind == DropFileLine::Kind::kSerial) return InheritedLinePlan{said.fd, InheritedLine::kSerialDevice};
  return std::nullopt;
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
  if (state.Options.Node) caller.NodeNumber = *state.Options.Node;
  if (LocalTestCall()) {
    if (!console_.Attached()) {
      RefuseHeadlessTestCall(*this);
      EndProgram(0);
    }
    FillLocalTestCall(*this);
  } else if (options.ConfigPath.empty() && drop_option.empty()) {
    RefuseNoConfiguration(*this);
    EndProgram(0);
  } else {
    if (drop_option.empty()) {
      // As the sysop spelt it, for his line; the file is found in any case.
      state.ConfigPath = ParseCommandLine(state.Options.Tail, "").ConfigPath;
      config_ = std::make_unique<TextReader>(TextReader::Open(options.ConfigPath));
      ReadConfigLines(*config_, *this);
    } else {
      caller.DropFilePath = Trim(drop_option);
    }
    const int16_t code = SelectDropFile(caller.DropFilePath);
    if (code == 0) {
      RefuseUnknownDropFile(*this);
      EndProgram(0);
    }
    if (code == kGtUserBbs && config_) ReadGtUserLines(*config_, caller);
    state.DropFileUnread = true;
    ReadDropFile(code, caller, *this);
    RefuseNoCaller(caller, code);
    RefuseBrokenName(caller, code);
    state.DropFileUnread = false;
    if (!config_) NamesFromDropFile(caller);
    // A BBSDEV.DRP may say the caller is on standard input and output.
    if (LineOfDropFile(caller).kind == DropFileLine::Kind::kStdio) state.FossilMode = 1;
  }
  TakeNameOptions(state.Options, caller);
  if (state.Options.Node) caller.NodeNumber = *state.Options.Node;

  CompleteCallerRecord(caller);
  shown = ShownCallerOf(caller);
  LogCallStart();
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

bool Door::LocalTestCall() const { return Contains(state.CommandLine, "LOCAL") || state.Options.Local; }

void Door::OpenLine() {
  const std::optional<InheritedLinePlan> inherited =
      InheritedLineOf(caller, state.Options.Handle, state.FossilMode != 0);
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
    TellSysop(FailureText(caller.NodeNumber, "standard input and output", "",
                          "not a connection the caller can be reached on (/FD)", 0));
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
