// Many nodes of one BBS on one play directory, as a busy evening runs them:
// each node a real knbox with its own caller, line and drop file (in a
// folder of the node's own), every game file shared. A test brings the nodes
// to one prompt, then presses the same key on all of them at once, so that
// they race for the shared files at a moment the test chooses rather than
// by chance.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/call.h"

namespace knbox::e2e {

// The configuration every node reads: 10 games a day, 1000 to start with.
inline const std::vector<std::string> kNodeGameItems = {"0", "N", "10", "1000", "N", "NONE"};

// Node n's DOOR.SYS (in folder "node<n>") for the caller, its configuration
// "node<n>.cfg", and the node's call started on them, headless, with the
// clock faked as faketime says (or, with clock, the clock the test sets);
// options are the command line's after the configuration file.
std::unique_ptr<Call> StartNode(const PlayDir& dir, int node, const std::string& caller, const std::string& faketime,
                                int minutes_left = 60, const std::vector<std::string>& game_items = kNodeGameItems,
                                const std::vector<std::string>& options = {}, const SteppedClock* clock = nullptr);

class Nodes {
 public:
  // Nodes 1 to callers.size(), one caller each.
  Nodes(const PlayDir& dir, const std::vector<std::string>& callers, const std::string& faketime,
        const std::vector<std::string>& game_items = kNodeGameItems, const std::vector<std::string>& options = {});

  size_t Count() const { return calls_.size(); }
  Call& operator[](size_t i) { return *calls_[i]; }

  // Every node has answered the probe and waits at the intro screen's pause.
  bool AllAtIntro();
  // The keys to every node, one node right after the other.
  void SendAll(std::string_view keys);
  // Waits until every node shows text after its mark; the nodes are read
  // in turn so that none stalls on a full line. why names the first
  // node that never showed it.
  bool AllShow(std::string_view text, std::string& why);
  // The exit code of every node once all have ended (-1 for one that did
  // not end in time).
  std::vector<int> WaitAll();

 private:
  std::vector<std::unique_ptr<Call>> calls_;
};

}  // namespace knbox::e2e
