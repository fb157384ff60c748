/*
 * Checks fixed-length record files on disk, block-wise scans over them, and the helpers that put
 * and get typed fields in a record's bytes. File tests share a fixture whose TempDir supplies the
 * folder that their relative names resolve in. Most of them plant bytes directly, act through a
 * RecordFile and compare the bytes on disk, so reading and writing are checked independently. Scan
 * tests number each record in its own bytes, which lets a lost, repeated or misplaced record show
 * itself. The field tests need no disk and work on plain strings.
 */
#include "services/files/record_file.h"

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "services/failure.h"
#include "tests/fakes/temp_dir.h"
#include "tests/support/failure_code.h"
#include "tests/support/file_size_limit.h"

namespace knbox {
namespace {

using testing::FailureCode;
using testing::TempDir;
using testing::WriteWithSizeLimit;
using Access = RecordFile::Access;

// Records are numbered from 1, so record r starts at byte (r - 1) * 8: record 3 covers bytes 16 to
// 23.
constexpr int kLength = 8;

// The count constructor is needed because a literal of NULs would end at its first one.
std::string Zeros(size_t n) { return std::string(n, '\0'); }

class RecordFileTest : public ::testing::Test {
 protected:
  // No test names this member; it has to live as long as the test does. GoogleTest builds a new
  // fixture for each test.
  TempDir dir_;
};

// A record the disk takes only in part is taken back off again: the file
// keeps whole records only, and the failure is the write's.
TEST_F(RecordFileTest, AWriteCutShortLeavesTheFileAsItWas) {
  const std::string three(3 * kLength, 'A');
  TempDir::Write("USER.DAT", three);
  // The limit is 27 bytes. Record 4 would cover bytes 24 to 31, so three of its bytes fit and have
  // to be removed again to get back to 24.
  const int code = WriteWithSizeLimit(3 * kLength + 3, [] {
    RecordFile file("USER.DAT", kLength);
    file.Write(4, "BBBBBBBB");
  });
  EXPECT_EQ(code, kDeviceIoError);
  EXPECT_EQ(TempDir::Read("USER.DAT"), three);
}

TEST_F(RecordFileTest, OpeningCreatesAMissingFileEmpty) {
  // Even read access creates the file, and the length can be asked for in write-only mode too.
  const Access accesses[] = {Access::kReadWrite, Access::kRead, Access::kWrite};
  for (Access access : accesses) {
    // Without this, the second and third modes would find the file the first one made. Removing a
    // missing file is no error.
    std::filesystem::remove("USER.DAT");
    RecordFile file("USER.DAT", kLength, access);
    EXPECT_TRUE(TempDir::Exists("USER.DAT")) << "case access " << static_cast<int>(access);
    EXPECT_EQ(file.FileLength(), 0) << "case access " << static_cast<int>(access);
  }
}

TEST_F(RecordFileTest, OpenFindsTheFileIgnoringCaseAndKeepsItsBytes) {
  TempDir::Write("JACKPOT.DAT", "12345678");
  RecordFile file("jackpot.dat", kLength);
  EXPECT_EQ(file.Read(1), "12345678");
  // A lower-case name here would mean that opening had made a second file instead of finding the
  // first.
  EXPECT_FALSE(TempDir::Exists("jackpot.dat"));
}

TEST_F(RecordFileTest, OpenFailures) {
  std::filesystem::create_directory("FOLDER");
  // Creating a missing file does not extend to its folder. The three failures stay distinct:
  // missing folder, a folder where a file is wanted, and a record length of zero.
  EXPECT_EQ(FailureCode([] { RecordFile("NOFOLDER\\USER.DAT", kLength); }), kPathNotFound);
  EXPECT_EQ(FailureCode([] { RecordFile("FOLDER", kLength); }), kPathFileAccessError);
  EXPECT_EQ(FailureCode([] { RecordFile("USER.DAT", 0); }), kIllegalFunctionCall);
}

TEST_F(RecordFileTest, ReadOnlyFileOpensForReading) {
  TempDir::Write("USERS.SYS", "ABCDEFGH");
  // With no write permission, an open that asked for more than reading would fail for an ordinary
  // user. Root passes such permission checks, so the test shows less when run as root.
  chmod("USERS.SYS", 0444);
  RecordFile file("USERS.SYS", kLength, Access::kRead);
  EXPECT_EQ(file.Read(1), "ABCDEFGH");
  // The refusal comes from the access mode chosen at opening, hence a bad mode and not a device or
  // path error.
  EXPECT_EQ(FailureCode([&] { file.Write(1, "x"); }), kBadFileMode);
}

TEST_F(RecordFileTest, WriteOnlyFileCannotBeRead) {
  RecordFile file("OUT.DAT", kLength, Access::kWrite);
  file.Write(1, "ABCDEFGH");
  EXPECT_EQ(FailureCode([&] { file.Read(1); }), kBadFileMode);
  // The file is still open here, so the write must already have reached it rather than wait for
  // Close.
  EXPECT_EQ(TempDir::Read("OUT.DAT"), "ABCDEFGH");
}

TEST_F(RecordFileTest, ReadsPastTheEndAreZeroFilled) {
  // Twelve bytes make one whole record and half of a second.
  TempDir::Write("HOF.DAT", "AAAAAAAABBBB");
  RecordFile file("HOF.DAT", kLength);
  struct Case {
    int64_t r;
    std::string bytes;
  };
  const Case cases[] = {
      {1, "AAAAAAAA"},
      {2, "BBBB" + Zeros(4)},
      {3, Zeros(8)},
      {1000000, Zeros(8)},
  };
  for (const Case& c : cases) EXPECT_EQ(file.Read(c.r), c.bytes) << "case record " << c.r;
  // Reading far past the end must not grow the file. RecordCount leaves out the partial record: 12
  // / 8 gives 1.
  EXPECT_EQ(file.FileLength(), 12);
  EXPECT_EQ(file.RecordCount(), 1);
  // Three records are 24 bytes: the 12 the file has, then 12 zeros. A count of zero is valid and
  // gives an empty string.
  EXPECT_EQ(file.ReadBlock(1, 3), "AAAAAAAABBBB" + Zeros(12));
  EXPECT_EQ(file.ReadBlock(2, 0), "");
}

TEST_F(RecordFileTest, BadRecordNumbers) {
  RecordFile file("USER.DAT", kLength);
  // Numbers below 1 are refused, and so is 2^40, although a number merely past the end, such as
  // 1000000 in the test above, reads as zeros.
  const int64_t numbers[] = {0, -1, int64_t{1} << 40};
  for (int64_t r : numbers) {
    EXPECT_EQ(FailureCode([&] { file.Read(r); }), kBadRecordNumber) << "case record " << r;
    EXPECT_EQ(FailureCode([&] { file.Write(r, "x"); }), kBadRecordNumber) << "case record " << r;
    EXPECT_EQ(FailureCode([&] { file.ReadBlock(r, 2); }), kBadRecordNumber) << "case record " << r;
  }
  EXPECT_EQ(FailureCode([&] { file.ReadBlock(1, -1); }), kBadRecordNumber);
  // None of the refused writes may have extended the file.
  EXPECT_EQ(file.FileLength(), 0);
}

TEST_F(RecordFileTest, WritesStoreOnlyTheirOwnBytes) {
  TempDir::Write("USER.DAT", "AAAAAAAABBBBBBBBCCCCCCCC");
  {
    RecordFile file("USER.DAT", kLength);
    // Two bytes go to offset 8 and the remaining six Bs stay: a short write is not padded.
    file.Write(2, "xy");
    // Ten bytes are cut to the record's eight, so "89" must not spill into record 4.
    file.Write(3, "0123456789");
    // Record 5 starts at byte 32 while the file ends at 24; the skipped record 4 reads back as
    // zeros.
    file.Write(5, "EEEEEEEE");
  }
  EXPECT_EQ(TempDir::Read("USER.DAT"), "AAAAAAAAxyBBBBBB01234567" + Zeros(8) + "EEEEEEEE");
}

TEST_F(RecordFileTest, BlocksCoverEveryRecordOnce) {
  constexpr int64_t kRecords = 10000;
  // Not a divisor of 10000, so the last block is short: blocks start at 1, 4097 and 8193, and the
  // last one has 1808 real records.
  constexpr int64_t kBlock = 4096;
  RecordFile file("BIG.DAT", kLength);
  for (int64_t r = 1; r <= kRecords; ++r) {
    std::string record = Zeros(kLength);
    PutInt32(record, 2, static_cast<int32_t>(r));
    file.Write(r, record);
  }
  int64_t expected = 1;
  for (int64_t first = 1; first <= file.RecordCount(); first += kBlock) {
    std::string block = file.ReadBlock(first, kBlock);
    // The second condition stops at the last real record, because ReadBlock fills the rest of the
    // final block with zeros.
    for (int64_t i = 0; i < kBlock && first + i <= kRecords; ++i, ++expected) {
      ASSERT_EQ(GetInt32(std::string_view(block).substr(static_cast<size_t>(i * kLength), kLength), 2), expected);
    }
  }
  // The counter moves once per record checked, so ending at 10001 proves that the blocks left no
  // gap.
  EXPECT_EQ(expected, kRecords + 1);
}

// Records numbered from 1, each holding its number, and a partial record.
std::string NumberedRecords(int64_t count) {
  std::string bytes;
  for (int64_t r = 1; r <= count; ++r) {
    std::string record = Zeros(kLength);
    PutInt32(record, 2, static_cast<int32_t>(r));
    bytes += record;
  }
  // Four bytes are half a record. Scans must neither hand them over nor take them for a file cut
  // short.
  return bytes + "PART";
}

// The records a scan hands over, by their numbers, checked against where
// the scan says each block starts.
std::vector<int64_t> Scanned(RecordScan& scan, std::function<void()> after_first_block = {}) {
  std::vector<int64_t> numbers;
  // An empty block is the end of the scan. Each view is used up before Next is called again.
  for (std::string_view block = scan.Next(); !block.empty(); block = scan.Next()) {
    for (size_t at = 0; at < block.size(); at += kLength) {
      // First() is the number of the block's first record, so the record at byte 16 of a block
      // must hold First() + 2.
      EXPECT_EQ(GetInt32(block.substr(at, kLength), 2), scan.First() + static_cast<int64_t>(at / kLength));
      numbers.push_back(GetInt32(block.substr(at, kLength), 2));
    }
    // The exchange leaves an empty function behind before the call, so the callback runs after the
    // first block and not after later ones.
    if (after_first_block) std::exchange(after_first_block, {})();
  }
  return numbers;
}

TEST_F(RecordFileTest, ScansHandEveryWholeRecordOverOnce) {
  constexpr int64_t kRecords = 300'000;  // a few blocks
  TempDir::Write("BIG.DAT", NumberedRecords(kRecords));
  RecordFile file("BIG.DAT", kLength);
  // The range 5 to 4 is empty, and its wanted count is 4 - 5 + 1 = 0. The last range asks for nine
  // records too many: it yields one record and reports being cut short.
  const struct {
    int64_t first, last, want_first, want_last;
  } ranges[] = {{1, kRecords, 1, kRecords}, {7, kRecords, 7, kRecords}, {250'000, 260'000, 250'000, 260'000},
                {5, 4, 5, 4}, {kRecords, kRecords + 9, kRecords, kRecords}};
  for (const auto& range : ranges) {
    RecordScan scan(file, range.first, range.last);
    const std::vector<int64_t> numbers = Scanned(scan);
    ASSERT_EQ(static_cast<int64_t>(numbers.size()), range.want_last - range.want_first + 1) << range.first;
    // Calling front() on an empty vector is undefined, and the empty range gets here.
    if (!numbers.empty()) {
      EXPECT_EQ(numbers.front(), range.want_first) << range.first;
    }
    EXPECT_EQ(scan.CutShort(), range.last > kRecords) << range.first;
  }
}

// A sysop restores a backup with cp while a node scans: the file is cut
// shorter under the scan, which says so and ends, rather than the program
// (a mapped file cut shorter raises SIGBUS).
TEST_F(RecordFileTest, AScanOfAFileCutShorterUnderItEndsAndSaysSo) {
  constexpr int64_t kRecords = 300'000;
  TempDir::Write("BIG.DAT", NumberedRecords(kRecords));
  RecordFile file("BIG.DAT", kLength);
  RecordScan scan(file);
  // Ten bytes leave one whole record. The cut comes between two calls of Next, while the scan
  // still expects 300000 records.
  const std::vector<int64_t> numbers = Scanned(scan, [] { std::filesystem::resize_file("BIG.DAT", 10); });
  EXPECT_TRUE(scan.CutShort());
  EXPECT_LT(static_cast<int64_t>(numbers.size()), kRecords);
  // Once ended, the scan stays ended when asked again.
  EXPECT_TRUE(scan.Next().empty());
}

TEST_F(RecordFileTest, AScanRefusesASparseFile) {
  TempDir::Write("USER.DAT", "AAAAAAAA");
  // Growing a file this way stores no data, so on a file system with sparse files nearly all of
  // the 1 GiB is a hole.
  std::filesystem::resize_file("USER.DAT", int64_t{1} << 30);
  RecordFile file("USER.DAT", kLength);
  EXPECT_TRUE(file.HasHoles());
  // Constructing the scan is what fails; no block is ever asked for.
  EXPECT_EQ(FailureCode([&] { RecordScan scan(file); }), kTypeMismatch);
  TempDir::Write("DENSE.DAT", NumberedRecords(1000));
  EXPECT_FALSE(RecordFile("DENSE.DAT", kLength).HasHoles());
}

TEST_F(RecordFileTest, ClosedAndMovedFiles) {
  RecordFile first("A.DAT", kLength);
  first.Write(1, "AAAAAAAA");
  RecordFile second(std::move(first));
  EXPECT_FALSE(first.IsOpen());
  EXPECT_EQ(second.Read(1), "AAAAAAAA");
  // The differing record length shows that move assignment carries over the length as well as the
  // open file.
  RecordFile third("B.DAT", 4);
  third = std::move(second);
  EXPECT_EQ(third.RecordLength(), kLength);
  EXPECT_EQ(third.Read(1), "AAAAAAAA");
  third.Close();
  // A second Close does nothing; using the file afterwards is what fails.
  third.Close();
  EXPECT_EQ(FailureCode([&] { third.Read(1); }), kBadFileNumber);
  EXPECT_EQ(FailureCode([&] { third.Write(1, "x"); }), kBadFileNumber);
  EXPECT_EQ(FailureCode([&] { third.FileLength(); }), kBadFileNumber);
}

// Each field is written into a record of canary bytes: only its own bytes
// may change, and reading it back gives the value.
TEST(RecordFieldsTest, LittleEndianFieldsLeaveTheirNeighboursAlone) {
  // An odd offset leaves canaries on both sides and keeps the multi-byte fields unaligned.
  constexpr size_t kOffset = 3;
  struct Case {
    const char* name;
    std::function<void(std::string&)> put;
    // The exact bytes expected in the record. Values containing NULs are built with an explicit
    // length, since a plain literal would stop at the first NUL.
    std::string bytes;
    std::function<bool(const std::string&)> reads_back;
  };
  // The low byte comes first: 258 is 0x0102 and is stored as 02 01. Short text is padded with
  // spaces, which reading keeps, and long text is cut to the field.
  const Case cases[] = {
      {"int16 -2", [](std::string& r) { PutInt16(r, kOffset, -2); }, "\xFE\xFF",
       [](const std::string& r) { return GetInt16(r, kOffset) == -2; }},
      {"int16 258", [](std::string& r) { PutInt16(r, kOffset, 258); }, std::string("\x02\x01", 2),
       [](const std::string& r) { return GetInt16(r, kOffset) == 258; }},
      {"int32", [](std::string& r) { PutInt32(r, kOffset, 0x12345678); }, "\x78\x56\x34\x12",
       [](const std::string& r) { return GetInt32(r, kOffset) == 0x12345678; }},
      {"int32 min", [](std::string& r) { PutInt32(r, kOffset, INT32_MIN); }, std::string("\0\0\0\x80", 4),
       [](const std::string& r) { return GetInt32(r, kOffset) == INT32_MIN; }},
      {"byte", [](std::string& r) { PutByte(r, kOffset, 0xC8); }, "\xC8",
       [](const std::string& r) { return GetByte(r, kOffset) == 0xC8; }},
      {"single", [](std::string& r) { PutSingle(r, kOffset, 1.0f); }, std::string("\0\0\x80\x3F", 4),
       [](const std::string& r) { return GetSingle(r, kOffset) == 1.0f; }},
      {"single -2.5", [](std::string& r) { PutSingle(r, kOffset, -2.5f); }, std::string("\0\0\x20\xC0", 4),
       [](const std::string& r) { return GetSingle(r, kOffset) == -2.5f; }},
      {"text padded", [](std::string& r) { PutText(r, kOffset, 6, "AB"); }, "AB    ",
       [](const std::string& r) { return GetText(r, kOffset, 6) == "AB    "; }},
      {"text cut", [](std::string& r) { PutText(r, kOffset, 3, "ABCDEF"); }, "ABC",
       [](const std::string& r) { return GetText(r, kOffset, 3) == "ABC"; }},
  };
  for (const Case& c : cases) {
    const std::string canaries(16, '\xAA');
    std::string record = canaries;
    c.put(record);
    std::string expected = canaries;
    // Replacing just the field's bytes in the canaries makes the comparison catch a stray write on
    // either side.
    expected.replace(kOffset, c.bytes.size(), c.bytes);
    EXPECT_EQ(record, expected) << "case " << c.name;
    EXPECT_TRUE(c.reads_back(record)) << "case " << c.name;
  }
}

TEST(RecordFieldsTest, FieldsOutsideTheRecordFail) {
  std::string record(4, '\0');
  struct Case {
    const char* name;
    std::function<void()> operation;
  };
  // Each field ends at least one byte outside: an int32 at 1 needs bytes 1 to 4, and the last is
  // 3. In the final case offset plus length wraps round to 1, so a bounds check on that sum alone
  // would pass.
  const Case cases[] = {
      {"put int32 at 1", [&] { PutInt32(record, 1, 1); }},
      {"get int16 at 3", [&] { GetInt16(record, 3); }},
      {"get byte at 4", [&] { GetByte(record, 4); }},
      {"get int32 at 1", [&] { GetInt32(record, 1); }},
      {"put text past the end", [&] { PutText(record, 2, 3, "x"); }},
      {"get text far away", [&] { GetText(record, SIZE_MAX, 2); }},
  };
  for (const Case& c : cases) EXPECT_EQ(FailureCode(c.operation), kIllegalFunctionCall) << "case " << c.name;
  // A refused put writes nothing, not even the part that would have fitted.
  EXPECT_EQ(record, std::string(4, '\0'));
}

TEST(RecordFieldsTest, TwoByteStrings) {
  struct Case {
    int16_t value;
    std::string bytes;
  };
  const Case cases[] = {
      {0, std::string("\x00\x00", 2)},
      {1, std::string("\x01\x00", 2)},
      {-1, "\xFF\xFF"},
      {258, std::string("\x02\x01", 2)},
      {32767, "\xFF\x7F"},
      {-32768, std::string("\x00\x80", 2)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IntToTwoBytes(c.value), c.bytes) << "case " << c.value;
    EXPECT_EQ(GetInt16(c.bytes, 0), c.value) << "case " << c.value;
    // Bytes after the first two are ignored, while a string of one byte is refused.
    EXPECT_EQ(GetInt16(c.bytes + "junk", 0), c.value) << "case " << c.value;
  }
  EXPECT_EQ(FailureCode([] { GetInt16("x", 0); }), kIllegalFunctionCall);
}

}  // namespace
}  // namespace knbox
