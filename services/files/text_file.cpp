#include "services/files/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "services/clock.h"
#include "services/failure.h"
#include "services/files/dos_path.h"
#include "services/files/file_io.h"
#include "services/files/file_lock.h"
#include "services/number_text.h"
#include "services/text_helpers.h"

namespace knbox {
namespace {

constexpr char kEndOfText = '\x1A';
// Where a text file's end-of-text mark may stand when appending.
constexpr int64_t kMarkWindow = 128;

// A file created beside the target, removed again unless it was renamed
// over the target.
class TemporaryFile {
 public:
  // A temporary that cannot be made leaves Made() false and its errno in Error().
  explicit TemporaryFile(const std::string& target) : target_(target) {
    size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    path_ = folder + "." + base + ".tmpXXXXXX";
    int fd = mkostemp(path_.data(), O_CLOEXEC);
    if (fd < 0) {
      error_ = errno;
      path_.clear();
      return;
    }
    fd_ = FileDescriptor(fd);
  }
  ~TemporaryFile() {
    if (!path_.empty()) unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  bool Made() const { return fd_.Get() >= 0; }
  int Error() const { return error_; }
  int Fd() const { return fd_.Get(); }
  const std::string& Path() const { return path_; }
  void Close() {
    if (!fd_.Close()) Fail(ErrorCodeFromErrno(errno), 0, target_);
  }
  void Renamed() { path_.clear(); }

 private:
  std::string target_;
  std::string path_;
  FileDescriptor fd_;
  int error_ = 0;
};

// Where no file can be made beside the target (a read-only folder holding
// a writable file), the target itself is written over and cut to the new
// length; the text is whole in memory before its first byte is written.
// False when the target cannot be opened for writing either.
bool RewriteInPlace(const std::string& path, std::string_view text, Links links) {
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | (links == Links::kRefused ? O_NOFOLLOW : 0));
  if (fd < 0) return false;
  FileDescriptor file(fd);
  WriteAt(file.Get(), 0, text);
  if (ftruncate(file.Get(), static_cast<off_t>(text.size())) != 0 || fsync(file.Get()) != 0) {
    Fail(ErrorCodeFromErrno(errno), 0, path);
  }
  return true;
}

// The target's own permissions when it exists, else those of a new file.
mode_t ModeFor(const std::string& target) {
  struct stat info {};
  if (stat(target.c_str(), &info) == 0) return info.st_mode & 07777;
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

TextReader::TextReader(std::string bytes, std::string path) : bytes_(std::move(bytes)), path_(std::move(path)) {
  end_ = std::min(bytes_.find(kEndOfText), bytes_.size());
}

TextReader TextReader::Open(const std::string& name, Links links) {
  std::string path = ResolveDosPath(name);
  FileDescriptor file = OpenFile(path, O_RDONLY, links);
  return TextReader(ReadAll(file.Get()), std::move(path));
}

TextReader TextReader::FromBytes(std::string bytes) { return TextReader(std::move(bytes), {}); }

bool TextReader::AtEnd() const { return pos_ >= end_; }

std::string TextReader::TakeUntil(std::string_view stops) {
  std::string_view rest(bytes_.data() + pos_, end_ - pos_);
  size_t length = std::min(rest.find_first_of(stops), rest.size());
  std::string taken;
  for (char c : rest.substr(0, length)) {
    if (c != '\0' && taken.size() < kMostLine) taken += c;
  }
  pos_ += length;
  return taken;
}

void TextReader::ConsumeLineEnd() {
  if (AtEnd()) return;
  if (bytes_[pos_] == '\n') {
    ++pos_;
    ++lf_ends_;
  } else if (bytes_[pos_] == '\r') {
    ++pos_;
    if (!AtEnd() && bytes_[pos_] == '\n') ++pos_;
    ++other_ends_;
  }
}

void TextReader::SkipSpaces() {
  while (!AtEnd() && bytes_[pos_] == ' ') ++pos_;
}

void TextReader::FinishItem() {
  SkipSpaces();
  if (!AtEnd() && bytes_[pos_] == ',') {
    ++pos_;
  } else {
    ConsumeLineEnd();
  }
}

std::string TextReader::ReadLine() {
  if (AtEnd()) Fail(kInputPastEnd, 0, path_);
  std::string line = TakeUntil("\r\n");
  ConsumeLineEnd();
  return line;
}

// An unclosed quote ends at the line end, so one stray quote in a field
// cannot swallow the lines after it.
std::string TextReader::ReadItem() {
  if (AtEnd()) Fail(kInputPastEnd, 0, path_);
  SkipSpaces();
  std::string item;
  if (!AtEnd() && bytes_[pos_] == '"') {
    ++pos_;
    item = TakeUntil("\"\r\n");
    if (!AtEnd() && bytes_[pos_] == '"') ++pos_;
  } else {
    item = TrimRight(TakeUntil(",\r\n"));
  }
  FinishItem();
  return item;
}

double TextReader::ReadNumber() {
  if (AtEnd()) Fail(kInputPastEnd, 0, path_);
  SkipSpaces();
  double value = TextToNumber(TakeUntil(", \r\n"));
  FinishItem();
  return value;
}

void TextWriter::Line(std::string_view text) {
  text_.append(text);
  text_.append(line_end_);
}

void TextWriter::ReplaceFile(const std::string& name, Links links) const {
  std::string path = ResolveDosPath(name);
  if (links == Links::kRefused && IsSymbolicLink(path)) FailAsLink(path);
  mode_t mode = ModeFor(path);
  TemporaryFile temporary(path);
  if (!temporary.Made()) {
    if (RewriteInPlace(path, text_, links)) return;
    Fail(ErrorCodeForPath(temporary.Error(), path), 0, path);
  }
  WriteAll(temporary.Fd(), text_);
  if (fchmod(temporary.Fd(), mode) != 0 || fsync(temporary.Fd()) != 0) Fail(ErrorCodeFromErrno(errno), 0, path);
  temporary.Close();
  if (rename(temporary.Path().c_str(), path.c_str()) != 0) Fail(ErrorCodeForPath(errno, path), 0, path);
  temporary.Renamed();
}

// Text after the mark was never part of the text, so the file is cut at the
// mark before the new lines go in; otherwise old bytes behind a short
// append would reappear as text. Many nodes append to the same logs: the
// text goes in one write at the end (O_APPEND), and the look for the mark
// and the cut happen under the file's lock, so a cut never takes another
// node's line with it.
void TextWriter::AppendTo(const std::string& name, Links links) const {
  const std::string path = ResolveDosPath(name);
  FileDescriptor file = OpenFile(path, O_RDWR | O_CREAT | O_APPEND, links);
  const std::unique_ptr<Clock> clock = MakeSystemClock();
  const FileLock lock = FileLock::Wait(file.Get(), path, {}, *clock);
  int64_t size = SizeOf(file.Get());
  int64_t window = std::min(size, kMarkWindow);
  std::string last(static_cast<size_t>(window), '\0');
  last.resize(ReadAt(file.Get(), size - window, last.data(), last.size()));
  size_t mark = last.find(kEndOfText);
  if (mark != std::string::npos && ftruncate(file.Get(), size - window + static_cast<int64_t>(mark)) != 0) {
    Fail(ErrorCodeFromErrno(errno), 0, path);
  }
  WriteAll(file.Get(), text_);
}

std::string ReadFileBytes(const std::string& name) {
  FileDescriptor file = OpenFile(ResolveDosPath(name), O_RDONLY);
  return ReadAll(file.Get());
}

}  // namespace knbox
