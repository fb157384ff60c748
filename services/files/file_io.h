// Descriptor-level file operations shared by the text and record files.
// Every descriptor is opened close-on-exec, and every failure is thrown as
// the error code of the operation on that path.
//
// The game's own files in the play directory are never opened through a
// symbolic link: other users who may write the directory (several services
// of a BBS often share its tree) could point one at any file the door may
// write. Such a link is error 75 on its path, "is a symbolic link".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "services/file_descriptor.h"

namespace knbox {

// Whether the last part of a path may be a symbolic link.
enum class Links { kFollowed, kRefused };

// Opens path with open(2) flags; new files get the usual 0666 less umask.
FileDescriptor OpenFile(const std::string& path, int flags, Links links = Links::kFollowed);
// The error of a path that is a symbolic link where links are refused.
[[noreturn]] void FailAsLink(const std::string& path);
bool IsSymbolicLink(const std::string& path);
// The login name of path's owner when path (not followed) is there and
// belongs to another user than this process's; empty otherwise.
std::string ForeignOwner(const std::string& path);
int64_t SizeOf(int fd);
std::string ReadAll(int fd);
// Reads up to size bytes at offset; fewer only at the end of the file.
size_t ReadAt(int fd, int64_t offset, char* into, size_t size);
void WriteAt(int fd, int64_t offset, std::string_view bytes);
void WriteAll(int fd, std::string_view bytes);

}  // namespace knbox
