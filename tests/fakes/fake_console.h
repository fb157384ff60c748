// A local console for unit tests: the real screen model, no view, a queue
// of local keys the test presses, and the nodes it was asked to serve.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "services/console/local_console.h"

namespace knbox::testing {

class FakeConsole : public LocalConsole {
 public:
  void Press(const std::string& key) { keys.push_back(key); }
  void PressScan(int scan_code) { keys.push_back(std::string(1, '\0') + static_cast<char>(scan_code)); }

  bool Attached() const override { return true; }
  std::string ReadKey() override {
    if (keys.empty()) return "";
    std::string k = keys.front();
    keys.pop_front();
    return k;
  }
  bool KeyWaiting() override { return !keys.empty(); }
  void FlushKeyboard() override { keys.clear(); }
  void Bell() override { bells++; }
  void Refresh() override {}
  bool RunShell() override {
    shells++;
    return true;
  }
  int PollFd() const override { return -1; }
  void ShowCallStatus(const CallStatus& shown) override { status = shown; }
  std::string ServeNode(int node) override {
    served_nodes.push_back(node);
    return serve_refusal;
  }

  std::deque<std::string> keys;
  int bells = 0;
  int shells = 0;
  CallStatus status;
  std::vector<int> served_nodes;
  std::string serve_refusal;  // what ServeNode answers
};

}  // namespace knbox::testing
