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

// The C library's own function of that name (fcntl where it has no fcntl64).
Fcntl Real(const char* name) {
  if (const auto real = reinterpret_cast<Fcntl>(dlsym(RTLD_NEXT, name))) return real;
  return reinterpret_cast<Fcntl>(dlsym(RTLD_NEXT, "fcntl"));
}

// The lock requests refused; everything else goes to real.
int RefuseLocks(Fcntl real, int fd, int command, unsigned long argument) {
  if (AsksForALock(command)) {
    errno = ENOLCK;
    return -1;
  }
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
  static const Fcntl real = Real("fcntl");
  return RefuseLocks(real, fd, command, argument);
}

extern "C" int fcntl64(int fd, int command, ...) {
  va_list arguments;
  va_start(arguments, command);
  const unsigned long argument = va_arg(arguments, unsigned long);
  va_end(arguments);
  static const Fcntl real = Real("fcntl64");
  return RefuseLocks(real, fd, command, argument);
}
