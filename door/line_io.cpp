// The door's glue to the line, the local screen and the clock: sending with
// event delivery, waits that send what has collected and keep the sysop's
// view drawn (and the clock that does the same for others' waits), and the
// program's end.
#include <algorithm>
#include <array>

#include "door/door.h"
#include "services/dos.h"
#include "services/failure.h"

namespace knbox {
namespace {

// A key wait wakes at least this often, so a console descriptor that
// signals without a key cannot hold the wait past its deadline.
constexpr int64_t kKeyWaitSliceMs = 50;
// A wait for the caller's answer looks at the line at least this often.
constexpr int64_t kAnswerSliceMs = 50;

}  // namespace

void SendingClock::SleepMs(int64_t ms) {
  line_.CommFlush();
  console_.Pause(clock_, ms);
}

void SendingClock::WaitReadable(std::span<const int> fds, int64_t ms) {
  line_.CommFlush();
  console_.Wait(clock_, fds, ms);
}

void Door::Send(std::string_view bytes) {
  if (!line_.IsOpen()) return;
  line_.CommSendText(bytes);
  DeliverEvents();
}

void Door::DeliverEvents() {
  if (state.CarrierEventEnabled && line_.CarrierLostEventRaised()) CarrierLost();
}

void Door::FlushLine() {
  if (!line_.IsOpen()) return;
  line_.CommFlush();
  DeliverEvents();
}

void Door::Delay(unsigned n) {
  FlushLine();
  console_.Refresh();
  knbox::Delay(sending_clock_, n);
}

void Door::DelayOrKey(unsigned n) {
  FlushLine();
  console_.Refresh();
  const int64_t deadline = clock_.MonotonicMs() + DelayMs(n);
  const std::array<int, 1> fds = {console_.PollFd()};
  while (!console_.KeyWaiting()) {
    int64_t left = deadline - clock_.MonotonicMs();
    if (left <= 0) return;
    clock_.WaitReadable(fds, std::min(left, kKeyWaitSliceMs));
    console_.AfterWait();
  }
}

void Door::WaitForInput(int64_t ms) {
  FlushLine();
  console_.Refresh();
  const std::array<int, 2> fds = {line_.PollFd(), console_.PollFd()};
  clock_.WaitReadable(fds, ms);
  console_.AfterWait();
}

bool Door::AwaitAnswer(int64_t ms, const std::function<bool(int byte)>& take) {
  Clock& clock = GetClock();
  const int64_t deadline = clock.MonotonicMs() + ms;
  const std::array<int, 1> fds = {line_.PollFd()};
  FlushLine();
  console_.Refresh();
  for (;;) {
    bool answered = false;
    while (!answered && line_.CommBytesWaiting() != 0) answered = take(line_.CommReadByte());
    DeliverEvents();
    if (answered) return true;
    const int64_t left = deadline - clock.MonotonicMs();
    if (left <= 0) return false;
    clock.WaitReadable(fds, std::min(left, kAnswerSliceMs));
  }
}

void Door::LocalWrite(std::string_view bytes) {
  if (caller.ScreenDisplay == -1) Screen().WriteDevice(bytes);
}

void Door::EndProgram(int code) {
  CloseConfig();
  if (line_.IsOpen()) line_.CommFlush();
  // The last words (the farewell, "Returning you to DOS", a lost carrier)
  // reach the sysop's screen before the view is closed.
  console_.Refresh();
  throw ProgramEnd{state.ExitCode.value_or(code)};
}

}  // namespace knbox
