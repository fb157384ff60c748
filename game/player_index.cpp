#include "game/player_index.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/player_record.h"
#include "services/dos.h"
#include "services/failure.h"
#include "services/little_endian.h"

namespace knbox {
namespace {

constexpr int kPage = 4096;
constexpr std::string_view kMagic = "KNBOXIX1";
constexpr size_t kHeaderEnd = 128;
constexpr size_t kSlotsAt = 16;
constexpr size_t kSlotBytes = 8;
constexpr size_t kMostSlots = (kPage - kSlotsAt) / kSlotBytes;
constexpr uint32_t kEntriesPerPage = kPage / 4;
constexpr uint32_t kNotKnown = 0xFFFFFFFF;
// Deeper than this the directory would pass 64 MiB: names that crowd one
// bucket so far are no fair hash's, and the ledger is then scanned.
constexpr uint32_t kMostDepth = 24;
// A bucket is made with about this many names, room to grow before it splits.
constexpr int64_t kNamesMadeABucket = 400;
// Scans of a USER.DAT that keeps changing under them are given up after
// this many, for one under the gate.
constexpr int kMostIndexTries = 3;

uint64_t Mix(uint64_t x) {
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDULL;
  x ^= x >> 33;
  x *= 0xC4CEB9FE1A85EC53ULL;
  x ^= x >> 33;
  return x;
}

uint32_t Low(uint64_t value) { return static_cast<uint32_t>(value); }
uint32_t Tag(uint64_t hash) { return static_cast<uint32_t>(hash >> 32); }
// The top depth bits of a hash (of a tag, for a hash's top 32 bits).
uint32_t TopBits(uint64_t hash, uint32_t depth) { return depth == 0 ? 0 : static_cast<uint32_t>(hash >> (64 - depth)); }

uint32_t Get32(std::string_view bytes, size_t at) { return static_cast<uint32_t>(GetInt32(bytes, at)); }
uint64_t Get64(std::string_view bytes, size_t at) {
  record_fields::CheckField(bytes, at, 8);
  return little_endian::Load<8>(bytes.data() + at);
}
void Put32(std::string& bytes, size_t at, uint32_t value) { PutInt32(bytes, at, static_cast<int32_t>(value)); }
void Put64(std::string& bytes, size_t at, uint64_t value) {
  record_fields::CheckField(bytes, at, 8);
  little_endian::Store<8>(bytes.data() + at, value);
}

// A header as made: kept with no ledger, so stale, its directory one page
// pointing nowhere.
struct Header {
  uint32_t pages = 2;
  uint64_t seed = 0;
  FileStamp ledger;
  uint64_t rewrites = 0;
  uint32_t champion = kNotKnown;
  int32_t champion_best = 0;
  uint32_t depth = 0;
  uint32_t directory = 1;
};

std::string EncodeHeader(const Header& h) {
  std::string page(kPage, '\0');
  page.replace(0, kMagic.size(), kMagic);
  Put32(page, 12, h.pages);
  Put64(page, 16, h.seed);
  Put64(page, 24, h.ledger.device);
  Put64(page, 32, h.ledger.inode);
  Put64(page, 40, static_cast<uint64_t>(h.ledger.size));
  Put64(page, 48, static_cast<uint64_t>(h.ledger.changed_ns));
  Put64(page, 56, static_cast<uint64_t>(h.ledger.modified_ns));
  Put64(page, 64, h.rewrites);
  Put32(page, 72, h.champion);
  PutInt32(page, 76, h.champion_best);
  Put32(page, 80, h.depth);
  Put32(page, 84, h.directory);
  Put32(page, 8, Low(IndexHash(0, std::string_view(page).substr(12, kHeaderEnd - 12))));
  return page;
}

std::optional<Header> DecodeHeader(std::string_view page) {
  if (page.size() < kHeaderEnd || page.substr(0, kMagic.size()) != kMagic ||
      Get32(page, 8) != Low(IndexHash(0, page.substr(12, kHeaderEnd - 12)))) {
    return std::nullopt;
  }
  Header h;
  h.pages = Get32(page, 12);
  h.seed = Get64(page, 16);
  h.ledger = {Get64(page, 24), Get64(page, 32), static_cast<int64_t>(Get64(page, 40)),
              static_cast<int64_t>(Get64(page, 48)), static_cast<int64_t>(Get64(page, 56))};
  h.rewrites = Get64(page, 64);
  h.champion = Get32(page, 72);
  h.champion_best = GetInt32(page, 76);
  h.depth = Get32(page, 80);
  h.directory = Get32(page, 84);
  const uint64_t directory_pages = ((uint64_t{1} << std::min(h.depth, 32U)) + kEntriesPerPage - 1) / kEntriesPerPage;
  if (h.depth > kMostDepth || h.directory == 0 || h.directory + directory_pages > h.pages) return std::nullopt;
  return h;
}

struct Slot {
  uint32_t tag = 0;
  uint32_t record = 0;
};

struct Bucket {
  uint32_t prefix = 0;
  uint32_t depth = 0;
  std::vector<Slot> slots;
  bool Holds(uint64_t hash) const { return TopBits(hash, depth) == prefix; }
};

uint32_t BucketChecksum(std::string_view page, uint64_t seed, uint32_t number, size_t slots) {
  return Low(IndexHash(seed ^ number, page.substr(4, kSlotsAt - 4 + slots * kSlotBytes)));
}

std::string EncodeBucket(const Bucket& b, uint64_t seed, uint32_t number) {
  std::string page(kPage, '\0');
  Put32(page, 4, b.prefix);
  PutInt16(page, 8, static_cast<int16_t>(b.depth));
  PutInt16(page, 10, static_cast<int16_t>(b.slots.size()));
  for (size_t i = 0; i < b.slots.size(); ++i) {
    Put32(page, kSlotsAt + i * kSlotBytes, b.slots[i].tag);
    Put32(page, kSlotsAt + i * kSlotBytes + 4, b.slots[i].record);
  }
  Put32(page, 0, BucketChecksum(page, seed, number, b.slots.size()));
  return page;
}

std::optional<Bucket> DecodeBucket(std::string_view page, uint64_t seed, uint32_t number) {
  Bucket b;
  b.prefix = Get32(page, 4);
  b.depth = static_cast<uint16_t>(GetInt16(page, 8));
  const size_t count = static_cast<uint16_t>(GetInt16(page, 10));
  if (count > kMostSlots || b.depth > 32 || Get32(page, 0) != BucketChecksum(page, seed, number, count)) {
    return std::nullopt;
  }
  for (size_t i = 0; i < count; ++i) {
    b.slots.push_back({Get32(page, kSlotsAt + i * kSlotBytes), Get32(page, kSlotsAt + i * kSlotBytes + 4)});
  }
  return b;
}

// The name field of record r, read from the ledger.
std::string NameAt(const RecordFile& ledger, int64_t r) { return ledger.Read(r).substr(0, kPlayerNameWidth); }

enum class Look { kFound, kNone, kDamaged };

// A candidate slot for the name: its record holds the name, or another
// name that shares the slot's tag; any other record means a wrong slot.
Look Verify(const Slot& slot, std::string_view field, const RecordFile& ledger, uint64_t seed) {
  if (slot.record == 0 || slot.record > ledger.RecordCount()) return Look::kDamaged;
  const std::string stored = NameAt(ledger, slot.record);
  if (stored == field) return Look::kFound;
  return Tag(IndexHash(seed, stored)) == slot.tag ? Look::kNone : Look::kDamaged;
}

// The record of the name (of hash) in a bucket's slots: the first of them
// that holds it, the slots being in the order of their records.
Look FindIn(const std::vector<Slot>& slots, uint64_t hash, std::string_view field, const RecordFile& ledger,
            uint64_t seed, int64_t& found) {
  for (const Slot& slot : slots) {
    if (slot.tag != Tag(hash)) continue;
    const Look look = Verify(slot, field, ledger, seed);
    if (look == Look::kFound) found = slot.record;
    if (look != Look::kNone) return look;
  }
  return Look::kNone;
}

// One use of an index file: opened, locked while it lasts, its header read.
class IndexFile {
 public:
  // The file, locked, when its header reads; nothing when it is missing,
  // its header is damaged, or another open holds it (a scan installing it).
  static std::optional<IndexFile> Open(const std::string& name) {
    if (FileExists(name) == 0) return std::nullopt;
    RecordFile file(name, kPage, RecordFile::Access::kReadWrite, Links::kRefused);
    std::optional<FileLock> lock = file.TryLock({});
    if (!lock) return std::nullopt;
    std::optional<Header> header = DecodeHeader(file.Read(1));
    if (!header || file.FileLength() < int64_t{header->pages} * kPage) return std::nullopt;
    return IndexFile(std::move(file), std::move(*lock), *header);
  }
  // The file under name made as long as the header's pages, with the
  // header and, after it, the directory's first page zero; whatever else
  // it held is for the caller to write over. Nothing when another open
  // holds it (another node writing one). It is never cut to nothing first:
  // ext4 then writes a file to the disk when it is closed.
  static std::optional<IndexFile> Start(const std::string& name, const Header& header) {
    RecordFile file(name, kPage, RecordFile::Access::kReadWrite, Links::kRefused);
    std::optional<FileLock> lock = file.TryLock({});
    if (!lock) return std::nullopt;
    file.SetLength(int64_t{header.pages} * kPage);
    IndexFile index(std::move(file), std::move(*lock), header);
    index.WriteHeader();
    index.WritePages(header.directory, std::string(kPage, '\0'));
    return index;
  }

