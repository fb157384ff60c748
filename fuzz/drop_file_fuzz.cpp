// Each drop-file reader given a file's bytes, and the writer run on the
// record it filled. The first byte picks the format; a second part is the
// companion file some formats read first (PCBOARD.SYS for USERS.SYS,
// DOOR.SYS for USERINFO.DAT).
#include <array>

#include "dropfiles/drop_files.h"
#include "fuzz/fuzz_support.h"
#include "tests/fakes/fake_drop_file_host.h"

namespace {

using namespace knbox;

struct Format {
  int16_t code;
  const char* file;
  const char* companion;  // nullptr: none
  bool write_back;        // the format has a writer
};

constexpr std::array<Format, 11> kFormats = {{
    {kPcboardSys, "PCBOARD.SYS", nullptr, true},
    {kUsersSys, "USERS.SYS", "PCBOARD.SYS", true},
    {kDoorSys, "DOOR.SYS", nullptr, true},
    {kCallInfoBbs, "CALLINFO.BBS", nullptr, true},
    {kDorInfoDef, "DORINFO1.DEF", nullptr, true},
    {kSfDoorsDat, "SFDOORS.DAT", nullptr, true},
    {kUserInfoDat, "USERINFO.DAT", "DOOR.SYS", true},
    {kGtUserBbs, "GTUSER.BBS", nullptr, false},
    {kTriBbsSys, "TRIBBS.SYS", nullptr, true},
    {kDoor32Sys, "DOOR32.SYS", nullptr, false},
    {kBbsDevDrp, "BBSDEV.DRP", nullptr, false},
}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzz::EmptyFuzzRoot();
  const Format& format = kFormats[data[0] % kFormats.size()];
  std::vector<std::string> parts = fuzz::Parts(data + 1, size - 1, 2);
  fuzz::WriteFile(format.file, parts[0]);
  if (format.companion) fuzz::WriteFile(format.companion, parts[1]);
  testing::FakeHost host;
  host.time_adjust = 5;
  CallerRecord rec;
  rec.DropFilePath = format.file;
  rec.ComPortText = "COM2";
  rec.ComPort = 2;
  rec.NodeNumber = 1;
  bool read = false;
  fuzz::Expected([&] {
    ReadDropFile(format.code, rec, host);
    read = true;
  });
  if (read && format.write_back) fuzz::Expected([&] { WriteDropFile(rec, host); });
  return 0;
}
