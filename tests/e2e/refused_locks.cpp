// A file system that refuses locks, for the whole calls that must see one:
// preloaded into the door, it answers every request for a POSIX or
// open-file-description lock with ENOLCK, as a mount without lock support
// does, and passes every other fcntl through.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>

#include <cstdarg>

namespace {

using Fcntl = int (*)(int, int, ...);

bool AsksForALock(int command) {
  return command == F_SETLK || command == F_SETLKW || command == F_OFD_SETLK || command == F_OFD_SETLKW;
}

// The lock requests refused; everything else goes to the C library's own
// function of that name.
int RefuseLocks(const char* name, int fd, int command, unsigned long argument) {
  if (AsksForALock(command)) {
    errno = ENOLCK;
    return -1;
  }
  static Fcntl real_fcntl = reinterpret_cast<Fcntl>(dlsym(RTLD_NEXT, "fcntl"));
  static Fcntl real_fcntl64 = reinterpret_cast<Fcntl>(dlsym(RTLD_NEXT, "fcntl64"));
  Fcntl real = name[5] == '6' && real_fcntl64 ? real_fcntl64 : real_fcntl;
  return real(fd, command, argument);
}

}  // namespace

// The third argument, when there is one, is an int or a pointer: read as
// the wider of the two, it passes either through.
extern "C" int fcntl(int fd, int command, ...) {
  va_list arguments;
  va_start(arguments, command);
  const unsigned long argument = va_arg(arguments, unsigned long);
  va_end(arguments);
  return RefuseLocks("fcntl", fd, command, argument);
}

extern "C" int fcntl64(int fd, int command, ...) {
  va_list arguments;
  va_start(arguments, command);
  const unsigned long argument = va_arg(arguments, unsigned long);
  va_end(arguments);
  return RefuseLocks("fcntl64", fd, command, argument);
}
