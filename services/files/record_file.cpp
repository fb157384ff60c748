#include "services/files/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <limits>
#include <utility>

#include "services/failure.h"
#include "services/file_descriptor.h"
#include "services/files/dos_path.h"
#include "services/files/file_io.h"

namespace knbox {
namespace {

// Record numbers are 32-bit, as in the files' own tools; this also keeps
// every offset far inside the range of a file position.
constexpr int64_t kLastRecord = std::numeric_limits<int32_t>::max();
// A scan reads about this much at a time: few reads, and little held.
constexpr int64_t kMostScanBytes = int64_t{1} << 20;

int FlagsFor(RecordFile::Access access) {
  switch (access) {
    case RecordFile::Access::kRead:
      return O_RDONLY | O_CREAT;
    case RecordFile::Access::kWrite:
      return O_WRONLY | O_CREAT;
    case RecordFile::Access::kReadWrite:
    default:
      return O_RDWR | O_CREAT;
  }
}

void CheckRecordNumber(int64_t r) {
  if (r < 1 || r > kLastRecord) Fail(kBadRecordNumber);
}

template <size_t Width>
void PutLittleEndian(std::string& record, size_t offset, uint64_t value) {
  record_fields::CheckField(record, offset, Width);
  little_endian::Store<Width>(record.data() + offset, value);
}

}  // namespace

RecordFile::RecordFile(const std::string& name, int record_length, Access access, Links links) {
  if (record_length < 1) Fail(kIllegalFunctionCall);
  length_ = record_length;
  access_ = access;
  path_ = ResolveDosPath(name);
  fd_ = OpenFile(path_, FlagsFor(access), links).Release();
}

RecordFile::~RecordFile() { Close(); }

RecordFile::RecordFile(RecordFile&& other) noexcept
    : fd_(other.fd_), length_(other.length_), access_(other.access_), path_(std::move(other.path_)) {
  other.fd_ = -1;
}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    length_ = other.length_;
    access_ = other.access_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
  }
  return *this;
}

int64_t RecordFile::FileLength() const {
  if (fd_ < 0) Fail(kBadFileNumber);
  return SizeOf(fd_);
}

void RecordFile::CheckCanRead() const {
  if (fd_ < 0) Fail(kBadFileNumber);
  if (access_ == Access::kWrite) Fail(kBadFileMode);
}

void RecordFile::CheckCanWrite() const {
  if (fd_ < 0) Fail(kBadFileNumber);
  if (access_ == Access::kRead) Fail(kBadFileMode);
}

std::string RecordFile::Read(int64_t r) const { return ReadBlock(r, 1); }

std::string RecordFile::ReadBlock(int64_t r, int64_t count) const {
  CheckCanRead();
  CheckRecordNumber(r);
  if (count < 0 || count > kLastRecord - r + 1) Fail(kBadRecordNumber);
  std::string bytes(static_cast<size_t>(count * length_), '\0');
  size_t got = ReadAt(fd_, (r - 1) * length_, bytes.data(), bytes.size(), path_);
  std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(got), bytes.end(), '\0');
  return bytes;
}

// A write the disk cuts short is taken back, so the file never ends in part
// of a record; the caller's lock on the file still covers the cut.
void RecordFile::Write(int64_t r, std::string_view bytes) {
  WriteBlock(r, bytes.substr(0, static_cast<size_t>(length_)));
}

void RecordFile::WriteBlock(int64_t r, std::string_view bytes) {
  CheckCanWrite();
  CheckRecordNumber(r);
  const int64_t before = SizeOf(fd_);
  try {
    WriteAt(fd_, (r - 1) * length_, bytes, path_);
  } catch (const RuntimeFailure&) {
    CutBackTo(fd_, before);
    throw;
  }
}

std::string RecordFile::Bytes() const {
  CheckCanRead();
  std::string bytes(static_cast<size_t>(SizeOf(fd_)), '\0');
  bytes.resize(ReadAt(fd_, 0, bytes.data(), bytes.size(), path_));
  return bytes;
}

FileLock RecordFile::Lock(ByteRange range, Clock& clock) const {
  if (fd_ < 0) Fail(kBadFileNumber);
  return FileLock::Wait(fd_, path_, range, clock);
}

std::optional<FileLock> RecordFile::TryLock(ByteRange range) const {
  if (fd_ < 0) Fail(kBadFileNumber);
  return FileLock::Try(fd_, path_, range);
}

