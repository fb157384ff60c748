// Door start-up: the command line, the configuration file and the drop
// file fill the caller record; then the node's socket is served, the
// status line is drawn and, for a remote call, the serial line opened. DetectTerminal then asks the
// caller's terminal whether it speaks ANSI.
#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include "door/call_log.h"
#include "door/command_options.h"
#include "door/door.h"
#include "dropfiles/drop_files.h"
#include "services/dos.h"
#include "services/failure.h"
#include "services/files/dos_path.h"
#include "services/number_text.h"
#include "services/text_helpers.h"

namespace knbox {
namespace {

constexpr unsigned kStartupNoticeDelay = 3;
constexpr unsigned kFossilNoticeDelay = 5;
constexpr unsigned kProbeDelay = 2;
constexpr int kProbeAttempts = 2;
// The probe's wait wakes at least this often to look at the line.
constexpr int64_t kProbeSliceMs = 50;
// The cursor-position request; every answer to it holds a "[".
constexpr std::string_view kAnsiProbe = "\x1b[6n";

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

// What the configuration file names, as settings: it is stronger than the
// settings file and gives way to the command line.
void OfferConfigNames(Door& door, const std::string& config_name) {
  const CallerRecord& c = door.caller;
  door.settings.Offer(Setting::kBbsName, c.BbsName, SettingSource::kConfigFile, config_name + " line 2");
  door.settings.Offer(Setting::kSysopName, c.SysopName, SettingSource::kConfigFile, config_name + " lines 3 and 4");
}

// Without a configuration file the drop file names the BBS and the sysop
// where it can.
void OfferDropFileNames(Door& door) {
  const CallerRecord& c = door.caller;
  const std::string bbs = Trim(c.DropBbsName);
  const std::string dor_info = Trim(c.DorInfoSysopFirst + " " + c.DorInfoSysopLast);
  const std::string sysop = !c.SysopName.empty()          ? c.SysopName
                            : !c.DoorSysSysopName.empty() ? c.DoorSysSysopName
                                                          : dor_info;
  const std::string where = "the drop file";
  if (!bbs.empty()) door.settings.Offer(Setting::kBbsName, bbs, SettingSource::kDropFile, where);
  if (!sysop.empty()) door.settings.Offer(Setting::kSysopName, sysop, SettingSource::kDropFile, where);
}

// The names the record holds came from filled_by (the configuration file,
// the local test call) or, with none, are still to be set: a setting from
// a stronger source replaces them.
void TakeNameSettings(Door& door, std::optional<SettingSource> filled_by) {
  const Settings& s = door.settings;
  const auto stronger = [&](Setting id) { return !filled_by || s.Value(id).source > *filled_by; };
  if (stronger(Setting::kBbsName)) door.caller.BbsName = Trim(s.Text(Setting::kBbsName));
  if (stronger(Setting::kSysopName)) SetSysopName(door.caller, Trim(s.Text(Setting::kSysopName)));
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
    "TRIBBS.SYS or DOOR32.SYS";

void RefuseNoConfiguration(Door& door) {
  door.ErrorBanner("No Configuration file has been specified!");
  door.TellSysop(FailureText(0, "command line", "",
                             "no configuration file named (knbox CONFIG-FILE, "
                             "knbox -D DROP-FILE or knbox LOCAL; --help for more)",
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

// An empty drop file, or one of another format, names nobody: there is no
// call to play, and the file is left as the BBS wrote it.
void RefuseNoCaller(const CallerRecord& c, int16_t code) {
  if (!NamesNoCaller(c.FullName)) return;
  Fail(kInputPastEnd, DropFileLocation(code), c.DropFilePath,
       "names no caller (an empty file, or not a " + DropFileKindName(code) + "?)");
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

// What the settings file held that could not be used.
void TellSettingsNotes(Door& door) {
  for (const std::string& note : door.state.SettingsNotes) {
    door.TellSysop(NodePrefix(door.caller.NodeNumber) + "settings file " + note);
  }
}

// The node is final: from now on the sysop may attach to the call.
void ServeNode(Door& door) {
  const std::string why = door.Console().ServeNode(door.caller.NodeNumber);
  if (!why.empty()) door.TellSysop(why);
}

// /FD and -H name the caller's line, and the command line wins: a
// DOOR32.SYS that says local (WWIV on Linux writes comm type 0 for every
// caller) is a remote call on those descriptors all the same.
void TakeLineFromCommandLine(Door& door) {
  CallerRecord& c = door.caller;
  const bool named = door.state.FossilMode != 0 || door.state.Options.Handle.has_value();
  if (!named || c.DropFileType != kDoor32Sys || c.Door32CommType != kDoor32Local) return;
  c.ComPort = 1;
  c.BaudRate = c.LockedRate;
}

void CompleteCallerRecord(CallerRecord& c) {
  if (c.FirstName.empty() && Contains(c.FullName, " ")) c.FirstName = c.FullName.substr(0, c.FullName.find(' '));
  c.LocalMode = c.BaudRate == "LOCAL" ? 1 : 0;
}

// Takes what the caller has sent; true once a "[" came.
bool TakeProbeAnswer(Door& door) {
  bool answered = false;
  while (!answered && door.Line().CommBytesWaiting() != 0) answered = door.Line().CommReadByte() == '[';
  door.DeliverEvents();
  return answered;
}

// Waits up to the probe's delay for the answer, ending the wait as soon as
// it has come.
bool AwaitProbeAnswer(Door& door) {
  Clock& clock = door.GetClock();
  const int64_t deadline = clock.MonotonicMs() + DelayMs(kProbeDelay);
  const std::array<int, 1> fds = {door.Line().PollFd()};
  door.FlushLine();
  door.Console().Refresh();
  for (;;) {
    if (TakeProbeAnswer(door)) return true;
    const int64_t left = deadline - clock.MonotonicMs();
    if (left <= 0) return false;
    clock.WaitReadable(fds, std::min(left, kProbeSliceMs));
  }
}

struct InheritedLinePlan {
  int fd;
  InheritedLine kind;
};

// Which descriptor, if any, the BBS says holds the caller's connection. -H
// (handle_option) names a telnet socket and wins over everything else; a
// DOOR32.SYS names a socket (comm type 2) or a serial device (comm type 1)
// by its comm handle, unless /FD (stdio) says the connection is standard
// input and output.
std::optional<InheritedLinePlan> InheritedLineOf(const CallerRecord& caller, std::optional<int> handle_option,
                                                 bool stdio) {
  if (handle_option) return InheritedLinePlan{*handle_option, InheritedLine::kTelnetSocket};
  // A BBS that relays the caller through standard input and output may
  // still leave its own socket open to the door: that one stays the BBS's.
  if (stdio || caller.DropFileType != kDoor32Sys || caller.Door32CommType == kDoor32Local) return std::nullopt;
  // Comm types beyond the three named are taken for telnet, the kind every
  // BBS of today writes.
  const InheritedLine kind =
      caller.Door32CommType == kDoor32Serial ? InheritedLine::kSerialDevice : InheritedLine::kTelnetSocket;
  return InheritedLinePlan{static_cast<int>(caller.Door32CommHandle), kind};
}

}  // namespace

void Door::DoorStartup(const std::string& command_tail) {
  if (DosVersion().major < 3) RefuseOldDos(*this);
  StartClock(*this);
  state.CommandLine = UpperCase(command_tail);
  const CommandLineOptions options = ParseCommandLine(state.CommandLine, Env("IRQ"));
  state.IrqNumber = options.IrqNumber;
  if (options.Fossil) state.FossilMode = 1;

  // Known before the drop file is read, so a failure of the reading names the node.
  if (state.Options.Node) caller.NodeNumber = *state.Options.Node;
  if (LocalTestCall()) {
    if (!console_.Attached()) {
      RefuseHeadlessTestCall(*this);
      EndProgram(0);
    }
    FillLocalTestCall(*this);
    TakeNameSettings(*this, SettingSource::kDropFile);
  } else if (options.ConfigPath.empty() && state.Options.DropFile.empty()) {
    RefuseNoConfiguration(*this);
    EndProgram(0);
  } else {
    ReadCallFiles(options.ConfigPath);
  }
  if (state.Options.Node) caller.NodeNumber = *state.Options.Node;
  if (!LocalTestCall()) TakeLineFromCommandLine(*this);

  CompleteCallerRecord(caller);
  shown = ShownCallerOf(caller);
  LogCallStart();
  TellSettingsNotes(*this);
  ServeNode(*this);
  StatusLine();
  state.Row = static_cast<int16_t>(Screen().CursorRow());
  state.Column = static_cast<int16_t>(Screen().CursorColumn());
  if (caller.LocalMode == 0) {
    OpenLine();
    if (!line_.IsOpen()) RefuseUnusableDevice(*this);
  }
}

void Door::ReadCallFiles(const std::string& config_word) {
  const std::string& drop_option = state.Options.DropFile;
  // Beside -D the first word is a configuration file unless it is one of
  // the original switches.
  const bool config_named = !config_word.empty() && (drop_option.empty() || !IsSwitchWord(config_word));
  if (config_named) {
    // As the sysop spelt it, for his line; the file is found in any case.
    state.ConfigPath = ParseCommandLine(state.Options.Tail, "").ConfigPath;
    config_ = std::make_unique<TextReader>(TextReader::Open(config_word));
    ReadConfigLines(*config_, *this);
    OfferConfigNames(*this, AbsoluteDosPath(state.ConfigPath));
  }
  // The command line wins over the configuration's first line.
  if (!drop_option.empty()) caller.DropFilePath = Trim(drop_option);
  const int16_t code = SelectDropFile(caller.DropFilePath);
  if (code == 0) {
    RefuseUnknownDropFile(*this);
    EndProgram(0);
  }
  if (code == kGtUserBbs && config_) ReadGtUserLines(*config_, caller);
  state.DropFileUnread = true;
  ReadDropFile(code, caller, *this);
  RefuseNoCaller(caller, code);
  state.DropFileUnread = false;
  if (config_) {
    TakeNameSettings(*this, SettingSource::kConfigFile);
  } else {
    OfferDropFileNames(*this);
    TakeNameSettings(*this, std::nullopt);
  }
}

bool Door::LocalTestCall() const { return ContainsWord(state.CommandLine, "LOCAL") || state.Options.Local; }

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
  for (int attempt = 0; attempt < kProbeAttempts; ++attempt) {
    line_.CommPurgeInput();
    Send(kAnsiProbe);
    if (AwaitProbeAnswer(*this)) {
      caller.AnsiDetected = -1;
      line_.CommPurgeInput();
      return;
    }
  }
}

}  // namespace knbox
