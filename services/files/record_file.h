// Fixed-length record files and the little-endian fields inside records.
// Record r (from 1) starts at (r - 1) x L. A read past the end fills the
// missing bytes with zeros; a write stores only the bytes given. Opening
// creates a missing file, empty. Fields are read and written byte by byte,
// never through pointer casts.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "services/clock.h"
#include "services/files/file_io.h"
#include "services/files/file_lock.h"
#include "services/little_endian.h"

namespace knbox {

// What tells one state of a file from another: which file it is, its
// length and when it was last changed. Any write changes it (at the
// change time's resolution, a clock tick of the kernel).
struct FileStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = 0;
  int64_t changed_ns = 0;
  int64_t modified_ns = 0;
  bool operator==(const FileStamp&) const = default;
};

class RecordFile {
 public:
  enum class Access { kReadWrite, kRead, kWrite };
  // Opens the file, creating it empty when missing. Failures are the error
  // codes of the operation (70/75 refused, 76 no directory, 61 disk full;
  // 75 for a symbolic link where links are refused, file_io.h).
  RecordFile(const std::string& name, int record_length, Access access = Access::kReadWrite,
             Links links = Links::kFollowed);
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  RecordFile(RecordFile&& other) noexcept;
  RecordFile& operator=(RecordFile&& other) noexcept;

  int RecordLength() const { return length_; }
  // The file's name as opened, for failures that name it.
  const std::string& Path() const { return path_; }
  int64_t FileLength() const;
  int64_t RecordCount() const { return FileLength() / length_; }
  // Record r, L bytes; r below 1 is error 63. Reading a file opened for
  // writing only, or writing one opened for reading, is error 54; any use
  // after Close is error 52.
  std::string Read(int64_t r) const;
  // count records from r in one read, zero filled past the end.
  std::string ReadBlock(int64_t r, int64_t count) const;
  // Stores bytes (at most L) at record r. A write that fails (61 for a full
  // disk, naming the file) leaves the file as long as it was.
  void Write(int64_t r, std::string_view bytes);
  // Stores bytes, any number of records' worth, from record r on, the same way.
  void WriteBlock(int64_t r, std::string_view bytes);
  // The whole file's bytes.
  std::string Bytes() const;
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

  // Locks on this open of the file (file_lock.h): a wait bounded by
  // kLockWaitMs, and a lock taken only if it is free now.
  FileLock Lock(ByteRange range, Clock& clock) const;
  std::optional<FileLock> TryLock(ByteRange range) const;
  // True while the file's name still stands for this open file.
  bool StillNamed() const;
  // True when some of the file was never written (a hole of a sparse file).
  bool HasHoles() const;
  FileStamp Stamp() const;
  // Cuts the file to length bytes (or lengthens it with zeros).
  void SetLength(int64_t length);

 private:
  void CheckCanRead() const;
  void CheckCanWrite() const;

  int fd_ = -1;
  int length_ = 128;
  Access access_ = Access::kReadWrite;
  std::string path_;
  friend class RecordScan;
};

// A file's whole records read in blocks, never mapped: a file cut shorter
// while it is read (a sysop restoring a backup with cp, which empties the
// file first) ends the scan early and says so, instead of ending the
// program with SIGBUS. A file with holes (a sparse one, such as a ledger
// stretched by truncate) is refused at the start (error 13 naming it): no
// record file the door writes has any, and reading gigabytes of nothing
// would hold up every call.
class RecordScan {
 public:
  // Every whole record the file has now.
  explicit RecordScan(const RecordFile& file);
  // Records first to last (none when last is below first).
  RecordScan(const RecordFile& file, int64_t first, int64_t last);

  // The next block of whole records, empty at the end; First() is the
  // number of its first record.
  std::string_view Next();
  int64_t First() const { return block_first_; }
  // The file ended before the records the scan set out to read.
  bool CutShort() const { return cut_short_; }

 private:
  const RecordFile& file_;
  int64_t next_ = 1;
  int64_t last_ = 0;
  int64_t block_first_ = 0;
  bool cut_short_ = false;
  std::string block_;
};

// A shared file of the play directory opened for reading and writing with
// a range locked, never through a symbolic link. A file deleted or
// replaced while the lock was awaited is let go and the name opened again,
// so the lock always holds the file the name stands for.
struct LockedFile {
  RecordFile file;
  FileLock lock;
};
LockedFile OpenLocked(const std::string& name, int record_length, Clock& clock, ByteRange range = {});

// Fields inside a record (little_endian.h); one that reaches outside it is
// error 5. The number readers are inline.
namespace record_fields {
[[noreturn]] void OutsideRecord();
inline void CheckField(std::string_view record, size_t offset, size_t width) {
  if (offset > record.size() || width > record.size() - offset) OutsideRecord();
}
template <size_t Width>
inline uint64_t GetLittleEndian(std::string_view record, size_t offset) {
  CheckField(record, offset, Width);
  return little_endian::Load<Width>(record.data() + offset);
}
}  // namespace record_fields

inline int16_t GetInt16(std::string_view record, size_t offset) {
  return static_cast<int16_t>(record_fields::GetLittleEndian<2>(record, offset));
}
inline int32_t GetInt32(std::string_view record, size_t offset) {
  return static_cast<int32_t>(record_fields::GetLittleEndian<4>(record, offset));
}
inline uint8_t GetByte(std::string_view record, size_t offset) {
  return static_cast<uint8_t>(record_fields::GetLittleEndian<1>(record, offset));
}
inline float GetSingle(std::string_view record, size_t offset) {
  return std::bit_cast<float>(static_cast<uint32_t>(record_fields::GetLittleEndian<4>(record, offset)));
}
std::string GetText(std::string_view record, size_t offset, size_t width);
void PutInt16(std::string& record, size_t offset, int16_t value);
void PutInt32(std::string& record, size_t offset, int32_t value);
void PutByte(std::string& record, size_t offset, uint8_t value);
void PutSingle(std::string& record, size_t offset, float value);
// Left-aligned, padded with spaces to width or cut to it.
void PutText(std::string& record, size_t offset, size_t width, std::string_view text);
// A 16-bit field on its own: the two bytes PutInt16 stores.
std::string IntToTwoBytes(int16_t value);

}  // namespace knbox
