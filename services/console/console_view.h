// Draws the screen model on a real terminal with ncursesw and reads its
// keyboard. CP437 cells are shown as their Unicode glyphs, PC attributes as
// curses colour pairs with bold for bright and blink for blink. Only rows
// the model marks as changed are drawn again.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "services/console/key_decoder.h"
#include "services/console/screen_model.h"

namespace knbox {

class ConsoleView {
 public:
  // The terminal at path in full-screen mode; nothing, with the reason in
  // why, when it is no terminal or no terminal type fits it.
  static std::unique_ptr<ConsoleView> Open(const std::string& path, std::string& why);
  ~ConsoleView();
  ConsoleView(const ConsoleView&) = delete;
  ConsoleView& operator=(const ConsoleView&) = delete;

  int Fd() const { return fd_; }
  void Draw(ScreenModel& screen);
  TerminalInput Read();
  // The terminal changed size or was written over: draw everything again.
  void Invalidate(ScreenModel& screen);
  void DiscardInput();
  void Beep();
  // The terminal has gone away (hung up or closed).
  bool HungUp() const;
  // Lines written on the terminal after full-screen mode ends, unless the
  // terminal is standard error (whose owner writes them there).
  void LeaveLines(const std::vector<std::string>& lines) { parting_lines_ = lines; }
  // Leaves full-screen mode for a program that uses the terminal itself.
  void Suspend();
  void Resume(ScreenModel& screen);

 private:
  struct Impl;
  explicit ConsoleView(std::unique_ptr<Impl> impl);
  void DrawRow(const ScreenModel& screen, int row);
  void DrawSizeNotice();
  void FollowSize(ScreenModel& screen);

  std::unique_ptr<Impl> impl_;
  int fd_ = -1;
  int drawn_row_ = 0;
  int drawn_column_ = 0;
  int drawn_visibility_ = -1;
  std::vector<std::string> parting_lines_;
};

}  // namespace knbox
