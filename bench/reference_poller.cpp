// The reference the benchmark compares the door with: a program that waits
// for the caller the way a DOS door does under an emulator, by reading the
// line without blocking in a tight loop, and echoes every byte it gets.
//
//   reference_poller [device]     (default: the device named by COM2)
//
// It sends the ANSI probe once at start, as a door does, and ends when the
// other side of the line hangs up.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

bool MakeRaw(int fd) {
  termios mode{};
  if (tcgetattr(fd, &mode) != 0) return false;
  cfmakeraw(&mode);
  return tcsetattr(fd, TCSANOW, &mode) == 0;
}

bool HungUp(ssize_t got) { return got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR); }

}  // namespace

int main(int argc, char** argv) {
  const char* device = argc > 1 ? argv[1] : std::getenv("COM2");
  if (device == nullptr) {
    std::fprintf(stderr, "usage: reference_poller DEVICE (or COM2=DEVICE)\n");
    return 2;
  }
  int fd = open(device, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 || !MakeRaw(fd)) {
    std::perror(device);
    return 1;
  }
  static const char kProbe[] = "\x1b[6n";
  if (write(fd, kProbe, sizeof kProbe - 1) < 0) return 1;
  for (;;) {
    char byte = 0;
    ssize_t got = read(fd, &byte, 1);
    if (got == 1) {
      if (write(fd, &byte, 1) < 0 && errno != EAGAIN) return 0;
      continue;
    }
    if (HungUp(got)) return 0;
  }
}
