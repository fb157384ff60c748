// USER.IDX beside USER.DAT: every player found at his record and nobody
// else, players added in step, the month's champion known; and whatever
// state the index is in (deleted, cut short, garbage, pointing at the
// wrong record, USER.DAT replaced under it, a node killed while writing
// either), no player is found at the wrong record or lost.
#include "game/player_index.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/player_record.h"
#include "services/files/file_lock.h"
#include "services/files/record_file.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/temp_dir.h"

namespace knbox::testing {
namespace {

constexpr int kPage = 4096;

std::string Name(int i) { return "PLAYER " + std::to_string(100000 + i); }

PlayerRecord Player(int i) { return {Name(i), "12-21-2026", 3, 500, 1000 + i % 997}; }

std::string Players(int count) {
  std::string bytes;
  for (int i = 1; i <= count; ++i) bytes += EncodePlayer(Player(i));
  return bytes;
}

struct IndexTest : ::testing::Test {
  TempDir dir;
  FakeClock clock;

  int64_t Find(const std::string& key) {
    LockedFile ledger = OpenLocked(kPlayerFile, kPlayerRecordLength, clock, kLedgerGate);
    return FindInLedger(ledger, key, clock);
  }

  // Adds the player as the door adds a new one; his record.
  int64_t Add(const PlayerRecord& player) {
    LockedFile ledger = OpenLocked(kPlayerFile, kPlayerRecordLength, clock, kLedgerGate);
    EXPECT_EQ(FindInLedger(ledger, player.Name, clock), 0) << player.Name << " is new";
    const int64_t r = ledger.file.RecordCount() + 1;
    WriteToLedger(ledger.file, r, EncodePlayer(player));
    return r;
  }

  int64_t Champion() {
    LockedFile ledger = OpenLocked(kPlayerFile, kPlayerRecordLength, clock, kLedgerGate);
    return ChampionOfLedger(ledger.file);
  }

  int64_t ScannedChampion() {
    RecordFile ledger(kPlayerFile, kPlayerRecordLength);
    return BestCashRecord(ledger);
  }

