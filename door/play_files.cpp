/*
 * Lists the files a call keeps and turns loose write permissions into lines for the sysop.
 * WhoElseWrites words the finding for one path, or returns an empty string, and OpenToOtherUsers
 * collects the non-empty ones, folder first.
 */
#include "door/play_files.h"

#include <optional>

#include "door/call_log.h"
#include "door/error_log.h"
#include "services/files/dos_path.h"
#include "services/files/write_access.h"
#include "services/folder.h"

namespace knbox {
namespace {

// What may write it and the chmod that takes it away; empty when only the
// door's own user (and his group) may.
std::string WhoElseWrites(const std::string& what, const std::string& path) {
  const std::optional<WriteAccess> access = WriteAccessOf(path);
  // A path without an access result is passed over like one with no outside writer.
  if (!access || (!access->others && !access->foreign_group)) return "";
  std::string who = access->others ? "every user" : "";
  if (access->foreign_group) who += std::string(who.empty() ? "" : " and ") + "the group " + access->group;
  // With both set, a group named staff gives "every user and the group staff" and go-w; the group
  // alone gives g-w.
  const std::string bits = access->others && access->foreign_group ? "go-w" : access->others ? "o-w" : "g-w";
  return what + " " + path + " is writable by " + who + ": chmod " + bits + " " + path;
}

}  // namespace

std::string PlayDirectory() { return FolderOf(AbsoluteDosPath(kErrorLogName)); }

std::vector<PlayFile> AllPlayFiles(std::vector<PlayFile> game_files, std::string_view short_name) {
  game_files.push_back({.name = kErrorLogName});
  game_files.push_back({.name = CallLogName(short_name)});
  return game_files;
}

std::vector<std::string> OpenToOtherUsers(const std::string& folder, const std::vector<PlayFile>& files) {
  std::vector<std::string> lines;
  if (std::string line = WhoElseWrites("play directory", folder); !line.empty()) lines.push_back(line);
  for (const PlayFile& file : files) {
    // The name is joined to the folder, so it must be relative to it.
    if (std::string line = WhoElseWrites("file", folder + "/" + file.name); !line.empty()) lines.push_back(line);
  }
  return lines;
}

}  // namespace knbox
