// PCBOARD.DAT, the PCBoard system's own settings, read beside PCBOARD.SYS.
#include "dropfiles/drop_files.h"
#include "fuzz/fuzz_support.h"
#include "tests/fakes/fake_drop_file_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace knbox;
  fuzz::EmptyFuzzRoot();
  // The whole input becomes the file, uncut at part marks; an empty input still creates an empty
  // PCBOARD.DAT.
  fuzz::WriteFile("PCBOARD.DAT", std::string_view(reinterpret_cast<const char*>(data), size));
  testing::FakeHost host;
  CallerRecord rec;
  // Only the path is given; no PCBOARD.SYS is written to the emptied root.
  rec.DropFilePath = "PCBOARD.SYS";
  fuzz::Expected([&] { ReadPcboardDat(rec, host); });
  return 0;
}
