// The caller's line in the caller's character set. It wraps the kit's line:
// as long as the caller's terminal is taken for CP437, every byte passes
// unchanged both ways; once it is known to speak UTF-8, everything is sent
// as UTF-8 and what the caller types is handed to the door as CP437. The
// door switches it when it has found out which the caller speaks. Carrier,
// DTR and waiting are the wrapped line's own.
#pragma once

#include <string>

#include "services/line/serial_line.h"
#include "services/utf8_text.h"

namespace knbox {

class Utf8Line : public SerialLine {
 public:
  explicit Utf8Line(SerialLine& line) : line_(line) {}

  // What the caller is sent from now on; a character half typed in the
  // other set is forgotten.
  void SpeakUtf8(bool on);

  void CommOpen(int port, uint16_t& status, bool fossil) override;
  bool CommOpenInherited(int fd, InheritedLine kind) override;
  void CommClose() override;
  void CommPurgeInput() override;
  int CommBytesWaiting() override;
  int CommReadByte() override;
  std::string_view CommPeekWaiting() override;
  void CommSkipWaiting(size_t count) override;
  bool CommCarrierLost() override { return line_.CommCarrierLost(); }
  void CommSetDtr(bool raised) override { line_.CommSetDtr(raised); }
  void CommSendText(std::string_view bytes) override;
  void CommFlush() override { line_.CommFlush(); }
  void CommDrain() override { line_.CommDrain(); }
  bool IsOpen() const override { return line_.IsOpen(); }
  LineOpenFailure LastOpenFailure() const override { return line_.LastOpenFailure(); }
  bool CarrierLostEventRaised() const override { return line_.CarrierLostEventRaised(); }
  int PollFd() const override { return line_.PollFd(); }
  CallerTerminal Terminal() const override { return line_.Terminal(); }

 private:
  void Forget();

  SerialLine& line_;
  bool utf8_ = false;
  Utf8Decoder decoder_;
  std::string typed_;  // CP437 decoded; from next_ on not yet read
  size_t next_ = 0;
};

}  // namespace knbox
