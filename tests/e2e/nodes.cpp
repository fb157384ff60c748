/*
 * Starts one door process per caller on a shared play directory and drives them as a group. The
 * constructor readies and starts the nodes one after the other; once AllAtIntro has succeeded, the
 * keys of SendAll find every node at the same pause. AllShow is the wait beneath AllAtIntro, and
 * WaitAll collects the exit codes at the end.
 */
#include "tests/e2e/nodes.h"

#include <chrono>
#include <filesystem>

#include "tests/support/drop_file_fixtures.h"

namespace knbox::e2e {
namespace {

using SteadyClock = std::chrono::steady_clock;

// How long one look at a node waits before the next node's turn.
constexpr Call::Ms kTurn{10};

}  // namespace

std::unique_ptr<Call> StartNode(const PlayDir& dir, int node, const std::string& caller, const std::string& faketime,
                                int minutes_left, const std::vector<std::string>& game_items,
                                const std::vector<std::string>& options_after, const SteppedClock* clock) {
  const std::string folder = "node" + std::to_string(node);
  std::filesystem::create_directories(dir.File(folder));
  std::vector<std::string> door_sys = DoorSysLines("COM2:", "9600", minutes_left);
  // Elements count from 0: element 3 is the fourth line of DOOR.SYS and element 9 the tenth.
  door_sys[3] = std::to_string(node);
  door_sys[9] = caller;
  dir.Write(folder + "/DOOR.SYS", PlayDir::Lines(door_sys));
  const std::string config = folder + ".cfg";
  dir.WriteConfig(config, dir.File(folder + "/DOOR.SYS"), game_items);
  CallOptions options;
  options.args = {config};
  options.args.insert(options.args.end(), options_after.begin(), options_after.end());
  options.faketime = faketime;
  options.clock = clock;
  options.console = false;
  return std::make_unique<Call>(dir, options);
}

Nodes::Nodes(const PlayDir& dir, const std::vector<std::string>& callers, const std::string& faketime,
             const std::vector<std::string>& game_items, const std::vector<std::string>& options) {
  dir.AddBundledScreens();
  for (size_t i = 0; i < callers.size(); ++i) {
    calls_.push_back(StartNode(dir, static_cast<int>(i + 1), callers[i], faketime, 60, game_items, options));
  }
}

bool Nodes::AllAtIntro() {
  std::string why;
  // The probe asks for the cursor position. The answer, row 1 column 1, goes out only once every
  // node has asked, so no node runs ahead to the pause.
  if (!AllShow("\x1b[6n", why)) return false;
  for (auto& call : calls_) call->Send("\x1b[1;1R");
  return AllShow("Press ", why);
}

void Nodes::SendAll(std::string_view keys) {
  for (auto& call : calls_) call->Send(keys);
}

// One deadline covers all the nodes and is checked after a full pass, so three silent nodes
// overrun it by about 30 ms. A node already seen is not asked again, or left would count it twice.
// With no nodes the result is true at once.
bool Nodes::AllShow(std::string_view text, std::string& why) {
  std::vector<bool> shown(calls_.size(), false);
  const auto until = SteadyClock::now() + Call::kDeadline;
  for (size_t left = calls_.size(); left > 0;) {
    for (size_t i = 0; i < calls_.size(); ++i) {
      if (!shown[i] && calls_[i]->WaitFor(text, kTurn)) {
        shown[i] = true;
        --left;
      }
    }
    if (left > 0 && SteadyClock::now() >= until) {
      for (size_t i = 0; i < calls_.size(); ++i) {
        if (!shown[i]) {
          why = "node " + std::to_string(i + 1) + " never showed it; it shows:\n" + calls_[i]->SinceMark();
          break;
        }
      }
      return false;
    }
  }
  return true;
}

std::vector<int> Nodes::WaitAll() {
  std::vector<int> codes;
  // The codes stand in node order: codes[0] is node 1's.
  for (auto& call : calls_) codes.push_back(call->Wait());
  return codes;
}

}  // namespace knbox::e2e
