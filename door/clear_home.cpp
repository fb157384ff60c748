/*
 * Copies a byte stream through one byte at a time and puts a home after a clear that lacks one.
 * Take matches the clear, then hands over to TakeAfterClear until the home is settled. The match
 * state outlives a Pass, and Finish must end the stream.
 */
#include "door/clear_home.h"

#include <utility>

namespace knbox {
namespace {

constexpr std::string_view kClear = kClearAndHome.substr(0, 4);
constexpr std::string_view kHome = kClearAndHome.substr(4);
constexpr char kEsc = '\x1b';

}  // namespace

std::string HomeAfterClear::Pass(std::string_view bytes) {
  std::string out;
  for (char byte : bytes) Take(byte, out);
  return out;
}

void HomeAfterClear::Take(char byte, std::string& out) {
  if (after_clear_) return TakeAfterClear(byte, out);
  out += byte;
  if (byte == kClear[clear_matched_]) {
    ++clear_matched_;
  } else {
    // An ESC that breaks the match may itself start a clear.
    clear_matched_ = byte == kEsc ? 1 : 0;
  }
  if (clear_matched_ < kClear.size()) return;
  clear_matched_ = 0;
  after_clear_ = true;
}

void HomeAfterClear::TakeAfterClear(char byte, std::string& out) {
  held_ += byte;
  if (held_ != kHome && kHome.starts_with(held_)) return;
  // Must drop before the replay, or Take would send the bytes straight back here.
  after_clear_ = false;
  std::string held = std::move(held_);
  held_.clear();
  if (held == kHome) {
    out += held;
    return;
  }
  // Not a home: it is owed here, and the held bytes are read afresh, since
  // they may begin the next clear.
  out += kHome;
  for (char again : held) Take(again, out);
}

std::string HomeAfterClear::Finish() {
  std::string out;
  if (after_clear_) out = std::string(kHome) + held_;
  after_clear_ = false;
  held_.clear();
  clear_matched_ = 0;
  return out;
}

}  // namespace knbox
