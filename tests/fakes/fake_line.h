// A scripted serial line for unit tests: bytes the caller "sends" are queued
// with Feed, everything the door sends is collected in sent (at once, as if
// unbuffered), and the carrier can be dropped. Records the kit calls made;
// flushes counts the flushes that had bytes to send, the writes a real line
// would make, and on_flush sees each of them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "services/line/serial_line.h"

namespace knbox::testing {

class FakeLine : public SerialLine {
 public:
  void Feed(std::string_view bytes) { input.insert(input.end(), bytes.begin(), bytes.end()); }
  void DropCarrier() { carrier = false; }

  void CommOpen(int port, uint16_t& status, bool fossil) override {
    calls.push_back("open " + std::to_string(port) + (fossil ? " fossil" : ""));
    if (port == 0) return;
    open = true;
    opened_port = port;
    status = fossil ? fossil_status : status;
  }
  bool CommOpenInherited(int fd, InheritedLine kind) override {
    calls.push_back("inherit " + std::to_string(fd) + (kind == InheritedLine::kTelnetSocket ? " telnet" : " serial"));
    open = inheritable;
    return inheritable;
  }
  void CommClose() override {
    calls.push_back("close");
    open = false;
  }
  void CommPurgeInput() override {
    calls.push_back("purge");
    input.clear();
  }
  int CommBytesWaiting() override {
    if (open && !carrier) {
      event = true;
      return 0;
    }
    return open ? static_cast<int>(std::min(input.size(), most_waiting)) : 0;
  }
  int CommReadByte() override {
    if (!open || input.empty()) return 0;
    unsigned char c = static_cast<unsigned char>(input.front());
    input.pop_front();
    return c;
  }
  std::string_view CommPeekWaiting() override {
    const size_t waiting = open ? std::min(input.size(), most_waiting) : 0;
    peeked.assign(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(waiting));
    return peeked;
  }
  void CommSkipWaiting(size_t count) override {
    const size_t waiting = std::min(input.size(), most_waiting);
    input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(std::min(count, waiting)));
  }
  bool CommCarrierLost() override { return open && !carrier; }
  void CommSetDtr(bool raised) override { calls.push_back(raised ? "dtr 1" : "dtr 0"); }
  void CommSendText(std::string_view bytes) override {
    if (!open) return;
    if (!carrier) {
      event = true;
      return;
    }
    sent.append(bytes);
    writes++;
    unflushed += bytes.size();
  }
  void CommFlush() override {
    if (unflushed == 0) return;
    flushes++;
    unflushed = 0;
    if (on_flush) on_flush();
  }
  void CommDrain() override {
    CommFlush();
    if (open) ++drains;
  }
  bool IsOpen() const override { return open; }
  bool CarrierLostEventRaised() const override { return event; }
  int PollFd() const override { return -1; }
  CallerTerminal Terminal() const override { return terminal; }

  std::deque<char> input;
  int drains = 0;
  std::string peeked;  // what the last CommPeekWaiting showed
  // At most this many fed bytes show as waiting at once: with 1, each byte
  // comes on its own, as keys typed one by one do.
  size_t most_waiting = SIZE_MAX;
  std::string sent;
  int writes = 0;
  int flushes = 0;
  size_t unflushed = 0;
  // Runs at each flush that sends bytes, as the caller gets them.
  std::function<void()> on_flush;
  std::vector<std::string> calls;
  bool open = false;
  bool carrier = true;
  bool event = false;
  int opened_port = 0;
  uint16_t fossil_status = kFossilSignature;
  // Whether an inherited descriptor turns out usable.
  bool inheritable = true;
  // What the caller's client has said of its terminal, as telnet would.
  CallerTerminal terminal;
};

}  // namespace knbox::testing
