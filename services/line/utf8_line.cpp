/*
 * Stands between a CP437 door and a caller who may speak UTF-8. With utf8_ set, CommBytesWaiting
 * decodes input into typed_, and reads, peeks and skips move through it by next_; otherwise they
 * go straight to the wrapped line.
 */
#include "services/line/utf8_line.h"

#include <algorithm>
#include <climits>

namespace knbox {

void Utf8Line::SpeakUtf8(bool on) {
  Forget();
  utf8_ = on;
}

void Utf8Line::CommOpen(int port, uint16_t& status, bool fossil) {
  Forget();
  line_.CommOpen(port, status, fossil);
}

bool Utf8Line::CommOpenInherited(int fd, InheritedLine kind) {
  Forget();
  return line_.CommOpenInherited(fd, kind);
}

void Utf8Line::CommClose() {
  Forget();
  line_.CommClose();
}

void Utf8Line::CommPurgeInput() {
  line_.CommPurgeInput();
  Forget();
}

// More is decoded only once the text decoded so far has been read, and
// only what was waiting then, so a caller who never stops typing cannot
// keep this call from returning.
int Utf8Line::CommBytesWaiting() {
  if (!utf8_) return line_.CommBytesWaiting();
  if (next_ == typed_.size()) {
    typed_.clear();
    next_ = 0;
    const size_t waiting = static_cast<size_t>(line_.CommBytesWaiting());
    const std::string_view raw = line_.CommPeekWaiting().substr(0, waiting);
    for (const char byte : raw) decoder_.Take(static_cast<uint8_t>(byte), typed_);
    // Counts raw bytes, not decoded ones: an unfinished character stays in decoder_, so 0 may be
    // returned although bytes came.
    line_.CommSkipWaiting(raw.size());
  }
  const size_t left = typed_.size() - next_;
  return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

int Utf8Line::CommReadByte() {
  if (!utf8_) return line_.CommReadByte();
  if (next_ == typed_.size() && CommBytesWaiting() == 0) return 0;
  return static_cast<unsigned char>(typed_[next_++]);
}

// In UTF-8 mode this shows only text already decoded, so CommBytesWaiting must run first.
std::string_view Utf8Line::CommPeekWaiting() {
  if (!utf8_) return line_.CommPeekWaiting();
  return std::string_view(typed_).substr(next_);
}

void Utf8Line::CommSkipWaiting(size_t count) {
  if (!utf8_) {
    line_.CommSkipWaiting(count);
    return;
  }
  // Clamped to keep next_ within typed_: with 3 bytes left, a count of 10 skips 3.
  next_ += std::min(count, typed_.size() - next_);
}

void Utf8Line::CommSendText(std::string_view bytes) {
  if (utf8_) {
    line_.CommSendText(Cp437ToUtf8(bytes));
  } else {
    line_.CommSendText(bytes);
  }
}

void Utf8Line::Forget() {
  typed_.clear();
  next_ = 0;
  decoder_.Reset();
}

}  // namespace knbox