  Header header;

  bool KeptWith(const FileStamp& ledger) const { return header.ledger.inode != 0 && header.ledger == ledger; }
  uint64_t Inode() const { return file_.Stamp().inode; }

  Look Find(std::string_view field, const RecordFile& ledger, int64_t& found) {
    const uint64_t hash = IndexHash(header.seed, field);
    const uint32_t page = Entry(TopBits(hash, header.depth));
    std::optional<Bucket> bucket = ReadBucket(page);
    if (!Fits(bucket, hash)) return Look::kDamaged;
    return FindIn(bucket->slots, hash, field, ledger, header.seed, found);
  }

  // The name's first record added; false when the index cannot take it.
  bool Insert(uint64_t hash, uint32_t record) {
    for (;;) {
      const uint32_t page = Entry(TopBits(hash, header.depth));
      std::optional<Bucket> bucket = ReadBucket(page);
      if (!Fits(bucket, hash)) return false;
      if (bucket->slots.size() < kMostSlots) {
        bucket->slots.push_back({Tag(hash), record});
        WriteBucket(page, *bucket);
        return true;
      }
      if (bucket->depth >= kMostDepth || (bucket->depth == header.depth && !DeepenDirectory())) return false;
      Split(page, *bucket);
    }
  }

  void WriteHeader() { file_.Write(1, EncodeHeader(header)); }
  // The pages from page on, whole.
  void WritePages(uint32_t page, std::string_view bytes) { file_.WriteBlock(int64_t{page} + 1, bytes); }

