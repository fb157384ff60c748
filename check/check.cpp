#include "check/check.h"

#include <cstdio>
#include <memory>

#include "check/checks.h"
#include "check/facts.h"
#include "door/call_log.h"
#include "door/door.h"
#include "services/clock.h"
#include "services/console/local_console.h"
#include "services/environment.h"
#include "services/failure.h"
#include "services/line/descriptor_kind.h"
#include "services/line/serial_line.h"
#include "services/text_helpers.h"

namespace knbox {
namespace {

// How long the report waits on the caller's screen for his key.
constexpr int64_t kReadingTimeMs = 120'000;
constexpr int64_t kKeyWaitSliceMs = 500;

// Whether the line the call would play on can be opened for the probe.
bool LineUsable(const CallFacts& call, const LineFacts& line) {
  if (!CallFilesRead(call) || call.caller.LocalMode != 0) return false;
  if (line.inherited) return CanCarryACaller(line.inherited_kind) || CarriesStdio(line);
  return call.fossil ? CarriesStdio(line) : line.serial_error == 0;
}

// The report's lines: each finding with its advice below, then the verdict.
std::vector<std::string> ReportLines(const Findings& findings, const std::string& program) {
  std::vector<std::string> lines;
  for (const Finding& f : findings) {
    for (std::string& line : FindingLines(f)) lines.push_back(std::move(line));
  }
  lines.push_back(VerdictLine(program, findings));
  return lines;
}

// The call log's copy: one line a finding, its advice after it.
void LogReport(const Findings& findings, const CheckRequest& request, int node) {
  const ClockReading now = MakeSystemClock()->Now();
  for (const Finding& f : findings) {
    const std::string advice = f.advice.empty() ? "" : ": " + f.advice;
    AppendToCallLog(request.short_name, now, NodePrefix(node) + "check: " + FindingLine(f) + advice);
  }
  AppendToCallLog(request.short_name, now, NodePrefix(node) + "check: " + VerdictLine(request.program, findings));
}

// The caller's line as a call opens it, for the probe and the report. The
// drop file is never written back: the door is told it was not read.
class CheckLineSession {
 public:
  CheckLineSession(const CallFacts& call, const std::string& short_name)
      : line_(MakeSerialLine()),
        console_(MakeHeadlessConsole()),
        clock_(MakeSystemClock()),
        door_(*line_, *console_, *clock_) {
    door_.caller = call.caller;
    door_.settings = call.settings;
    door_.state.Options = call.options;
    door_.state.ShortName = short_name;
    door_.state.FossilMode = call.fossil ? 1 : 0;
    door_.state.DropFileUnread = true;
  }

  // Opens the line and asks the terminal; nothing when the line would not open.
  std::optional<bool> Probe() {
    try {
      door_.OpenLine();
      if (!line_->IsOpen()) return std::nullopt;
      door_.caller.AnsiDetected = 0;
      door_.DetectTerminal();
      return door_.caller.AnsiDetected == -1;
    } catch (const ProgramEnd&) {
      return std::nullopt;
    }
  }

  bool Open() const { return line_->IsOpen(); }
  bool OnStandardOutput() const { return Open() && door_.state.FossilMode != 0; }

  // The report, then a wait for the caller's key (or the reading time).
  void Show(const std::vector<std::string>& lines) {
    if (!Open()) return;
    std::string text = "\r\n";
    for (const std::string& line : lines) text += line + "\r\n";
    line_->CommSendText(text + "\r\nPress a key to return to the BBS ");
    const int64_t until = clock_->MonotonicMs() + kReadingTimeMs;
    while (clock_->MonotonicMs() < until && line_->CommBytesWaiting() == 0 && !line_->CarrierLostEventRaised()) {
      door_.WaitForInput(kKeyWaitSliceMs);
    }
    line_->CommSendText("\r\n");
    line_->CommDrain();
    line_->CommClose();
  }

 private:
  std::unique_ptr<SerialLine> line_;
  std::unique_ptr<LocalConsole> console_;
  std::unique_ptr<Clock> clock_;
  Door door_;
};

std::vector<std::string> ScreensOf(const CheckRequest& request, const Settings& settings) {
  std::vector<std::string> screens = request.screens;
  const std::string& exit_file = settings.Text(Setting::kExitFile);
  if (UpperCase(exit_file) != "NONE") screens.push_back(exit_file);
  return screens;
}

}  // namespace

int RunCheck(const CheckRequest& request) {
  const CallFacts call = GatherCallFacts(request.options, SettingsFileName(request.short_name));
  LineFacts line = GatherLineFacts(call);
  // A person at a shell gets the report on his terminal; a BBS's caller
  // (the sysop calling in) on his line, and the log keeps it.
  const bool started_by_bbs = !StartedAtATerminal();
  std::unique_ptr<CheckLineSession> session;
  if (started_by_bbs && LineUsable(call, line)) {
    session = std::make_unique<CheckLineSession>(call, request.short_name);
    line.probe_answered = session->Probe();
  }
  const PlayDirFacts dir =
      GatherPlayDirFacts(request.game_files, ScreensOf(request, call.settings), request.short_name);
  const bool stdio_is_line =
      StdioMayBeLine(request.options, [](const char* name) { return GetEnv(name); }) || call.fossil;
  Findings findings = CheckCallFiles(call);
  for (Findings part :
       {CheckLine(call, line), CheckPlayDirectory(dir), CheckStorage(dir),
        CheckConsole(GatherConsoleFacts(stdio_is_line), request.program, call.caller.NodeNumber, dir.folder),
        CheckSettings(call)}) {
    findings.insert(findings.end(), part.begin(), part.end());
  }
  const std::vector<std::string> lines = ReportLines(findings, request.program);
  if (!session || !session->OnStandardOutput()) {
    for (const std::string& text : lines) std::printf("%s\n", text.c_str());
    std::fflush(stdout);
  }
  if (started_by_bbs) LogReport(findings, request, call.caller.NodeNumber);
  if (session) session->Show(lines);
  return CheckExitCode(findings);
}

}  // namespace knbox
