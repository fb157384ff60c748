/*
 * Closes a descriptor at most once, since each handover goes through Release, which leaves -1
 * behind for the destructor to skip.
 */
#include "services/file_descriptor.h"

#include <fcntl.h>
#include <unistd.h>

namespace knbox {

bool DescriptorIsOpen(int fd) { return fd >= 0 && fcntl(fd, F_GETFD) >= 0; }

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) close(fd_);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.Release();
  }
  return *this;
}

int FileDescriptor::Release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

// The number is given up before close runs, so even a failed close is not repeated by the
// destructor.
bool FileDescriptor::Close() { return fd_ < 0 || close(Release()) == 0; }

}  // namespace knbox
