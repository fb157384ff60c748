// The fixture of the tests of a text drop-file format that a BBS writes as
// lines: a file of those lines read into a fresh record, and what the
// write-back leaves of it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dropfiles/drop_files.h"
#include "tests/fakes/fake_drop_file_host.h"
#include "tests/fakes/temp_dir.h"
#include "tests/support/drop_file_fixtures.h"

namespace knbox::testing {

class TextDropFileTest : public ::testing::Test {
 protected:
  // The file of lines read by reader, with the configuration's sysop name.
  template <typename Reader>
  CallerRecord Read(const std::string& name, const std::vector<std::string>& lines, Reader reader) {
    TempDir::Write(name, FileOfLines(lines));
    CallerRecord rec = RecordFor(name);
    rec.SysopFirstName = "CONFIG";
    rec.SysopLastName = "NAME";
    reader(rec, host);
    rec.MinutesLeftNow = rec.MinutesLeft;
    return rec;
  }
  std::vector<std::string> WriteBack(CallerRecord& rec) {
    EXPECT_TRUE(WriteDropFile(rec, host));
    return LinesOfFile(TempDir::Read(rec.DropFilePath));
  }
  // lines with the numbered lines (from 1) replaced.
  static std::vector<std::string> Changed(std::vector<std::string> lines,
                                          std::vector<std::pair<size_t, std::string>> changes) {
    for (auto& [line, text] : changes) lines[line - 1] = text;
    return lines;
  }

  TempDir dir;
  FakeHost host;
};

}  // namespace knbox::testing
