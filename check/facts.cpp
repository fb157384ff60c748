/*
 * Collects what the checks judge, using the same readers as a real call but with a host that
 * throws where a file cannot be read, so that a failure ends up as data. GatherCallFacts has to
 * run first: GatherLineFacts takes its result to learn whether there is a caller and which line is
 * meant. CallFilesRead sums up the reading for both the gathering and the judging side. The play
 * directory and the console are looked at without the call's facts.
 */
#include "check/facts.h"

#include <cerrno>

#include "door/call_files.h"
#include "door/call_log.h"
#include "door/configuration_file.h"
#include "dropfiles/drop_file_host.h"
#include "dropfiles/drop_files.h"
#include "services/dos.h"
#include "services/environment.h"
#include "services/files/dos_path.h"
#include "services/line/serial_line.h"
#include "services/text_helpers.h"

namespace knbox {
namespace {

// The readers' host for a look: no notice, no wait, no error trap; what
// keeps a file from being read is thrown with its true reason.
class LookingHost : public DropFileHost {
 public:
  explicit LookingHost(Clock& clock) : clock_(clock) {}
  ClockReading Now() override { return clock_.Now(); }
  std::string Env(const char* name) override { return GetEnv(name); }
  void CheckDropFile(const std::string& path, int location) override {
    const int16_t why = WhyNotReadable(path);
    if (why == 0) return;
    const bool missing = why == kFileNotFound || why == kPathNotFound;
    // Both codes for a missing file are reported as kFileNotFound, while the reason text is still
    // made from the original code, so a missing directory can be told from a missing file.
    Fail(missing ? int16_t{kFileNotFound} : why, static_cast<int16_t>(location), path, ReadReasonOfCode(why));
  }
  [[noreturn]] void RefuseShortPcboardSys() override {
    Fail(kInputPastEnd, 0, "PCBOARD.SYS", "the PCBOARD.SYS beside it is shorter than 128 bytes");
  }
  // Only the write-back names the program (in PCBoard's caller log).
  std::string Title() override { return ""; }
  int16_t TimeAdjust() override { return 0; }

