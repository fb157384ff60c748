#include "services/line/utf8_line.h"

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

  // More is decoded only once the text decoded so far has been read, and
  // only what was waiting then, so a caller who never stops typing cannot
  // keep this call from returning.
  int CommBytesWaiting() override {
    if (next_ == typed_.size()) {
      typed_.clear();
      next_ = 0;
      const int waiting = line_->CommBytesWaiting();
      for (int k = 0; k < waiting; ++k) decoder_.Take(static_cast<uint8_t>(line_->CommReadByte()), typed_);
    }
    const size_t left = typed_.size() - next_;
    return left > INT_MAX ? INT_MAX : static_cast<int>(left);
  }

  int CommReadByte() override {
    if (next_ == typed_.size() && CommBytesWaiting() == 0) return 0;
    return static_cast<unsigned char>(typed_[next_++]);
  }

  bool CommCarrierLost() override { return line_->CommCarrierLost(); }
  void CommSetDtr(bool raised) override { line_->CommSetDtr(raised); }
  void CommSendText(std::string_view bytes) override { line_->CommSendText(Cp437ToUtf8(bytes)); }
  void CommFlush() override { line_->CommFlush(); }
  void CommDrain() override { line_->CommDrain(); }
  bool IsOpen() const override { return line_->IsOpen(); }
  LineOpenFailure LastOpenFailure() const override { return line_->LastOpenFailure(); }
  bool CarrierLostEventRaised() const override { return line_->CarrierLostEventRaised(); }
  int PollFd() const override { return line_->PollFd(); }

 private:
  void Forget() {
    typed_.clear();
    next_ = 0;
    decoder_.Reset();
  }

  std::unique_ptr<SerialLine> line_;
  Utf8Decoder decoder_;
  std::string typed_;  // CP437 decoded; from next_ on not yet read
  size_t next_ = 0;
};

}  // namespace

std::unique_ptr<SerialLine> MakeUtf8Line(std::unique_ptr<SerialLine> line) {
  return std::make_unique<Utf8Line>(std::move(line));
}

}  // namespace knbox
