// The colour-code markup of the door's texts, as pure functions over bytes.
// A span is a code character, its text and the same character again; "*"
// before the opening character dims it by 8, "%" makes it blink. Spans turn
// into ANSI colour sequences in the coloured copy of a text and vanish from
// its plain copy; a code character without a partner stays as itself.
#pragma once

#include <string>
#include <utility>

namespace knbox {

// The ANSI sequence pieces that set fg (and its intensity) and bg; without
// graphics, bright white on black whatever is asked.
std::pair<std::string, std::string> AnsiColour(int fg, int bg, bool graphics = true);

// Removes the dim and blink modifiers ("*", "%", or both) together with the
// code character they stand before.
void StripCodes(std::string& text);

// The colour a code character gives its span, or -1 for other characters.
int SpanColour(char ch);

// The AnsiColour pieces of fg on bg, with the blink digit put in when
// blink is on (the pieces doubled first when fg is above 7).
std::string ColourPrefix(int fg, int bg, bool blink, bool graphics);

// Turns every paired span of coloured (which starts with the prefix of
// fg, bg and blink) into sequences that return to those colours after the
// span, left to right, and drops the pair's characters from plain.
void ConvertSpans(std::string& coloured, std::string& plain, int fg, int bg, bool blink, bool graphics);

}  // namespace knbox
