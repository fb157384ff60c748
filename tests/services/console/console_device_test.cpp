/*
 * Runs a table of surroundings through ChooseConsoleDevice, which works from the values passed in,
 * so no real terminal is needed.
 */
#include "services/console/console_device.h"

#include <gtest/gtest.h>

namespace knbox {
namespace {

struct DeviceCase {
  const char* name;
  // In order: the device named, whether the line is on standard input, whether standard input and
  // standard output are terminals, and the terminal's path. An empty expected device means no
  // console.
  ConsoleSurroundings around;
  std::string device;
};

const DeviceCase kCases[] = {
    {"named terminal", {"/dev/pts/7", false, true, true, "/dev/pts/3"}, "/dev/pts/7"},
    {"named terminal while the line is on standard input", {"/dev/tty2", true, true, true, "/dev/pts/3"}, "/dev/tty2"},
    {"named none", {"none", false, true, true, "/dev/pts/3"}, ""},
    {"the door's own terminal", {"", false, true, true, "/dev/pts/3"}, "/dev/pts/3"},
    {"the door's terminal carries the caller's line", {"", true, true, true, "/dev/pts/3"}, ""},
    {"standard output is not a terminal", {"", false, true, false, "/dev/pts/3"}, ""},
    {"standard input is not a terminal", {"", false, false, true, ""}, ""},
    {"started from a daemon", {"", false, false, false, ""}, ""},
};

TEST(ConsoleDeviceTest, ChoosesTheSysopsTerminal) {
  for (const DeviceCase& c : kCases) EXPECT_EQ(ChooseConsoleDevice(c.around), c.device) << c.name;
}

}  // namespace
}  // namespace knbox
