// PCBOARD.DAT, the PCBoard system's own settings, read beside PCBOARD.SYS.
#include "dropfiles/drop_files.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace knbox;

// The answers are constants, so the same input gives the same run whatever the machine's clock or
// environment.
class Host : public DropFileHost {
 public:
  ClockReading Now() override { return {1996, 1, 15, 14, 40, 10, 0}; }
  std::string Env(const char*) override { return {}; }
  void CheckDropFile(const std::string&, int) override {}
  // Expected catches ProgramEnd, so a refusal ends the run normally.
  [[noreturn]] void RefuseShortPcboardSys() override { throw ProgramEnd{0}; }
  std::string Title() override { return "KNUCKLEBOX"; }
  int16_t TimeAdjust() override { return 0; }
};

}  // namespace

// The whole input becomes PCBOARD.DAT, with no byte set aside for options; an empty input gives an
// empty file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FreshWorkDir();
  fuzz::WriteFile("PCBOARD.DAT", std::string_view(reinterpret_cast<const char*>(data), size));
  Host host;
  CallerRecord rec;
  rec.DropFilePath = "PCBOARD.SYS";
  fuzz::Expected([&] { ReadPcboardDat(rec, host); });
  return 0;
}