  // The index names USER.DAT as it stands: the header's device, inode,
  // length and times are USER.DAT's.
  static bool Kept() {
    const std::string header = TempDir::Read(kPlayerIndexFile).substr(0, 64);
    struct stat info {};
    if (header.size() < 64 || stat(kPlayerFile, &info) != 0) return false;
    auto at = [&](size_t offset) {
      uint64_t value = 0;
      for (int i = 7; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(header[offset + static_cast<size_t>(i)]);
      return value;
    };
    constexpr uint64_t kNs = 1'000'000'000;
    return at(24) == info.st_dev && at(32) == info.st_ino && at(40) == static_cast<uint64_t>(info.st_size) &&
           at(48) == info.st_ctim.tv_sec * kNs + info.st_ctim.tv_nsec &&
           at(56) == info.st_mtim.tv_sec * kNs + info.st_mtim.tv_nsec;
  }

  static uint64_t IndexInode() { return std::filesystem::exists(kPlayerIndexFile) ? Inode(kPlayerIndexFile) : 0; }
  static uint64_t Inode(const char* name) {
    struct stat info {};
    stat(name, &info);
    return info.st_ino;
  }
};

TEST_F(IndexTest, FindsEveryPlayerAtHisFirstRecordAndNobodyElse) {
  // Player 7 once more at the end: his first record is the one found.
  TempDir::Write(kPlayerFile, Players(3000) + EncodePlayer(Player(7)));
  for (int i = 1; i <= 3000; i += 37) EXPECT_EQ(Find(Name(i)), i) << Name(i);
  EXPECT_EQ(Find(Name(7)), 7);
  EXPECT_EQ(Find(Name(3000)), 3000);
  EXPECT_EQ(Find(Name(3001)), 0);
  EXPECT_EQ(Find("JOHN DOE"), 0);
  EXPECT_TRUE(Kept());
  EXPECT_FALSE(TempDir::Exists(kStagedIndexFile));
}

// Players added one by one: buckets split and the directory grows, the
// index stays in step and is never made again.
TEST_F(IndexTest, KeepsInStepAsPlayersAreAdded) {
  TempDir::Write(kPlayerFile, Players(100));
  EXPECT_EQ(Find(Name(1)), 1);
  const uint64_t made = IndexInode();
  for (int i = 101; i <= 4000; ++i) {
    ASSERT_EQ(Add(Player(i)), i) << Name(i);
    ASSERT_EQ(IndexInode(), made) << Name(i);
    if (i % 500 == 0) {
      ASSERT_TRUE(Kept()) << "after " << Name(i);
    }
  }
  EXPECT_EQ(IndexInode(), made) << "the index was made again";
  for (int i = 1; i <= 4000; i += 13) EXPECT_EQ(Find(Name(i)), i) << Name(i);
  EXPECT_EQ(Find(Name(4001)), 0);
  EXPECT_TRUE(Kept());
  EXPECT_EQ(TempDir::Read(kPlayerFile), Players(4000));
}

// What the index says about a name, found by the format: its bucket
// page's number and bytes, and where its slot is in them (0: none).
struct SlotOf {
  uint32_t page = 0;
  std::string bytes;
  size_t slot_at = 0;
};

uint64_t SeedOf(const std::string& index) {
  return static_cast<uint32_t>(GetInt32(index, 16)) | uint64_t{static_cast<uint32_t>(GetInt32(index, 20))} << 32;
}

SlotOf FindSlot(const std::string& index, const std::string& key) {
  const uint64_t seed = SeedOf(index);
  const uint32_t depth = static_cast<uint32_t>(GetInt32(index, 80));
  const uint32_t directory = static_cast<uint32_t>(GetInt32(index, 84));
  const uint64_t hash = IndexHash(seed, NameField(key));
  const uint32_t entry = depth == 0 ? 0 : static_cast<uint32_t>(hash >> (64 - depth));
  SlotOf found;
  found.page = static_cast<uint32_t>(GetInt32(index, size_t{directory} * kPage + size_t{entry} * 4));
  found.bytes = index.substr(size_t{found.page} * kPage, kPage);
  const int slots = GetInt16(found.bytes, 10);
  for (int i = 0; i < slots; ++i) {
    const size_t at = 16 + static_cast<size_t>(i) * 8;
    if (static_cast<uint32_t>(GetInt32(found.bytes, at)) == static_cast<uint32_t>(hash >> 32)) found.slot_at = at;
  }
  return found;
}

// The slot of key made to name another record, the page's checksum made
// good again, so that only the record's name can tell.
void PointElsewhere(const std::string& key, int32_t record) {
  std::string index = TempDir::Read(kPlayerIndexFile);
  SlotOf slot = FindSlot(index, key);
  ASSERT_NE(slot.slot_at, 0u) << key;
  PutInt32(slot.bytes, slot.slot_at + 4, record);
  const uint64_t seed = SeedOf(index);
  const size_t end = 16 + static_cast<size_t>(GetInt16(slot.bytes, 10)) * 8;
  PutInt32(slot.bytes, 0,
           static_cast<int32_t>(IndexHash(seed ^ slot.page, std::string_view(slot.bytes).substr(4, end - 4))));
  index.replace(size_t{slot.page} * kPage, kPage, slot.bytes);
  TempDir::Write(kPlayerIndexFile, index);
}

struct Damage {
  const char* name;
  std::function<void()> apply;
};

TEST_F(IndexTest, NoStateOfTheIndexFindsTheWrongPlayerOrLosesOne) {
  constexpr int kCount = 2000;
  const std::vector<Damage> damages = {
      {"deleted", [] { std::remove(kPlayerIndexFile); }},
      {"emptied", [] { std::filesystem::resize_file(kPlayerIndexFile, 0); }},
      {"cut in its header", [] { std::filesystem::resize_file(kPlayerIndexFile, 40); }},
      {"cut after its header", [] { std::filesystem::resize_file(kPlayerIndexFile, kPage); }},
      {"cut in its last page",
       [] { std::filesystem::resize_file(kPlayerIndexFile, std::filesystem::file_size(kPlayerIndexFile) - 1); }},
      {"garbage",
       [] {
         std::string bytes = TempDir::Read(kPlayerIndexFile);
         for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 + 7);
         TempDir::Write(kPlayerIndexFile, bytes);
       }},
      {"a torn bucket page",
       [] {
         std::string index = TempDir::Read(kPlayerIndexFile);
         SlotOf slot = FindSlot(index, Name(5));
         index.replace(size_t{slot.page} * kPage + 100, 2000, std::string(2000, '\0'));
         TempDir::Write(kPlayerIndexFile, index);
       }},
      {"pointing at the wrong record", [] { PointElsewhere(Name(5), 6); }},
      {"pointing past the ledger's end", [] { PointElsewhere(Name(5), kCount + 50); }},
      {"USER.DAT replaced under it",
       [] {
         // The same players, the other way round, put in place by rename.
         std::string reversed;
         for (int i = kCount; i >= 1; --i) reversed += EncodePlayer(Player(i));
         TempDir::Write("USER.NEW", reversed);
         std::rename("USER.NEW", kPlayerFile);
       }},
      {"USER.DAT changed in place by another program",
       [] {
         RecordFile ledger(kPlayerFile, kPlayerRecordLength);
         ledger.Write(5, EncodePlayer({"SOMEONE ELSE", "12-21-2026", 1, 1, 1}));
       }},
      {"a node killed after adding a player and before the index",
       [] {
         RecordFile ledger(kPlayerFile, kPlayerRecordLength);
         ledger.Write(kCount + 1, EncodePlayer({"JOHN DOE", "12-22-2026", 10, 1000, 1000}));
       }},
      {"a node killed while it made the index",
       [] {
         std::remove(kPlayerIndexFile);
         TempDir::Write(kStagedIndexFile, std::string(10000, 'x'));
       }},
  };
  for (const Damage& damage : damages) {
    std::filesystem::remove(kPlayerIndexFile);
    TempDir::Write(kPlayerFile, Players(kCount));
    ASSERT_EQ(Find(Name(1)), 1) << damage.name;
    damage.apply();
    const std::string ledger = TempDir::Read(kPlayerFile);
    // Every name where the ledger has it first, by the ledger's own bytes.
    auto first_record = [&](const std::string& key) -> int64_t {
      const std::string field = NameField(key);
      for (size_t at = 0; at + kPlayerRecordLength <= ledger.size(); at += kPlayerRecordLength) {
        if (ledger.compare(at, kPlayerNameWidth, field) == 0) return static_cast<int64_t>(at / kPlayerRecordLength) + 1;
      }
      return 0;
    };
    for (const std::string& key : {Name(5), Name(6), Name(1), Name(kCount), std::string("JOHN DOE"),
                                   std::string("SOMEONE ELSE"), Name(kCount + 1)}) {
      EXPECT_EQ(Find(key), first_record(key)) << damage.name << ": " << key;
    }
    for (int i = 1; i <= kCount; i += 97) EXPECT_EQ(Find(Name(i)), first_record(Name(i))) << damage.name;
    EXPECT_TRUE(Kept()) << damage.name << ": made again";
    // A new player goes in once, after the rest.
    const int64_t count = static_cast<int64_t>(ledger.size()) / kPlayerRecordLength;
    EXPECT_EQ(Add({"NEW PLAYER", "12-22-2026", 10, 1000, 1000}), count + 1) << damage.name;
    EXPECT_EQ(Find("NEW PLAYER"), count + 1) << damage.name;
    EXPECT_FALSE(TempDir::Exists(kStagedIndexFile)) << damage.name;
  }
}

// The champion is known from the index as writes raise the best cash, a tie
// keeps the earlier record, and once USER.DAT was changed by another
// program the ledger is scanned for him.
TEST_F(IndexTest, KnowsTheMonthsChampion) {
  TempDir::Write(kPlayerFile, Players(500));
  EXPECT_EQ(Find(Name(1)), 1);
  EXPECT_EQ(Champion(), ScannedChampion());
  auto save = [&](int r, int32_t best) {
    LockedFile ledger = OpenLocked(kPlayerFile, kPlayerRecordLength, clock, kLedgerGate);
    PlayerRecord player = Player(r);
    player.BestCash = best;
    WriteToLedger(ledger.file, r, EncodePlayer(player));
  };
  save(300, 50'000);
  EXPECT_EQ(Champion(), 300);
  save(200, 50'000);
  EXPECT_EQ(Champion(), 200);
  save(400, 50'000);
  EXPECT_EQ(Champion(), 200);
  EXPECT_TRUE(Kept());
  {
    RecordFile ledger(kPlayerFile, kPlayerRecordLength);
    PlayerRecord richer = Player(450);
    richer.BestCash = 70'000;
    ledger.Write(450, EncodePlayer(richer));
  }
  EXPECT_EQ(Champion(), 450);
  // A ledger where nobody won anything has no champion.
  std::filesystem::remove(kPlayerIndexFile);
  TempDir::Write(kPlayerFile, EncodePlayer({"NOBODY", "12-21-2026", 0, 0, 0}));
  EXPECT_EQ(Find("NOBODY"), 1);
  EXPECT_EQ(Champion(), 0);
}

// Another node saves a player with a higher best cash while this one
// scans the ledger without the gate: the scan's champion is not trusted,
// and the month's champion is still the right one.
TEST_F(IndexTest, AChampionSavedDuringAScanIsNotMissed) {
  TempDir::Write(kPlayerFile, Players(3000));
  RecordFile other_node(kPlayerFile, kPlayerRecordLength);
  std::optional<FileLock> gate = other_node.TryLock(kLedgerGate);
  ASSERT_TRUE(gate);
  // This node's call holds no gate of its own here: the other node's is
  // what it waits for when it takes the gate again after its scan.
  LockedFile ledger{RecordFile(kPlayerFile, kPlayerRecordLength), FileLock()};
  clock.on_advance = [&](int64_t) {
    if (!gate) return;
    PlayerRecord richer = Player(2500);
    richer.BestCash = 90'000;
    WriteToLedger(other_node, 2500, EncodePlayer(richer));
    gate.reset();
  };
  EXPECT_EQ(FindInLedger(ledger, Name(42), clock), 42);
  EXPECT_FALSE(gate) << "the other node's save happened during the scan";
  ledger.lock.Release();
  EXPECT_TRUE(Kept());
  EXPECT_EQ(Champion(), 2500);
}

}  // namespace
}  // namespace knbox::testing
