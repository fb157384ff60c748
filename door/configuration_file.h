// The door's configuration file, read as a call reads it: its first lines
// into the caller record (the drop file's path with its tokens, the BBS's
// name, the sysop's two names, and for GTUSER.BBS the port and the node),
// and the game's six items after them, offered as settings (settings.h).
// The game reads items 1 and 2 before its intro screen and 3 to 6 after
// it, so the items are read in those two parts.
#pragma once

#include <string>
#include <vector>

#include "door/command_options.h"
#include "door/settings.h"
#include "dropfiles/caller_record.h"
#include "services/files/text_file.h"

namespace knbox {

// Lines 1 to 4.
void ReadConfigLines(TextReader& config, CallerRecord& caller, const EnvLookup& env);
// Lines 5 and 6 of a GTUSER.BBS call, each only if the file has not ended.
void ReadGtUserLines(TextReader& config, CallerRecord& caller);

// Items 1 and 2, and 3 to 6, offered as settings from the configuration
// file (shown_name: the file's name for the sysop). One note each for what
// is out of range, naming the line: "<file> line 7: games_per_day '0' is
// out of range (1 to 50): 10 is used". A number too large for its field is
// error 6 and an item the file does not have error 62, as the game reads
// them.
std::vector<std::string> OfferFirstGameItems(TextReader& config, Settings& settings, const std::string& shown_name);
std::vector<std::string> OfferOtherGameItems(TextReader& config, Settings& settings, const std::string& shown_name);

}  // namespace knbox
