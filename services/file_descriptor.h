// The one owner of an open descriptor, for every module that opens files,
// sockets or terminals: a descriptor is closed exactly once, by its owner.
// And the look at whether a descriptor is open at all.
#pragma once

namespace knbox {

// True when fd is a descriptor this process has open (one a BBS may have
// left it).
bool DescriptorIsOpen(int fd);

// Owns one open descriptor and closes it.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor();
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.Release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int Get() const { return fd_; }
  int Release();
  // Closes now; false with errno set when the close reported a failure
  // (a delayed write error on some file systems).
  bool Close();

 private:
  int fd_;
};

}  // namespace knbox
