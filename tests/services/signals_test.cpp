#include "services/signals.h"

#include <poll.h>
#include <signal.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "services/clock.h"

namespace knbox {
namespace {

// Each case runs in a child process: a recorded hang-up stays for the rest
// of a process. An alarm ends a child that waits for good.
constexpr unsigned kWatchdogSeconds = 30;

struct SignalCase {
  const char* name;
  int signal;
};
void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

class HangUpSignalTest : public ::testing::TestWithParam<SignalCase> {};

TEST_P(HangUpSignalTest, IsRecordedAndDoesNotEndTheProgram) {
  EXPECT_EXIT(
      {
        InstallSignalHandlers();
        bool before = HangupSignalled();
        raise(GetParam().signal);
        std::_Exit(!before && HangupSignalled() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Arriving in the middle of a long sleep, and before the next one.
TEST_P(HangUpSignalTest, CutsASleepShort) {
  EXPECT_EXIT(
      {
        alarm(kWatchdogSeconds);
        InstallSignalHandlers();
        sigevent event{};
        event.sigev_notify = SIGEV_SIGNAL;
        event.sigev_signo = GetParam().signal;
        timer_t timer;
        itimerspec soon{};
        soon.it_value.tv_nsec = 50'000'000;
        if (timer_create(CLOCK_MONOTONIC, &event, &timer) != 0 || timer_settime(timer, 0, &soon, nullptr) != 0) {
          std::_Exit(2);
        }
        MakeSystemClock()->SleepMs(3'600'000);
        MakeSystemClock()->SleepMs(3'600'000);
        std::_Exit(HangupSignalled() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Arriving after the door last looked at the flag but before it waits:
// the wait still ends at once instead of sleeping to its deadline.
TEST_P(HangUpSignalTest, EndsAWaitThatBeginsAfterIt) {
  EXPECT_EXIT(
      {
        alarm(kWatchdogSeconds);
        InstallSignalHandlers();
        raise(GetParam().signal);
        auto clock = MakeSystemClock();
        clock->WaitReadable({}, 3'600'000);
        // The wake is used up; a later wait sleeps as asked.
        pollfd wake{};
        wake.fd = HangupWakeFd();
        wake.events = POLLIN;
        std::_Exit(HangupSignalled() && poll(&wake, 1, 0) == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, HangUpSignalTest,
                         ::testing::Values(SignalCase{"Hangup", SIGHUP}, SignalCase{"Terminate", SIGTERM}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first of the two is the one the call log names.
TEST(SignalsTest, TheFirstHangUpSignalIsKeptWithItsName) {
  EXPECT_EXIT(
      {
        InstallSignalHandlers();
        const bool none = HangupSignalNumber() == 0;
        raise(SIGTERM);
        raise(SIGHUP);
        std::_Exit(none && HangupSignalNumber() == SIGTERM ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(SignalName(SIGHUP), "SIGHUP");
  EXPECT_EQ(SignalName(SIGTERM), "SIGTERM");
  EXPECT_EQ(SignalName(1000), "signal 1000");
}

TEST(SignalsTest, BrokenPipeIsAnErrorNotAnEnd) {
  EXPECT_EXIT(
      {
        InstallSignalHandlers();
        int ends[2];
        if (pipe(ends) != 0) std::_Exit(2);
        close(ends[0]);
        bool failed = write(ends[1], "x", 1) < 0 && errno == EPIPE;
        std::_Exit(failed && !HangupSignalled() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// A blocked read is cut short by the first tick, and the watchdog alarm
// and SIGALRM's own handling are as before once the ticks end.
TEST(SecondTicksTest, EndBlockedCallsAndGiveTheTimerBack) {
  EXPECT_EXIT(
      {
        alarm(kWatchdogSeconds);
        int ends[2];
        if (pipe(ends) != 0) std::_Exit(2);
        bool cut_short = false;
        int64_t ticked = 0;
        {
          const SecondTicks ticks;
          char byte = 0;
          cut_short = read(ends[0], &byte, 1) < 0 && errno == EINTR;
          ticked = ticks.Count();
        }
        itimerval left{};
        getitimer(ITIMER_REAL, &left);
        struct sigaction now {};
        sigaction(SIGALRM, nullptr, &now);
        const bool given_back = left.it_value.tv_sec > 0 && left.it_interval.tv_sec == 0 && now.sa_handler == SIG_DFL;
        std::_Exit(cut_short && ticked == 1 && given_back ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

void Ignore(int) {}

// Another signal interrupts the sleep; the rest of it is still slept.
TEST(SignalsTest, OtherSignalsDoNotShortenASleep) {
  EXPECT_EXIT(
      {
        alarm(kWatchdogSeconds);
        InstallSignalHandlers();
        struct sigaction user {};
        user.sa_handler = Ignore;
        sigaction(SIGUSR1, &user, nullptr);
        sigevent event{};
        event.sigev_notify = SIGEV_SIGNAL;
        event.sigev_signo = SIGUSR1;
        timer_t timer;
        itimerspec soon{};
        soon.it_value.tv_nsec = 20'000'000;
        if (timer_create(CLOCK_MONOTONIC, &event, &timer) != 0 || timer_settime(timer, 0, &soon, nullptr) != 0) {
          std::_Exit(2);
        }
        auto clock = MakeSystemClock();
        int64_t start = clock->MonotonicMs();
        clock->SleepMs(150);
        std::_Exit(clock->MonotonicMs() - start >= 149 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace knbox
