// Text files as the door reads and writes them. A line ends at CR LF, at a
// lone CR or at a lone LF (Linux BBS packages and editors write LF alone);
// a byte 1A (Ctrl-Z) is the end of the file; NUL bytes are dropped from
// whole lines. Files are opened by DOS-style names (dos_path.h).
//
// Writers build the whole text in memory. A file that others read is
// replaced whole: written under a temporary name in its directory, then
// renamed over the old one, so a reader never sees a torn file.
#pragma once

#include <string>
#include <string_view>

#include "services/files/file_io.h"

namespace knbox {

class TextReader {
 public:
  // Opens for reading; a missing file is error 53 (76 when its directory is
  // missing). Lines longer than kMostLine are cut, so a binary file cannot
  // make the door hold more than that per line.
  static TextReader Open(const std::string& name, Links links = Links::kFollowed);
  static TextReader FromBytes(std::string bytes);

  static constexpr size_t kMostLine = 64 * 1024;

  // True at the end of the bytes or at a Ctrl-Z.
  bool AtEnd() const;
  // A whole line: every byte up to the line end (NULs dropped); the line end
  // is consumed. At the end of the file: error 62.
  std::string ReadLine();
  // One delimited item: leading spaces skipped; "quoted" runs to the next
  // quote; otherwise to the next comma or line end, trailing spaces removed.
  // At the end of the file: error 62.
  std::string ReadItem();
  // One numeric item: it ends at a comma, a space or the line end, and is
  // read by the text-to-number rules. At the end of the file: error 62.
  double ReadNumber();
  // The number of the line (from 1) the next read starts in.
  int LineNumber() const { return lf_ends_ + other_ends_ + 1; }
  // True when every line end met so far was a lone LF (and there was one).
  bool LfLineEnds() const { return lf_ends_ > 0 && other_ends_ == 0; }

 private:
  TextReader(std::string bytes, std::string path);
  void ConsumeLineEnd();
  void SkipSpaces();
  // The bytes up to the first of stops (NULs dropped, at most kMostLine kept).
  std::string TakeUntil(std::string_view stops);
  // After an item: spaces, then a comma or a line end.
  void FinishItem();

  std::string bytes_;
  std::string path_;  // the file read, named in its failures; empty for bytes
  size_t pos_ = 0;
  size_t end_ = 0;  // first Ctrl-Z or the size
  int lf_ends_ = 0;
  int other_ends_ = 0;
};

class TextWriter {
 public:
  explicit TextWriter(std::string line_end = "\r\n") : line_end_(std::move(line_end)) {}
  // A line of its items, then the line end.
  void Line(std::string_view text);
  void Raw(std::string_view bytes) { text_.append(bytes); }
  const std::string& Text() const { return text_; }

  // Replaces the file whole (temporary file and rename); where no file can
  // be made beside it, rewrites it in place. Failures are the error codes
  // of the file operation (61 disk full, 70/75 refused, 76 no directory).
  // Where links are refused, a link at name is neither written through nor
  // replaced (file_io.h).
  void ReplaceFile(const std::string& name, Links links = Links::kFollowed) const;
  // Appends at the first Ctrl-Z among the file's last 128 bytes, else at its
  // end, in one write; creates the file when missing. Appends of many
  // processes never interleave, and one that fails (a full disk) leaves the
  // file as it was.
  void AppendTo(const std::string& name, Links links = Links::kFollowed) const;

 private:
  std::string line_end_;
  std::string text_;
};

// The whole file's bytes, as read (for files sent byte for byte).
std::string ReadFileBytes(const std::string& name);

}  // namespace knbox
