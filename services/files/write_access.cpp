/*
 * Judges from a path's mode bits and owning group who else may write it, comparing that group with
 * those of the running process.
 */
#include "services/files/write_access.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace knbox {
namespace {

bool AmongOurGroups(gid_t group) {
  // Asked first because getgroups may leave the effective group out.
  if (group == getegid()) return true;
  const int count = getgroups(0, nullptr);
  std::vector<gid_t> groups(count > 0 ? static_cast<size_t>(count) : 0);
  if (count > 0 && getgroups(count, groups.data()) != count) return false;
  for (gid_t g : groups) {
    if (g == group) return true;
  }
  return false;
}

std::string GroupName(gid_t group) {
  const struct group* entry = getgrgid(group);
  return entry ? entry->gr_name : std::to_string(group);
}

}  // namespace

std::optional<WriteAccess> WriteAccessOf(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  WriteAccess access;
  access.others = (info.st_mode & S_IWOTH) != 0;
  // Mode 0775 with a group we are not in sets this but not others.
  access.foreign_group = (info.st_mode & S_IWGRP) != 0 && !AmongOurGroups(info.st_gid);
  access.group = GroupName(info.st_gid);
  return access;
}

}  // namespace knbox
