// Descriptor-level file operations shared by the text and record files.
// Every descriptor is opened close-on-exec, and every failure is thrown as
// the error code of the operation on that path.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "services/file_descriptor.h"

namespace knbox {

// Opens path with open(2) flags; new files get the usual 0666 less umask.
FileDescriptor OpenFile(const std::string& path, int flags);
int64_t SizeOf(int fd);
std::string ReadAll(int fd);
// Reads up to size bytes at offset; fewer only at the end of the file.
size_t ReadAt(int fd, int64_t offset, char* into, size_t size);
void WriteAt(int fd, int64_t offset, std::string_view bytes);
void WriteAll(int fd, std::string_view bytes);

}  // namespace knbox
