// A fuzz target without libFuzzer: runs each input named on the command line
// once, confined as under libFuzzer, and tells which files each run left in
// the fuzz root. Built by any compiler, for replaying a found input and for
// the check that the targets stay inside their root.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_root.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
  LLVMFuzzerInitialize(&argc, &argv);
  for (int i = 1; i < argc; ++i) {
    const std::string path = argv[i];
    if (path.starts_with("-")) continue;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "cannot read %s\n", path.c_str());
      return 1;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    std::printf("%s left:", path.c_str());
    for (const std::string& left : knbox::fuzz::FilesInFuzzRoot()) std::printf(" %s", left.c_str());
    std::printf("\n");
  }
  return 0;
}
