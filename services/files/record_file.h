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
  int64_t FileLength() const;
  int64_t RecordCount() const { return FileLength() / length_; }
  // Record r, L bytes; r below 1 is error 63. Reading a file opened for
  // writing only, or writing one opened for reading, is error 54; any use
  // after Close is error 52.
  std::string Read(int64_t r) const;
  // count records from r in one read, zero filled past the end.
  std::string ReadBlock(int64_t r, int64_t count) const;
  // Stores bytes (at most L) at record r.
  void Write(int64_t r, std::string_view bytes);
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

 private:
  void CheckCanRead() const;
  void CheckCanWrite() const;

  int fd_ = -1;
  int length_ = 128;
  Access access_ = Access::kReadWrite;
  std::string path_;
  friend class RecordView;
};

// A file's whole records where they lie in the page cache, mapped
// read-only, so that a scan looks at every record in place without a copy.
// The view is the file as it was when mapped, and the file must not be cut
// shorter while it lives: it serves files that are only ever written or
// added to, under the lock the scan holds.
class RecordView {
 public:
  explicit RecordView(const RecordFile& file);
  ~RecordView();
  RecordView(const RecordView&) = delete;
  RecordView& operator=(const RecordView&) = delete;

  std::string_view Bytes() const { return {data_, size_}; }

 private:
  const char* data_ = nullptr;
  size_t size_ = 0;
  size_t mapped_ = 0;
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
