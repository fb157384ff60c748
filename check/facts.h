// What `knbox --check` looks at, gathered once from the system and then
// judged by the checks (checks.h), which see nothing else: the command
// line and the files a call reads, the line it would play on, the play
// directory and its storage, the console. Gathering writes nothing but the
// lock test's scratch file, which it removes again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "door/command_options.h"
#include "door/line_plan.h"
#include "door/play_files.h"
#include "door/settings.h"
#include "dropfiles/caller_record.h"
#include "services/console/local_console.h"
#include "services/failure.h"
#include "services/files/storage.h"
#include "services/line/descriptor_kind.h"

namespace knbox {

// A failure met while reading a file, in the sysop's words.
struct ReadFailure {
  int16_t code = 0;
  std::string subject;  // the file, as resolved
  std::string reason;
};

struct CallFacts {
  CommandOptions options;
  bool local_test = false;  // LOCAL or -L
  bool fossil = false;      // /FD
  std::string config;       // the configuration file named, as resolved; empty: none
  std::optional<ReadFailure> config_failure;
  std::string drop_file;  // as resolved; empty: none named
  int16_t drop_code = 0;
  std::optional<ReadFailure> drop_failure;
  // As start-up leaves it (the command line's node and names taken), and
  // the node the drop file itself gave.
  CallerRecord caller;
  int16_t node_in_file = 0;
  Settings settings;
  std::vector<std::string> settings_notes;  // the settings file's and the configuration's
};

struct LineFacts {
  DescriptorKind stdin_kind = DescriptorKind::kNotOpen;
  DescriptorKind stdout_kind = DescriptorKind::kNotOpen;
  std::optional<InheritedLinePlan> inherited;
  DescriptorKind inherited_kind = DescriptorKind::kNotOpen;
  std::string serial_device;
  int serial_error = 0;  // errno of the device's look (0: it may be opened)
  // With a caller on the line: whether his terminal answered the probe.
  std::optional<bool> probe_answered;
};

struct ScreenFact {
  std::string name;
  int16_t why = 0;  // WhyNotReadable's code
};

struct PlayFileFact {
  PlayFile file;
  int64_t size = -1;  // -1: not there yet
};

struct PlayDirFacts {
  std::string folder;
  StorageFacts storage;
  LockTest locks;
  std::vector<ScreenFact> screens;
  std::vector<PlayFileFact> files;
  std::vector<std::string> open_to_others;
};

struct ConsoleFacts {
  ConsoleLook look;
  std::string term;
};

// The files a call reads, read as start-up reads them.
CallFacts GatherCallFacts(const CommandOptions& options, const std::string& settings_file);
LineFacts GatherLineFacts(const CallFacts& call);
// game_files: the game's own (GamePlayFiles); screens: the ones the game
// shows, with the exit file the settings name.
PlayDirFacts GatherPlayDirFacts(const std::vector<PlayFile>& game_files, const std::vector<std::string>& screens,
                                std::string_view short_name);
ConsoleFacts GatherConsoleFacts(bool stdio_is_line);

// Whether a call would have its caller: no local test, the configuration
// read, a drop file of a known kind read.
bool CallFilesRead(const CallFacts& call);
// Whether standard input and output can both be the caller's connection.
bool CarriesStdio(const LineFacts& line);

}  // namespace knbox