 private:
  IndexFile(RecordFile file, FileLock lock, const Header& h)
      : header(h), file_(std::move(file)), lock_(std::move(lock)) {}

  uint32_t Entry(uint32_t i) {
    const std::string page = file_.Read(int64_t{header.directory} + i / kEntriesPerPage + 1);
    return Get32(page, (i % kEntriesPerPage) * 4);
  }

  // The bucket read is the one the directory should lead the hash to.
  bool Fits(const std::optional<Bucket>& bucket, uint64_t hash) const {
    return bucket && bucket->depth <= header.depth && bucket->Holds(hash);
  }

  std::optional<Bucket> ReadBucket(uint32_t page) {
    // The directory moves to the file's end as it grows, so buckets lie
    // on both sides of it; a page that is none fails its checksum.
    const bool inside = page > 0 && page < header.pages;
    return inside ? DecodeBucket(file_.Read(int64_t{page} + 1), header.seed, page) : std::nullopt;
  }

  void WriteBucket(uint32_t page, const Bucket& b) {
    file_.Write(int64_t{page} + 1, EncodeBucket(b, header.seed, page));
  }

  std::vector<uint32_t> ReadDirectory() {
    const uint32_t entries = 1U << header.depth;
    const std::string bytes =
        file_.ReadBlock(int64_t{header.directory} + 1, (entries + kEntriesPerPage - 1) / kEntriesPerPage);
    std::vector<uint32_t> directory(entries);
    for (uint32_t i = 0; i < entries; ++i) directory[i] = Get32(bytes, size_t{i} * 4);
    return directory;
  }