 private:
  // A reference, not owned: ReadCall creates the clock before the host, so it outlives it.
  Clock& clock_;
};

// An empty subject stays empty instead of being resolved to a path. ReadCall then books the
// failure under the drop file, since it cannot match the configuration's name.
ReadFailure FailureOf(const RuntimeFailure& failure) {
  return {failure.code, failure.subject.empty() ? "" : AbsoluteDosPath(failure.subject),
          failure.detail.empty() ? ReasonOfCode(failure.code) : failure.detail};
}

// The configuration's game items, read as the game reads them.
void ReadGameItems(TextReader& config, CallFacts& facts) {
  // Both functions take their items from the same reader, so their order in this list is the order
  // of reading.
  for (auto offer : {OfferFirstGameItems, OfferOtherGameItems}) {
    for (const std::string& note : offer(config, facts.settings, facts.config)) {
      facts.settings_notes.push_back("configuration file " + note);
    }
  }
}

void ReadCall(CallFacts& facts) {
  const EnvLookup env = [](const char* name) { return GetEnv(name); };
  const std::string first_word = ParseCommandLine(UpperCase(facts.options.tail), "").ConfigPath;
  const std::string drop_option = DirectDropFile(facts.options, first_word, env);
  const NamedConfig named = NamedConfigFile(facts.options.tail, drop_option);
  if (!named.word.empty()) facts.config = AbsoluteDosPath(named.spelt);
  // Nothing was named, so nothing is read: config and drop_file stay empty, which CheckCallFiles
  // reports as a faulty command line.
  if (named.word.empty() && drop_option.empty()) return;
  std::unique_ptr<Clock> clock = MakeSystemClock();
  LookingHost host(*clock);
  try {
    CallFiles files = ReadCallFiles(named, drop_option, facts.caller, facts.settings, host);
    facts.drop_code = files.drop_code;
    if (files.config) ReadGameItems(*files.config, facts);
  } catch (const RuntimeFailure& failure) {
    const ReadFailure read = FailureOf(failure);
    // One handler serves both files, so the failure's subject decides which is to blame. Both
    // paths are resolved and compared without regard to case. With no configuration named, the
    // failure always goes to the drop file.
    const bool of_config = !facts.config.empty() && UpperCase(read.subject) == UpperCase(facts.config);
    (of_config ? facts.config_failure : facts.drop_failure) = read;
    // The exception may have come before drop_code was set, so it is worked out from the name
    // here; the advice on a failed read names that format.
    if (!of_config) facts.drop_code = SelectDropFile(facts.caller.DropFilePath);
  }
  if (!facts.caller.DropFilePath.empty()) facts.drop_file = AbsoluteDosPath(facts.caller.DropFilePath);
}

}  // namespace

CallFacts GatherCallFacts(const CommandOptions& options, const std::string& settings_file) {
  CallFacts facts;
  facts.options = options;
  const std::string upper = UpperCase(options.tail);
  facts.local_test = ContainsWord(upper, "LOCAL") || options.local;
  facts.fossil = ContainsWord(upper, "/FD");
  for (const std::string& note : ReadSettingsFile(settings_file, facts.settings)) {
    facts.settings_notes.push_back("settings file " + note);
  }
  // Comes after the settings file and before ReadCall offers the configuration's game items; all
  // three work on the same Settings, so the order is part of the result.
  TakeChosenSettings(options, facts.settings);
  if (facts.local_test) return facts;
  ReadCall(facts);
  // Has to be saved before -N overwrites it, or a disagreement between the two could not be seen.
  facts.node_in_file = facts.caller.NodeNumber;
  if (options.node) facts.caller.NodeNumber = *options.node;
  // A BBSDEV.DRP may say the caller is on standard input and output.
  if (LineOfDropFile(facts.caller).kind == DropFileLine::Kind::kStdio) facts.fossil = true;
  TakeLineFromCommandLine(facts.caller, facts.fossil, options.handle.has_value());
  CompleteCallerRecord(facts.caller);
  return facts;
}

LineFacts GatherLineFacts(const CallFacts& call) {
  LineFacts facts;
  facts.stdin_kind = DescriptorKindOf(0);
  facts.stdout_kind = DescriptorKindOf(1);
  // The two standard descriptors are recorded before this return, so they are known even when
  // there is no caller's line to look at.
  if (!CallFilesRead(call) || call.caller.LocalMode != 0) return facts;
  facts.inherited = InheritedLineOf(call.caller, call.options.handle, call.fossil);
  if (facts.inherited) {
    facts.inherited_kind = DescriptorKindOf(facts.inherited->fd);
  } else if (!call.fossil) {
    facts.serial_device = SerialDevicePath(call.caller.ComPort);
    facts.serial_error = WhyNoSerialDevice(facts.serial_device);
  }
  return facts;
}

PlayDirFacts GatherPlayDirFacts(const std::vector<PlayFile>& game_files, const std::vector<std::string>& screens,
                                std::string_view short_name) {
  PlayDirFacts facts;
  facts.folder = PlayDirectory();
  facts.storage = StorageOf(facts.folder);
  facts.locks = TestLocks(facts.folder);
  // Screens and game files are looked up by their own names, without facts.folder in front.
  for (const std::string& screen : screens) facts.screens.push_back({screen, WhyNotReadable(screen)});
  const std::vector<PlayFile> files = AllPlayFiles(game_files, short_name);
  for (const PlayFile& file : files) facts.files.push_back({file, FileSize(file.name)});
  facts.open_to_others = OpenToOtherUsers(facts.folder, files);
  return facts;
}

bool CallFilesRead(const CallFacts& call) {
  // A drop_code of 0 covers two cases without a recorded failure: no file was named, or its name
  // is of no known kind.
  return !call.local_test && !call.config_failure && !call.drop_failure && call.drop_code != 0;
}

bool CarriesStdio(const LineFacts& line) {
  return CanCarryACaller(line.stdin_kind) && CanCarryACaller(line.stdout_kind);
}

ConsoleFacts GatherConsoleFacts(bool stdio_is_line) { return {LookAtConsole(stdio_is_line), GetEnv("TERM")}; }

}  // namespace knbox
