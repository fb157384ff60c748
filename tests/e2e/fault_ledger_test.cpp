// USER.DAT changed under the door by something else: a sysop restoring a
// backup with cp while calls start (cp empties the file, then writes it
// again), and a ledger stretched into a sparse file. The door reads it in
// blocks, never mapped, so no call dies of a signal, and it refuses a
// ledger with holes, naming it.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "tests/e2e/call.h"
#include "tests/e2e/game_files.h"
#include "tests/e2e/nodes.h"

namespace knbox::e2e {
namespace {

const char* kFast = "@2026-12-22 10:00:00 x10";

// A month's players, none of them the caller.
std::string Ledger(int players) {
  std::string bytes;
  for (int i = 1; i <= players; ++i) {
    bytes += PlayerRecord("PLAYER " + std::to_string(1'000'000 + i), "12-21-2026", 3, 500, 900);
  }
  return bytes;
}

// Writes the backup over path again and again, as cp does: the file
// emptied first, then written in blocks.
class Restorer {
 public:
  Restorer(std::string path, std::string backup)
      : thread_([this, path = std::move(path), backup = std::move(backup)] {
          constexpr size_t kBlock = 128 * 1024;
          while (!done_) {
            const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            if (fd < 0) continue;
            for (size_t at = 0; at < backup.size() && !done_; at += kBlock) {
              if (write(fd, backup.data() + at, std::min(kBlock, backup.size() - at)) < 0) break;
            }
            close(fd);
            ++restores_;
          }
        }) {}
  ~Restorer() {
    done_ = true;
    thread_.join();
  }
  int Restores() const { return restores_; }

 private:
  std::atomic<bool> done_{false};
  std::atomic<int> restores_{0};
  std::thread thread_;
};

TEST(LedgerUnderTheDoor, RestoredWhileCallsStartNoCallDies) {
  PlayDir dir;
  dir.AddBundledScreens();
  dir.Write("HOF.CHK", FameCheck(12, 26));
  const std::string backup = Ledger(400'000);
  dir.Write("USER.DAT", backup);
  Restorer restorer(dir.File("USER.DAT"), backup);
  for (int i = 0; i < 12; ++i) {
    std::unique_ptr<Call> call = StartNode(dir, 1, "John Doe", kFast);
    ASSERT_TRUE(call->AnswerProbe()) << "call " << i;
    ASSERT_TRUE(call->WaitFor("Press ")) << "call " << i;
    call->Send("\r");
    call->WaitUntil([&] { return call->SinceMark().find(CommandPrompt()) != std::string::npos; });
    if (call->Running()) call->HangUp();
    // A door killed by SIGBUS ends with 135.
    EXPECT_EQ(call->Wait(), 0) << "call " << i;
  }
  EXPECT_GT(restorer.Restores(), 0);
}

// A node killed while it makes the index from a scan of a large ledger
// (USER.IDX missing): the next node makes it again and finds its caller
// where he is, filed once.
TEST(LedgerUnderTheDoor, ANodeKilledWhileItMakesTheIndex) {
  PlayDir dir;
  dir.AddBundledScreens();
  dir.Write("HOF.CHK", FameCheck(12, 26));
  constexpr int kPlayers = 1'000'000;
  const std::string ledger = Ledger(kPlayers) + PlayerRecord("JOHN DOE", "12-21-2026", 0, 0, 4000);
  dir.Write("USER.DAT", ledger);
  std::unique_ptr<Call> killed = StartNode(dir, 1, "John Doe", kFast);
  ASSERT_TRUE(killed->AnswerProbe());
  ASSERT_TRUE(killed->WaitFor("Press "));
  killed->Send("\r");
  killed->WaitUntil(
      [&] { return dir.Exists("USER.IDX.new") || killed->SinceMark().find(CommandPrompt()) != std::string::npos; });
  killed->Signal(SIGKILL);
  killed->Wait();

  std::unique_ptr<Call> next = StartNode(dir, 2, "John Doe", kFast);
  ASSERT_TRUE(next->EnterGame()) << next->Received();
  EXPECT_EQ(next->Received().find("ALREADY PLAYING"), std::string::npos);
  next->HangUp();
  EXPECT_EQ(next->Wait(), 0);
  const std::string after = dir.Read("USER.DAT");
  ASSERT_EQ(after.size(), ledger.size());
  EXPECT_EQ(after.substr(after.size() - 50), PlayerRecord("JOHN DOE", "12-22-2026", 10, 1000, 4000));
  EXPECT_TRUE(dir.Exists("USER.IDX"));
  EXPECT_FALSE(dir.Exists("USER.IDX.new"));
}

// The first bytes of a file.
std::string Head(const std::string& path, size_t count) {
  std::string bytes(count, '\0');
  std::ifstream(path, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(count));
  return bytes;
}

// One record, then 256 MiB that were never written.
TEST(LedgerUnderTheDoor, ASparseLedgerIsRefusedNamingIt) {
  PlayDir dir;
  dir.AddBundledScreens();
  dir.Write("HOF.CHK", FameCheck(12, 26));
  const std::string jane = PlayerRecord("JANE ROE", "12-22-2026", 4, 800, 900);
  dir.Write("USER.DAT", jane);
  constexpr std::uintmax_t kStretched = std::uintmax_t{1} << 28;
  std::filesystem::resize_file(dir.File("USER.DAT"), kStretched);
  std::unique_ptr<Call> call = StartNode(dir, 1, "John Doe", kFast);
  ASSERT_TRUE(call->AnswerProbe());
  ASSERT_TRUE(call->WaitFor("Press "));
  call->Send("\r");
  EXPECT_EQ(call->Wait(), 0);
  const std::string log = dir.Read("KNBOX.LOG");
  EXPECT_NE(log.find("USER.DAT: has holes in it (a sparse file)"), std::string::npos) << log;
  EXPECT_NE(dir.Read("PORTICO.ERR").find("Portico: ERROR #  13 "), std::string::npos) << dir.Read("PORTICO.ERR");
  EXPECT_EQ(std::filesystem::file_size(dir.File("USER.DAT")), kStretched);
  EXPECT_EQ(Head(dir.File("USER.DAT"), 50), jane);
}

}  // namespace
}  // namespace knbox::e2e
