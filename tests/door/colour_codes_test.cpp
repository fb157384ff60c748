/*
 * Checks the chain that turns marked-up text into ANSI colour. AnsiColour gives the two halves of
 * a sequence, ColourPrefix joins them and adds blinking, StripCodes takes modifiers out of the
 * plain copy, and ConvertSpans rewrites a coloured and a plain copy side by side. The order
 * matters: the coloured copy starts with its prefix and the plain copy has lost its modifiers
 * before ConvertSpans sees them.
 */
#include "door/colour_codes.h"

#include <gtest/gtest.h>

#include <string>

namespace knbox {
namespace {

struct AnsiColourCase {
  int fg, bg;
  bool graphics;
  std::string fore, back;
};

// PC colours and ANSI colours have red and blue swapped, so 1 becomes 34 and 4 becomes 31.
// Foregrounds 8 to 15 use the bold digit with the colour less 8: 9 gives 1;34. A foreground
// outside 0 to 15 becomes bright white, a background outside 0 to 7 becomes black, and without
// graphics the result is bright white on black whatever is asked.
TEST(AnsiColour, GivesTheForegroundAndBackgroundPieces) {
  const AnsiColourCase cases[] = {
      {0, 0, true, "\x1b[0;30;", "40m"},  {1, 1, true, "\x1b[0;34;", "44m"},   {2, 2, true, "\x1b[0;32;", "42m"},
      {3, 3, true, "\x1b[0;36;", "46m"},  {4, 4, true, "\x1b[0;31;", "41m"},   {5, 5, true, "\x1b[0;35;", "45m"},
      {6, 6, true, "\x1b[0;33;", "43m"},  {7, 7, true, "\x1b[0;37;", "47m"},   {8, 8, true, "\x1b[1;30;", "40m"},
      {9, 15, true, "\x1b[1;34;", "40m"}, {10, 0, true, "\x1b[1;32;", "40m"},  {11, 0, true, "\x1b[1;36;", "40m"},
      {12, 0, true, "\x1b[1;31;", "40m"}, {13, 0, true, "\x1b[1;35;", "40m"},  {14, 0, true, "\x1b[1;33;", "40m"},
      {15, 0, true, "\x1b[1;37;", "40m"}, {16, -1, true, "\x1b[1;37;", "40m"}, {-1, 4, true, "\x1b[1;37;", "41m"},
      {28, 0, true, "\x1b[1;37;", "40m"}, {4, 1, false, "\x1b[1;37;", "40m"},
  };
  for (const AnsiColourCase& c : cases) {
    auto [fore, back] = AnsiColour(c.fg, c.bg, c.graphics);
    EXPECT_EQ(fore, c.fore) << "fg " << c.fg << " bg " << c.bg << " graphics " << c.graphics;
    EXPECT_EQ(back, c.back) << "fg " << c.fg << " bg " << c.bg << " graphics " << c.graphics;
  }
}

struct PrefixCase {
  const char* name;
  int fg, bg;
  bool blink;
  std::string prefix;
};

// The blink digit 5 takes the place of the intensity digit. A bright colour therefore needs a
// steady copy first, whose bold stays in force when the blinking one follows; colour 7 has no bold
// to keep and gets the single sequence.
TEST(ColourPrefix, PutsTheBlinkDigitInTheRightCopy) {
  const PrefixCase cases[] = {
      {"steady white", 15, 0, false, "\x1b[1;37;40m"},
      {"blinking white keeps a bold copy", 15, 0, true, "\x1b[1;37;40m\x1b[5;37;40m"},
      {"blinking light grey", 7, 0, true, "\x1b[5;37;40m"},
      {"blinking red on blue", 4, 1, true, "\x1b[5;31;44m"},
      {"blinking yellow on cyan", 14, 3, true, "\x1b[1;33;46m\x1b[5;33;46m"},
  };
  for (const PrefixCase& c : cases) {
    EXPECT_EQ(ColourPrefix(c.fg, c.bg, c.blink, true), c.prefix) << "case " << c.name;
  }
}

struct StripCase {
  const char* name;
  std::string text, stripped;
};

// A modifier goes together with the code character behind it, but the closing character stays for
// ConvertSpans. In "**{x{" the first star is followed by another star, so it stays and the result
// is "*x{".
TEST(StripCodes, RemovesModifiersWithTheirCodeCharacter) {
  const StripCase cases[] = {
      {"star group", "*{B{", "B{"},
      {"percent group", "a%}b}", "ab}"},
      {"both modifiers", "%*@x@", "x@"},
      {"both modifiers reversed", "*%@x@", "x@"},
      {"modifier without a code", "50% off*", "50% off*"},
      {"doubled star keeps one", "**{x{", "*x{"},
      {"two groups", "*{a{ %^b^", "a{ b^"},
      {"group at the end", "ab*", "ab*"},
      {"empty", "", ""},
  };
  for (const StripCase& c : cases) {
    std::string text = c.text;
    StripCodes(text);
    EXPECT_EQ(text, c.stripped) << "case " << c.name;
  }
}

struct SpanCase {
  const char* name;
  std::string text;
  int fg;
  bool blink;
  std::string coloured, plain;
};

TEST(ConvertSpans, TurnsPairedSpansIntoColourSequences) {
  const std::string grey = "\x1b[0;37;40m";
  // What a closing character produces: a reset, then the text's own colours again.
  const std::string back = "\x1b[0m" + grey;
  const SpanCase cases[] = {
      {"yellow span", "{B{", 7, false, grey + "\x1b[0m\x1b[1;33;40mB" + back, "B"},
      {"dim span", "*{B{", 7, false, grey + "\x1b[0m\x1b[0;33;40mB" + back, "B"},
      {"blinking span", "%{B{", 7, false, grey + "\x1b[0m\x1b[1;33;40m\x1b[5;33;40mB" + back, "B"},
      {"dim blinking span", "%*{B{", 7, false, grey + "\x1b[0m\x1b[5;33;40mB" + back, "B"},
      {"blinking text restores its blink", "a{B{c", 7, true, "\x1b[5;37;40ma\x1b[0m\x1b[1;33;40mB\x1b[0m\x1b[5;37;40mc",
       "aBc"},
      {"lone code character", "a{b", 7, false, grey + "a{b", "a{b"},
      {"every code character", "@a@^b^|c|}d}~e~`f`", 7, false,
       grey + "\x1b[0m\x1b[1;36;40ma" + back + "\x1b[0m\x1b[1;31;40mb" + back + "\x1b[0m\x1b[1;35;40mc" + back +
           "\x1b[0m\x1b[1;37;40md" + back + "\x1b[0m\x1b[1;34;40me" + back + "\x1b[0m\x1b[1;32;40mf" + back,
       "abcdef"},
      {"inner span returns to the text's colours", "{a@b@c{", 7, false,
       grey + "\x1b[0m\x1b[1;33;40ma\x1b[0m\x1b[1;36;40mb" + back + "c" + back, "abc"},
      {"closing character inside another span", "{a}b{ }", 7, false,
       grey + "\x1b[0m\x1b[1;33;40ma\x1b[0m\x1b[1;37;40mb" + back + " " + back, "ab "},
  };
  for (const SpanCase& c : cases) {
    std::string coloured = ColourPrefix(c.fg, 0, c.blink, true) + c.text;
    std::string plain = c.text;
    // The plain copy loses its modifiers first, so "%{B{" becomes "B{" here and "B" after
    // ConvertSpans.
    if (c.text.find_first_of("*%") != std::string::npos) StripCodes(plain);
    ConvertSpans(coloured, plain, c.fg, 0, c.blink, true);
    EXPECT_EQ(coloured, c.coloured) << "case " << c.name;
    EXPECT_EQ(plain, c.plain) << "case " << c.name;
  }
}

// The span closes to the prompt's bright red, 1;31, and not to a fixed grey.
TEST(ConvertSpans, ShowsTheGameSPromptInBlinkingWhite) {
  std::string text = " Press (%}ENTER}) to Continue ";
  std::string coloured = ColourPrefix(12, 0, false, true) + text;
  std::string plain = text;
  StripCodes(plain);
  ConvertSpans(coloured, plain, 12, 0, false, true);
  EXPECT_EQ(coloured,
            "\x1b[1;31;40m Press (\x1b[0m\x1b[1;37;40m\x1b[5;37;40mENTER\x1b[0m\x1b[1;31;40m) "
            "to Continue ");
  EXPECT_EQ(plain, " Press (ENTER) to Continue ");
}

}  // namespace
}  // namespace knbox
