// USER.IDX, the door's own index beside USER.DAT. It maps each player's
// name to his record, so that finding the caller or adding him reads a few
// pages whatever the ledger's size, and it knows the month's champion.
// USER.DAT's bytes and layout owe nothing to it, no other program reads
// it, and a sysop may delete it at any time: the next call makes it again.
//
// It is trusted only as far as it can be checked. It names the state of
// USER.DAT it was kept with; one that names another state (USER.DAT
// changed by a sysop's tool, a restored backup, an older door, a node
// killed between its write and the index's) is stale. A page whose
// checksum fails, a file shorter than its pages, a record that does not
// hold the name the index files there: it is damaged. A stale, damaged or
// missing index is made again from one scan of USER.DAT, read without the
// ledger's gate so that the other nodes' calls go on meanwhile; so no
// state of it can find the wrong player or lose one. The index never ends
// a call: when it cannot be read or written, the ledger is scanned.
//
// Every use is under the ledger's gate (player_record.h), with the index
// locked while it is used, so that a network file system brings each
// node's view of it up to date. Like every game file it is never opened
// through a symbolic link.
//
// Format: pages of 4,096 bytes, numbers little-endian. A name's hash h is
// IndexHash(seed, the name's 30-byte field as USER.DAT holds it).
//   page 0, the header:
//     0    8  "KNBOXIX1"
//     8    4  checksum: the low half of IndexHash(0, bytes 12 to 127)
//     12   4  the number of pages in the file
//     16   8  the seed of the names' hashes
//     24   8  USER.DAT's device          \  the state of USER.DAT the index
//     32   8  its inode                   | was last kept with; all zero
//     40   8  its length                  | when it was kept with none,
//     48   8  its change time (ns)        | so that it is stale
//     56   8  its modification time (ns) /
//     64   8  the door's writes over records already in USER.DAT, counted
//     72   4  the champion's record: the first with the highest best cash
//             above 0; 0 when none is above 0; FFFFFFFF when not known
//     76   4  his best cash
//     80   4  d, the directory's depth
//     84   4  the directory's first page
//     88  40  zeros
//   the directory: 2^d entries of 4 bytes from its first page on; entry i
//     is the page of the bucket for the names whose hash's top d bits are i.
//   a bucket page:
//     0    4  checksum: the low half of IndexHash(seed ^ page, bytes 4 to
//             the end of its last slot)
//     4    4  p: the top k bits that its names' hashes share
//     8    2  k, its depth (at most d)
//     10   2  n, its slots (at most 510)
//     12   4  zeros
//     16 8×n  the slots, in the order of their records: a name's hash's
//             top 32 bits and the number of a record that holds the name;
//             the name's first record is the first of its slots (a name
//             USER.DAT holds more than once may have more)
#pragma once

#include <cstdint>
#include <string_view>

#include "services/clock.h"
#include "services/files/record_file.h"

namespace knbox {

constexpr const char* kPlayerIndexFile = "USER.IDX";
// The index a scan makes, written here and then renamed to USER.IDX; and
// the index it replaces, set aside while the scan is made, then deleted.
constexpr const char* kStagedIndexFile = "USER.IDX.new";
constexpr const char* kStaleIndexFile = ".USER.IDX.stale";

// The hash of the format: of bytes, under seed.
uint64_t IndexHash(uint64_t seed, std::string_view bytes);

// The first record (from 1) filed under key (a PlayerKey), 0 when none is.
// Called with ledger's gate held (ledger.lock); a scan that makes the index
// again lets the gate go meanwhile and takes it again, and may open
// USER.DAT anew (ledger.file) when it was replaced meanwhile.
int64_t FindInLedger(LockedFile& ledger, std::string_view key, Clock& clock);

// Writes record r (an existing one or a new one past the end) with the
// gate held, and keeps the index in step.
void WriteToLedger(RecordFile& ledger, int64_t r, std::string_view record);

// The month's champion: the first record with the highest best cash above
// 0, 0 when none is above 0; the index's when it is sound, else by a scan.
// With the gate held.
int64_t ChampionOfLedger(const RecordFile& ledger);

}  // namespace knbox
