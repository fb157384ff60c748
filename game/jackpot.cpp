// The jackpot shared by every player of the door.
//
// JACKPOT.DAT: 128-byte records, only record 1 used; bytes 0 to 3 hold the
// jackpot as a 32-bit signed little-endian integer. Only those 4 bytes are
// ever written, so a file the game created is 4 bytes long.
//
// Every node changes the jackpot: each change is made to the value in the
// file as it stands, under the file's lock, so no lost bet goes missing and
// no jackpot is paid twice. The panel shows the value a change left.
#include "game/game.h"
#include "services/dos.h"
#include "services/number_text.h"
#include "services/text_helpers.h"

namespace knbox {
namespace {

std::string JackpotBytes(int32_t jackpot) {
  std::string bytes(4, '\0');
  PutInt32(bytes, 0, jackpot);
  return bytes;
}

// A file another node's reset deleted meanwhile starts again, empty.
int32_t StoredJackpot(const RecordFile& file) {
  return file.FileLength() > 0 ? GetInt32(file.Read(1), 0) : kJackpotStart;
}

}  // namespace

void Game::LoadJackpot() {
  LockedFile jackpot = OpenLocked(kJackpotFile, kJackpotRecordLength, door.GetClock());
  const bool empty = jackpot.file.FileLength() == 0;
  state.Jackpot = StoredJackpot(jackpot.file);
  if (UpperCase(state.MonthlyJackpotReset) == "Y" && state.NewMonth) state.Jackpot = kJackpotStart;
  if (empty || state.Jackpot != StoredJackpot(jackpot.file)) {
    jackpot.file.Write(1, JackpotBytes(state.Jackpot));
  }
  state.JackpotText = NumberText(state.Jackpot);
  door.CloseConfig();
}

void Game::AddToJackpot(int32_t bet) {
  LockedFile jackpot = OpenLocked(kJackpotFile, kJackpotRecordLength, door.GetClock());
  state.Jackpot = AddMoney(StoredJackpot(jackpot.file), bet);
  jackpot.file.Write(1, JackpotBytes(state.Jackpot));
}

int32_t Game::JackpotNow() {
  if (FileExists(kJackpotFile) == 0) return kJackpotStart;
  const LockedFile jackpot = OpenLocked(kJackpotFile, kJackpotRecordLength, door.GetClock());
  return StoredJackpot(jackpot.file);
}

int32_t Game::TakeJackpot() {
  LockedFile jackpot = OpenLocked(kJackpotFile, kJackpotRecordLength, door.GetClock());
  const int32_t won = StoredJackpot(jackpot.file);
  state.Jackpot = kJackpotStart;
  jackpot.file.Write(1, JackpotBytes(state.Jackpot));
  return won;
}

}  // namespace knbox
