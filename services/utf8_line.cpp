/*
 * Wraps a serial line so that its user reads and writes CP437 while the other end speaks UTF-8.
 * Incoming bytes go through the decoder into a queue, from which CommReadByte hands them out one
 * at a time; outgoing text is converted whole and passed on. Opening, closing and purging empty
 * the queue and the decoder; the remaining calls go straight to the wrapped line, which this
 * object owns.
 */
#include "services/utf8_line.h"

#include <climits>
#include <string>
#include <utility>

#include "services/utf8_text.h"

namespace knbox {
namespace {

class Utf8Line : public SerialLine {
 public:
  explicit Utf8Line(std::unique_ptr<SerialLine> line) : line_(std::move(line)) {}

  void CommOpen(int port, uint16_t& status, bool fossil) override {
    Forget();
    line_->CommOpen(port, status, fossil);
  }
  bool CommOpenInherited(int fd, InheritedLine kind) override {
    Forget();
    return line_->CommOpenInherited(fd, kind);
  }
  void CommClose() override {
    Forget();
    line_->CommClose();
  }
  void CommPurgeInput() override {
    line_->CommPurgeInput();
    Forget();
  }

  int CommBytesWaiting() override {
    const int waiting = line_->CommBytesWaiting();
    // Only what was waiting now, so a caller who never stops typing
    // cannot keep this call from returning.
    for (int k = 0; k < waiting; ++k) decoder_.Take(static_cast<uint8_t>(line_->CommReadByte()), typed_);
    return typed_.size() > INT_MAX ? INT_MAX : static_cast<int>(typed_.size());
  }

  int CommReadByte() override {
    // A byte may be waiting below and still give nothing to read: of "é", sent as C3 A9, the C3
    // alone completes no character, so the count stays 0.
    if (typed_.empty() && CommBytesWaiting() == 0) return 0;
    const auto byte = static_cast<unsigned char>(typed_.front());
    typed_.erase(0, 1);
    return byte;
  }

  bool CommCarrierLost() override { return line_->CommCarrierLost(); }
  void CommSetDtr(bool raised) override { line_->CommSetDtr(raised); }
  void CommSendText(std::string_view bytes) override { line_->CommSendText(Cp437ToUtf8(bytes)); }
  bool IsOpen() const override { return line_->IsOpen(); }
  bool CarrierLostEventRaised() const override { return line_->CarrierLostEventRaised(); }
  int PollFd() const override { return line_->PollFd(); }

 private:
  // Both parts must go: a half-received character left in the decoder would join up with the first
  // bytes typed afterwards.
  void Forget() {
    typed_.clear();
    decoder_.Reset();
  }

  std::unique_ptr<SerialLine> line_;
  Utf8Decoder decoder_;
  std::string typed_;  // CP437 decoded but not yet read
};

}  // namespace

std::unique_ptr<SerialLine> MakeUtf8Line(std::unique_ptr<SerialLine> line) {
  return std::make_unique<Utf8Line>(std::move(line));
}

}  // namespace knbox