  // Writes the directory as a new run of pages at the file's end, which the
  // header names once it is written (the old run is left unused).
  void WriteDirectory(const std::vector<uint32_t>& directory) {
    std::string bytes((directory.size() * 4 + kPage - 1) / kPage * kPage, '\0');
    for (size_t i = 0; i < directory.size(); ++i) Put32(bytes, i * 4, directory[i]);
    const uint32_t first = header.pages;
    WritePages(first, bytes);
    header.pages += static_cast<uint32_t>(bytes.size() / kPage);
    header.directory = first;
  }

  bool DeepenDirectory() {
    if (header.depth >= kMostDepth) return false;
    const std::vector<uint32_t> old = ReadDirectory();
    std::vector<uint32_t> deeper(old.size() * 2);
    for (size_t i = 0; i < deeper.size(); ++i) deeper[i] = old[i / 2];
    WriteDirectory(deeper);
    ++header.depth;
    return true;
  }

  // The bucket's names by their next bit: those with it set go to a new
  // page at the file's end, and the directory's entries for them with them.
  void Split(uint32_t page, const Bucket& full) {
    Bucket zero{full.prefix << 1, full.depth + 1, {}}, one{(full.prefix << 1) | 1, full.depth + 1, {}};
    for (const Slot& slot : full.slots) (((slot.tag >> (31 - full.depth)) & 1) ? one : zero).slots.push_back(slot);
    const uint32_t added = header.pages++;
    WriteBucket(added, one);
    WriteBucket(page, zero);
    const uint32_t shift = header.depth - one.depth;
    SetEntries(one.prefix << shift, (one.prefix + 1) << shift, added);
  }

  // Entries first to end (excluded) made page, in place.
  void SetEntries(uint32_t first, uint32_t end, uint32_t page) {
    for (uint32_t i = first; i < end;) {
      const uint32_t on = i / kEntriesPerPage;
      const int64_t record = int64_t{header.directory} + on + 1;
      std::string entries = file_.Read(record);
      for (; i < end && i / kEntriesPerPage == on; ++i) Put32(entries, (i % kEntriesPerPage) * 4, page);
      file_.Write(record, entries);
    }
  }

  RecordFile file_;
  FileLock lock_;
};

// The first record with the highest best cash above 0 of those crowned in
// the order of their records.
struct Champion {
  uint32_t record = 0;
  int32_t best = 0;
  void Crown(uint32_t r, int32_t cash) {
    if (cash > best) {
      record = r;
      best = cash;
    }
  }
};

// The index as a scan of USER.DAT makes it, in memory: each record in the
// bucket of its name's hash's top depth bits, in the order of the records,
// and the champion.
struct Made {
  uint64_t seed = 0;
  uint32_t depth = 0;
  std::vector<std::vector<Slot>> buckets;
  Champion champion;

  void Add(uint64_t hash, uint32_t record) { buckets[TopBits(hash, depth)].push_back({Tag(hash), record}); }

  Look Find(std::string_view field, const RecordFile& ledger, int64_t& found) const {
    const uint64_t hash = IndexHash(seed, field);
    return FindIn(buckets[TopBits(hash, depth)], hash, field, ledger, seed, found);
  }

  // Deeper until every bucket fits a page; false past the deepest. A
  // bucket too full is first rid of the records of names it already holds
  // (a ledger with a name many times over); otherwise those stay, after
  // the first record of their name, which a look finds first.
  bool Fit(const RecordFile& ledger) {
    for (;;) {
      bool fits = true;
      for (std::vector<Slot>& slots : buckets) {
        if (slots.size() > kMostSlots) DropRepeatedNames(slots, ledger);
        fits = fits && slots.size() <= kMostSlots;
      }
      if (fits) return true;
      if (depth >= kMostDepth) return false;
      std::vector<std::vector<Slot>> deeper(buckets.size() * 2);
      for (size_t i = 0; i < buckets.size(); ++i) {
        for (const Slot& slot : buckets[i]) deeper[i * 2 + ((slot.tag >> (31 - depth)) & 1)].push_back(slot);
      }
      buckets = std::move(deeper);
      ++depth;
    }
  }

