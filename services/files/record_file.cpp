/*
 * Turns record numbers into byte offsets of one open file, and converts between values and the
 * bytes of a record held in memory. A RecordFile checks its descriptor, its access mode and the
 * record number before it reads or writes a record at its offset, so no file position carries over
 * from one call to the next. The Put functions change only the string they are given; a Write has
 * to follow before the file sees it. For shared files, OpenLocked hands out the file and its lock
 * together, and RecordView lets a scan read the records without copying them.
 */
#include "services/files/record_file.h"

#include <fcntl.h>
#include <sys/mman.h>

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

// Even read access carries O_CREAT, so opening a missing file for reading leaves an empty one
// behind.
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
  // The check runs before the first byte is stored, so a field that does not fit leaves the record
  // unchanged.
  record_fields::CheckField(record, offset, Width);
  little_endian::Store<Width>(record.data() + offset, value);
}

}  // namespace

RecordFile::RecordFile(const std::string& name, int record_length, Access access, Links links) {
  // Refused before the open, so a bad length creates no file, and RecordCount can divide by
  // length_ without meeting zero.
  if (record_length < 1) Fail(kIllegalFunctionCall);
  length_ = record_length;
  access_ = access;
  path_ = ResolveDosPath(name);
  // From here on the bare number in fd_ is owned by this object, which is why the moves below must
  // set the source to -1.
  fd_ = OpenFile(path_, FlagsFor(access), links).Release();
}

RecordFile::~RecordFile() { Close(); }

RecordFile::RecordFile(RecordFile&& other) noexcept
    : fd_(other.fd_), length_(other.length_), access_(other.access_), path_(std::move(other.path_)) {
  other.fd_ = -1;
}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
  if (this != &other) {
    // The file held so far is closed first; otherwise its descriptor would be overwritten and
    // never closed.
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
  // Keeps the last record of the block within kLastRecord: from r = 2147483647 a count of 1 still
  // passes, 2 does not. The limit is compared by subtraction, so a huge count cannot overflow.
  if (count < 0 || count > kLastRecord - r + 1) Fail(kBadRecordNumber);
  std::string bytes(static_cast<size_t>(count * length_), '\0');
  // With records of 128 bytes, record 3 starts at (3 - 1) x 128 = 256.
  size_t got = ReadAt(fd_, (r - 1) * length_, bytes.data(), bytes.size());
  std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(got), bytes.end(), '\0');
  return bytes;
}

void RecordFile::Write(int64_t r, std::string_view bytes) {
  CheckCanWrite();
  CheckRecordNumber(r);
  // Bytes beyond the record length are cut off, so a write cannot spill into the next record.
  // Fewer bytes leave the rest of the stored record as it was.
  WriteAt(fd_, (r - 1) * length_, bytes.substr(0, static_cast<size_t>(length_)));
}

std::string RecordFile::Bytes() const {
  CheckCanRead();
  std::string bytes(static_cast<size_t>(SizeOf(fd_)), '\0');
  // The file may have become shorter since its size was taken, so the string is cut to what was
  // really read.
  bytes.resize(ReadAt(fd_, 0, bytes.data(), bytes.size()));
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

// The namespace has to be spelled out: inside the class the plain name means this member, not the
// function in file_lock.h.
bool RecordFile::StillNamed() const { return fd_ >= 0 && knbox::StillNamed(fd_, path_); }

// The kernel is asked to read the whole mapping ahead at once, rather than
// page by page as the scan reaches it.
RecordView::RecordView(const RecordFile& file) {
  file.CheckCanRead();
  // Only whole records are mapped: 300 bytes with records of 128 make 2 records, so 256 bytes, and
  // the last 44 are left out.
  const int64_t whole = file.RecordCount() * file.RecordLength();
  // mmap refuses a length of zero, so a file without a whole record becomes an empty view instead
  // of a failure.
  if (whole == 0) return;
  mapped_ = static_cast<size_t>(whole);
  void* at = mmap(nullptr, mapped_, PROT_READ, MAP_SHARED, file.fd_, 0);
  // Throwing here is harmless although mapped_ is already set: the destructor does not run for an
  // object whose constructor failed.
  if (at == MAP_FAILED) Fail(ErrorCodeFromErrno(errno), 0, file.path_);
  madvise(at, mapped_, MADV_WILLNEED);
  data_ = static_cast<const char*>(at);
  size_ = mapped_;
}

RecordView::~RecordView() {
  if (mapped_ > 0) munmap(const_cast<char*>(data_), mapped_);
}

// Each round waits at most kLockWaitMs, and so do the rounds together: a
// name that never stays put is the same failure as a lock never granted.
LockedFile OpenLocked(const std::string& name, int record_length, Clock& clock, ByteRange range) {
  const int64_t until = clock.MonotonicMs() + kLockWaitMs;
  for (;;) {
    RecordFile file(name, record_length, RecordFile::Access::kReadWrite, Links::kRefused);
    FileLock lock = file.Lock(range, clock);
    // The name is compared only once the lock is held, as it may have come to mean another file
    // during the wait. If it has, lock and file both go at the end of the round and the next one
    // opens the name afresh.
    if (file.StillNamed()) return {std::move(file), std::move(lock)};
    if (clock.MonotonicMs() >= until) Fail(kPermissionDenied, 0, ResolveDosPath(name), LockNotGranted());
  }
}

// fd_ becomes -1 before the close, so a second Close, or the destructor after it, finds nothing to
// do.
void RecordFile::Close() { FileDescriptor(std::exchange(fd_, -1)).Close(); }

void record_fields::OutsideRecord() { Fail(kIllegalFunctionCall); }

std::string GetText(std::string_view record, size_t offset, size_t width) {
  record_fields::CheckField(record, offset, width);
  return std::string(record.substr(offset, width));
}

void PutInt16(std::string& record, size_t offset, int16_t value) {
  // Going through the unsigned type keeps the bit pattern of a negative number: -2 is stored as
  // the bytes FE FF.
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
  // With a width of 5, "AB" gains three spaces and "ABCDEFG" has become "ABCDE". The field is then
  // exactly width bytes, so the replacement below never changes the record's length.
  field.resize(width, ' ');
  record.replace(offset, width, field);
}

std::string IntToTwoBytes(int16_t value) {
  std::string bytes(2, '\0');
  PutInt16(bytes, 0, value);
  return bytes;
}

}  // namespace knbox
