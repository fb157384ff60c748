// A text from outside the door (a drop file, a game file a sysop may edit)
// as screens, log lines and shared files show it: its control bytes (0 to 31
// and 127) are blanks, so none acts as a terminal command on another screen.
// A ShownText is made only by cleaning, once, where the text comes in; a
// sink that takes one cannot be handed a text that was not cleaned.
#pragma once

#include <string>
#include <string_view>

namespace knbox {

class ShownText {
 public:
  ShownText() = default;
  explicit ShownText(std::string_view outside);

  const std::string& Text() const { return text_; }
  // Nothing but blanks, or empty.
  bool Blank() const;

 private:
  std::string text_;
};

}  // namespace knbox
