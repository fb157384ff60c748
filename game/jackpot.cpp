// The jackpot shared by every player of the door.
//
// JACKPOT.DAT: 128-byte records, only record 1 used; bytes 0 to 3 hold the
// jackpot as a 32-bit signed little-endian integer. Only those 4 bytes are
// ever written, so a file the game created is 4 bytes long.
#include "game/game.h"
#include "services/number_text.h"
#include "services/text_helpers.h"

namespace knbox {
namespace {

constexpr int kJackpotRecordLength = 128;

std::string JackpotBytes(int32_t jackpot) {
  std::string bytes(4, '\0');
  PutInt32(bytes, 0, jackpot);
  return bytes;
}

}  // namespace

void Game::LoadJackpot() {
  RecordFile file(kJackpotFile, kJackpotRecordLength);
  if (file.FileLength() > 0) {
    state.Jackpot = GetInt32(file.Read(1), 0);
  } else {
    state.Jackpot = kJackpotStart;
    file.Write(1, JackpotBytes(state.Jackpot));
  }
  if (UpperCase(state.MonthlyJackpotReset) == "Y" && state.NewMonth) state.Jackpot = kJackpotStart;
  state.JackpotText = NumberText(state.Jackpot);
  door.CloseConfig();
}

void Game::SaveJackpot() {
  RecordFile file(kJackpotFile, kJackpotRecordLength);
  file.Write(1, JackpotBytes(state.Jackpot));
}

}  // namespace knbox
