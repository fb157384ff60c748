// The game's side of the top-ten list: the caller's cash goes in under his
// full name, and the files carry the program's short name.
#include "bulletin/top_ten.h"
#include "game/game.h"

namespace knbox {

void Game::RecordCallerScore() {
  RecordScore(state.Cash, {door.caller.FullName, door.state.ShortName, door.state.Title, door.Now()});
}

std::string Game::TopTenName() const { return TopTenFileName(door.state.ShortName); }

std::string Game::BulletinName() const { return FreshBulletinPath(door.state.ShortName); }

std::string Game::AnsiBulletinName() const { return AnsiBulletinPath(BulletinName()); }

}  // namespace knbox