  // Slots in the order of their records.
  static void DropRepeatedNames(std::vector<Slot>& slots, const RecordFile& ledger) {
    std::vector<Slot> kept;
    for (const Slot& slot : slots) {
      const bool again = std::any_of(kept.begin(), kept.end(), [&](const Slot& earlier) {
        return earlier.tag == slot.tag && NameAt(ledger, earlier.record) == NameAt(ledger, slot.record);
      });
      if (!again) kept.push_back(slot);
    }
    slots = std::move(kept);
  }
};

uint32_t DepthFor(int64_t names) {
  uint32_t depth = 0;
  while (depth < kMostDepth && (names >> depth) > kNamesMadeABucket) ++depth;
  return depth;
}

// The scan of records 1 to count into a new index; nothing when the file
// was cut shorter under it.
std::optional<Made> ScanNames(const RecordFile& ledger, int64_t count, uint64_t seed) {
  Made made;
  made.seed = seed;
  made.depth = DepthFor(count);
  made.buckets.resize(size_t{1} << made.depth);
  for (std::vector<Slot>& slots : made.buckets) slots.reserve(static_cast<size_t>(count >> made.depth) + 32);
  RecordScan scan(ledger, 1, count);  // refuses a sparse ledger
  for (std::string_view block = scan.Next(); !block.empty(); block = scan.Next()) {
    for (size_t at = 0; at < block.size(); at += kPlayerRecordLength) {
      const uint32_t record = static_cast<uint32_t>(scan.First() + static_cast<int64_t>(at / kPlayerRecordLength));
      made.Add(IndexHash(seed, block.substr(at, kPlayerNameWidth)), record);
      made.champion.Crown(record, GetInt32(block, at + kBestCashField));
    }
  }
  if (scan.CutShort()) return std::nullopt;
  return made;
}

// The made index written into the staged file, its header naming no
// ledger yet; nothing when it cannot be written (another node writing one,
// a full disk: the staged file then goes).
std::optional<IndexFile> Stage(const Made& made) {
  Header header;
  header.seed = made.seed;
  header.depth = made.depth;
  header.directory = 1;
  const uint32_t buckets = 1U << made.depth;
  const uint32_t directory_pages = (buckets + kEntriesPerPage - 1) / kEntriesPerPage;
  header.pages = 1 + directory_pages + buckets;
  try {
    std::optional<IndexFile> staged = IndexFile::Start(kStagedIndexFile, header);
    if (!staged) return std::nullopt;
    std::string directory(size_t{directory_pages} * kPage, '\0');
    for (uint32_t i = 0; i < buckets; ++i) Put32(directory, size_t{i} * 4, 1 + directory_pages + i);
    staged->WritePages(1, directory);
    // Pages go out a run at a time: few writes, little held.
    constexpr uint32_t kRun = 256;
    for (uint32_t first = 0; first < buckets; first += kRun) {
      std::string run;
      for (uint32_t i = first; i < std::min(buckets, first + kRun); ++i) {
        const uint32_t page = 1 + directory_pages + i;
        run += EncodeBucket({i, made.depth, made.buckets[i]}, made.seed, page);
      }
      staged->WritePages(1 + directory_pages + first, run);
    }
    return staged;
  } catch (const RuntimeFailure&) {
    DeleteFile(kStagedIndexFile);
    return std::nullopt;
  }
}

// What a node's write tells a scan made meanwhile: how many of the door's
// writes went over records already in USER.DAT, counted in the index file
// then in place (inode); a write over a record may raise its best cash
// after the scan read it, so the scan's champion holds only when there was
// none.
struct Rewrites {
  uint64_t inode = 0;
  uint64_t count = 0;
  bool operator==(const Rewrites&) const = default;
};

// Before a scan, under the gate: the index that stands (stale, damaged or
// none) set aside, and a new header in its place for the door's writes
// during the scan to be counted in. The old one goes after the gate is let
// go: freeing a large file takes the kernel a while.
std::optional<Rewrites> StartCounting() {
  try {
    RenameFile(kPlayerIndexFile, kStaleIndexFile);
    std::optional<IndexFile> index = IndexFile::Start(kPlayerIndexFile, Header{});
    if (index) return Rewrites{index->Inode(), index->header.rewrites};
  } catch (const RuntimeFailure&) {
  }
  return std::nullopt;
}

// The count now, under the gate again.
std::optional<Rewrites> CountedRewrites() {
  try {
    std::optional<IndexFile> index = IndexFile::Open(kPlayerIndexFile);
    if (index) return Rewrites{index->Inode(), index->header.rewrites};
  } catch (const RuntimeFailure&) {
  }
  return std::nullopt;
}

// Through the index, when it is kept with USER.DAT as it stands and sound:
// the record, or 0 for none; nothing otherwise.
std::optional<int64_t> FindThroughIndex(const RecordFile& ledger, std::string_view field) {
  try {
    std::optional<IndexFile> index = IndexFile::Open(kPlayerIndexFile);
    int64_t found = 0;
    if (!index || !index->KeptWith(ledger.Stamp())) return std::nullopt;
    const Look look = index->Find(field, ledger, found);
    if (look != Look::kDamaged) return found;
  } catch (const RuntimeFailure&) {
  }
  return std::nullopt;
}

// The index made again by a scan of USER.DAT read without the gate, then,
// under the gate again, the records added meanwhile filed and the index
// put in place; field looked up in it. False when USER.DAT was replaced or
// cut shorter meanwhile (ledger then holds the file the name stands for),
// so that the look starts again.
bool MakeIndex(LockedFile& ledger, std::string_view field, Clock& clock, int64_t& found) {
  const int64_t before = ledger.file.RecordCount();
  const FileStamp stamp = ledger.file.Stamp();
  const std::optional<Rewrites> rewrites = StartCounting();
  const uint64_t seed = Mix(static_cast<uint64_t>(stamp.changed_ns) ^ (stamp.inode << 24) ^
                            static_cast<uint64_t>(clock.MonotonicMs()) ^ static_cast<uint64_t>(before));
  ledger.lock.Release();
  DeleteFile(kStaleIndexFile);
  std::optional<Made> made = ScanNames(ledger.file, before, seed);
  Champion champion;
  std::optional<IndexFile> staged;
  if (made) {
    champion = made->champion;
    if (made->Fit(ledger.file)) staged = Stage(*made);
    // Once written, the index is looked at in its file: the memory goes
    // back before the gate is taken again, for that takes the kernel a while.
    if (staged) made.reset();
  }
  ledger.lock = ledger.file.Lock(kLedgerGate, clock);
  if (!ledger.file.StillNamed()) {
    ledger.lock.Release();
    ledger = OpenLocked(kPlayerFile, kPlayerRecordLength, clock, kLedgerGate);
    return false;
  }
  const int64_t after = ledger.file.RecordCount();
  if ((!made && !staged) || after < before) return false;
  auto find = [&](std::string_view name, int64_t& first) {
    return staged ? staged->Find(name, ledger.file, first) : made->Find(name, ledger.file, first);
  };

  // The records added while the gate was let go.
  RecordScan tail(ledger.file, before + 1, after);
  for (std::string_view block = tail.Next(); !block.empty(); block = tail.Next()) {
    for (size_t at = 0; at < block.size(); at += kPlayerRecordLength) {
      const uint32_t record = static_cast<uint32_t>(tail.First() + static_cast<int64_t>(at / kPlayerRecordLength));
      const std::string_view name = block.substr(at, kPlayerNameWidth);
      int64_t first = 0;
      find(name, first);
      if (first != 0) continue;
      if (staged && !staged->Insert(IndexHash(seed, name), record)) return false;
      if (!staged) made->Add(IndexHash(seed, name), record);
      champion.Crown(record, GetInt32(block, at + kBestCashField));
    }
  }
  if (tail.CutShort() || find(field, found) == Look::kDamaged) return false;

  if (!staged) return true;
  try {
    const bool sure = rewrites && CountedRewrites() == rewrites;
    staged->header.champion = sure ? champion.record : kNotKnown;
    staged->header.champion_best = sure ? champion.best : 0;
    staged->header.ledger = ledger.file.Stamp();
    staged->WriteHeader();
    // The header that counted goes first: a rename over a file makes some
    // file systems (ext4) write the new one to the disk at once.
    DeleteFile(kPlayerIndexFile);
    if (RenameFile(kStagedIndexFile, kPlayerIndexFile) != 0) DeleteFile(kStagedIndexFile);
  } catch (const RuntimeFailure&) {
    DeleteFile(kStagedIndexFile);
  }
  return true;
}

}  // namespace

uint64_t IndexHash(uint64_t seed, std::string_view bytes) {
  uint64_t hash = Mix(seed ^ (bytes.size() * 0x9E3779B97F4A7C15ULL));
  size_t at = 0;
  for (; at + 8 <= bytes.size(); at += 8) hash = Mix(hash ^ little_endian::Load<8>(bytes.data() + at));
  uint64_t rest = 0;
  for (size_t i = at; i < bytes.size(); ++i) rest |= uint64_t{static_cast<uint8_t>(bytes[i])} << (8 * (i - at));
  return Mix(hash ^ rest ^ 0x5851F42D4C957F2DULL);
}

int64_t FindInLedger(LockedFile& ledger, std::string_view key, Clock& clock) {
  const std::string field = NameField(key);
  for (int tries = 0; tries < kMostIndexTries; ++tries) {
    if (const std::optional<int64_t> found = FindThroughIndex(ledger.file, field)) return *found;
    int64_t found = 0;
    if (MakeIndex(ledger, field, clock, found)) return found;
  }
  // USER.DAT keeps changing under the scans (a restore under way): one
  // scan under the gate decides.
  return FindPlayerRecord(ledger.file, key);
}

void WriteToLedger(RecordFile& ledger, int64_t r, std::string_view record) {
  const FileStamp before = ledger.Stamp();
  const bool over = r <= ledger.RecordCount();
  const bool renamed = over && NameAt(ledger, r) != record.substr(0, kPlayerNameWidth);
  std::optional<IndexFile> index;
  try {
    index = IndexFile::Open(kPlayerIndexFile);
  } catch (const RuntimeFailure&) {
  }
  ledger.Write(r, record);
  if (!index) return;
  try {
    Header& h = index->header;
    if (over) ++h.rewrites;
    bool kept = index->KeptWith(before) && !renamed;
    if (kept && !over)
      kept = index->Insert(IndexHash(h.seed, record.substr(0, kPlayerNameWidth)), static_cast<uint32_t>(r));
    if (kept && h.champion != kNotKnown) {
      const int32_t best = GetInt32(record, kBestCashField);
      if (static_cast<int64_t>(h.champion) == r && best < h.champion_best) {
        h.champion = kNotKnown;
      } else if (best > h.champion_best || (best > 0 && best == h.champion_best && r < h.champion)) {
        h.champion = static_cast<uint32_t>(r);
        h.champion_best = best;
      }
    }
    h.ledger = kept ? ledger.Stamp() : FileStamp{};
    index->WriteHeader();
  } catch (const RuntimeFailure&) {
  }
}

int64_t ChampionOfLedger(const RecordFile& ledger) {
  try {
    std::optional<IndexFile> index = IndexFile::Open(kPlayerIndexFile);
    if (index && index->KeptWith(ledger.Stamp()) && index->header.champion != kNotKnown) {
      const int64_t r = index->header.champion;
      if (r == 0) return 0;
      if (r <= ledger.RecordCount() && GetInt32(ledger.Read(r), kBestCashField) == index->header.champion_best)
        return r;
    }
  } catch (const RuntimeFailure&) {
  }
  return BestCashRecord(ledger);
}

}  // namespace knbox
