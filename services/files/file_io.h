// Descriptor-level file operations shared by the text and record files.
// Every descriptor is opened close-on-exec, and every failure is thrown as
// the error code of the operation, naming the path when one is given.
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
size_t ReadAt(int fd, int64_t offset, char* into, size_t size, const std::string& path = {});
void WriteAt(int fd, int64_t offset, std::string_view bytes, const std::string& path = {});
void WriteAll(int fd, std::string_view bytes, const std::string& path = {});
// Cuts the file back to length when a write that failed made it longer, so
// that it holds only what whole writes put in. Best effort: the write's own
// failure is the one reported.
void CutBackTo(int fd, int64_t length);

}  // namespace knbox