bool RecordFile::StillNamed() const { return fd_ >= 0 && knbox::StillNamed(fd_, path_); }

bool RecordFile::HasHoles() const {
  if (fd_ < 0) Fail(kBadFileNumber);
  const int64_t size = SizeOf(fd_);
  const off_t hole = lseek(fd_, 0, SEEK_HOLE);
  return hole >= 0 && hole < size;
}

FileStamp RecordFile::Stamp() const {
  if (fd_ < 0) Fail(kBadFileNumber);
  struct stat info {};
  if (fstat(fd_, &info) != 0) Fail(ErrorCodeFromErrno(errno), 0, path_);
  constexpr int64_t kNs = 1'000'000'000;
  return {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino), info.st_size,
          info.st_ctim.tv_sec * kNs + info.st_ctim.tv_nsec, info.st_mtim.tv_sec * kNs + info.st_mtim.tv_nsec};
}

void RecordFile::SetLength(int64_t length) {
  CheckCanWrite();
  if (ftruncate(fd_, static_cast<off_t>(length)) != 0) Fail(ErrorCodeFromErrno(errno), 0, path_);
}

RecordScan::RecordScan(const RecordFile& file) : RecordScan(file, 1, file.RecordCount()) {}

RecordScan::RecordScan(const RecordFile& file, int64_t first, int64_t last) : file_(file), next_(first), last_(last) {
  file.CheckCanRead();
  if (file.HasHoles())
    Fail(kTypeMismatch, 0, file.path_, "has holes in it (a sparse file), so it is not one the door wrote");
}

std::string_view RecordScan::Next() {
  if (cut_short_ || next_ > last_) return {};
  const int64_t count = std::min(last_ - next_ + 1, std::max<int64_t>(1, kMostScanBytes / file_.length_));
  block_.resize(static_cast<size_t>(count * file_.length_));
  const size_t got = ReadAt(file_.fd_, (next_ - 1) * file_.length_, block_.data(), block_.size(), file_.path_);
  const int64_t whole = static_cast<int64_t>(got) / file_.length_;
  cut_short_ = whole < count;
  block_first_ = next_;
  next_ += whole;
  return std::string_view(block_).substr(0, static_cast<size_t>(whole * file_.length_));
}

// Each round waits at most kLockWaitMs, and so do the rounds together: a
// name that never stays put is the same failure as a lock never granted.
LockedFile OpenLocked(const std::string& name, int record_length, Clock& clock, ByteRange range) {
  const int64_t until = clock.MonotonicMs() + kLockWaitMs;
  for (;;) {
    RecordFile file(name, record_length, RecordFile::Access::kReadWrite, Links::kRefused);
    FileLock lock = file.Lock(range, clock);
    if (file.StillNamed()) return {std::move(file), std::move(lock)};
    if (clock.MonotonicMs() >= until) Fail(kPermissionDenied, 0, ResolveDosPath(name), LockNotGranted());
  }
}

void RecordFile::Close() { FileDescriptor(std::exchange(fd_, -1)).Close(); }

void record_fields::OutsideRecord() { Fail(kIllegalFunctionCall); }

std::string GetText(std::string_view record, size_t offset, size_t width) {
  record_fields::CheckField(record, offset, width);
  return std::string(record.substr(offset, width));
}

void PutInt16(std::string& record, size_t offset, int16_t value) {
  PutLittleEndian<2>(record, offset, static_cast<uint16_t>(value));
}
void PutInt32(std::string& record, size_t offset, int32_t value) {
  PutLittleEndian<4>(record, offset, static_cast<uint32_t>(value));
}
void PutByte(std::string& record, size_t offset, uint8_t value) { PutLittleEndian<1>(record, offset, value); }
void PutSingle(std::string& record, size_t offset, float value) {
  PutLittleEndian<4>(record, offset, std::bit_cast<uint32_t>(value));
}

void PutText(std::string& record, size_t offset, size_t width, std::string_view text) {
  record_fields::CheckField(record, offset, width);
  std::string field(text.substr(0, width));
  field.resize(width, ' ');
  record.replace(offset, width, field);
}

std::string IntToTwoBytes(int16_t value) {
  std::string bytes(2, '\0');
  PutInt16(bytes, 0, value);
  return bytes;
}

}  // namespace knbox
