// The files a call is read from, as start-up reads them and --check looks
// at them: the configuration file the command line names (beside -D too,
// unless its first word is one of the original switches), its first lines
// into the caller record and its names as settings; the drop file -D names
// or the configuration's first line gives, by its reader; then the names
// the strongest setting gives. Failures are thrown as run-time failures
// (a missing file, a file of another format, a drop file naming nobody).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "door/command_options.h"
#include "door/settings.h"
#include "dropfiles/caller_record.h"
#include "dropfiles/drop_file_host.h"
#include "services/files/text_file.h"

namespace knbox {

struct NamedConfig {
  std::string word;   // upper-cased, to open it by; empty when none is named
  std::string spelt;  // as the sysop wrote it, for his lines
};
// tail: the command line's words that are not options, as given.
NamedConfig NamedConfigFile(std::string_view tail, const std::string& drop_option);

struct CallFiles {
  std::unique_ptr<TextReader> config;  // left at the game's items; null without one
  int16_t drop_code = 0;               // 0: a drop-file name the door does not know, nothing read
};
// config: NamedConfigFile's; drop_option: -D's path, or empty.
CallFiles ReadCallFiles(const NamedConfig& config, const std::string& drop_option, CallerRecord& caller,
                        Settings& settings, DropFileHost& host);

// The record's last touches before the line is opened: the first name
// from the full name where the reader left none, and LocalMode from the
// rate.
void CompleteCallerRecord(CallerRecord& caller);

// The names the record holds came from filled_by (the configuration file,
// the local test call) or, with none, are still to be set: a setting from
// a stronger source replaces them.
void TakeNameSettings(CallerRecord& caller, const Settings& settings, std::optional<SettingSource> filled_by);

}  // namespace knbox
