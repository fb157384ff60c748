/*
 * Feeds terminal input to a KeyDecoder step by step and compares the PC keys that come out, with
 * no terminal involved. One table covers plain characters, curses key codes, Alt combinations and
 * CP437 conversion. The decoder has state: an Escape is held until the following input shows
 * whether it stood alone or began an Alt key, so the order of inputs within a case matters.
 */
#include "services/console/key_decoder.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "services/console/pc_keys.h"

namespace knbox {
namespace {

using Kind = TerminalInput::Kind;

TerminalInput Char(uint32_t code) { return {Kind::kCharacter, code}; }
// The kind keeps key codes apart from characters, as the same number can occur as both.
TerminalInput Code(int code) { return {Kind::kKeyCode, static_cast<uint32_t>(code)}; }
// Stands for a read that found nothing, which is what settles a lone Escape.
const TerminalInput kNothing{};
const TerminalInput kResized{Kind::kResized, 0};

// Extended keys are two bytes, a zero and then the scan code.
std::string Ext(int scan_code) { return std::string(1, '\0') + static_cast<char>(scan_code); }

struct DecodeCase {
  const char* name;
  std::vector<TerminalInput> inputs;
  // Only the non-empty results, in order; an input that is dropped or held back leaves no entry.
  std::vector<std::string> keys;
};
void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }

// Escape then n gives one Alt-N, while Escape then nothing gives Escape. A resize in between
// leaves the Escape held. An unused Alt letter uses up the Escape, so Escape, a, b gives just b. A
// character outside CP437 gives no key, not a question mark.
const DecodeCase kCases[] = {
    {"letter", {Char('a')}, {"a"}},
    {"printable punctuation", {Char('~'), Char(' ')}, {"~", " "}},
    {"carriage return is Enter", {Char('\r')}, {"\r"}},
    {"line feed is Enter", {Char('\n')}, {"\r"}},
    {"keypad Enter", {Code(KEY_ENTER)}, {"\r"}},
    {"Ctrl-H is Backspace", {Char(8)}, {"\b"}},
    {"Delete character is Backspace", {Char(127)}, {"\b"}},
    {"Backspace key", {Code(KEY_BACKSPACE)}, {"\b"}},
    {"control characters as themselves", {Char(1), Char('\t'), Char(26)}, {"\x01", "\t", "\x1a"}},
    {"a zero character is dropped", {Char(0), Char('z')}, {"z"}},
    {"F3", {Code(KEY_F(3))}, {Ext(scan::kF3)}},
    {"F4", {Code(KEY_F(4))}, {Ext(scan::kF4)}},
    {"F5", {Code(KEY_F(5))}, {Ext(scan::kF5)}},
    {"F7", {Code(KEY_F(7))}, {Ext(scan::kF7)}},
    {"F8", {Code(KEY_F(8))}, {Ext(scan::kF8)}},
    {"F9", {Code(KEY_F(9))}, {Ext(scan::kF9)}},
    {"F10", {Code(KEY_F(10))}, {Ext(scan::kF10)}},
    {"Home", {Code(KEY_HOME)}, {Ext(scan::kHome)}},
    {"keypad Home", {Code(KEY_A1)}, {Ext(scan::kHome)}},
    {"arrows",
     {Code(KEY_UP), Code(KEY_DOWN), Code(KEY_LEFT), Code(KEY_RIGHT)},
     {Ext(scan::kUp), Ext(scan::kDown), Ext(scan::kLeft), Ext(scan::kRight)}},
    {"keys the door has no use for",
     {Code(KEY_F(1)), Code(KEY_F(6)), Code(KEY_NPAGE), Code(KEY_DC), Code(KEY_END)},
     {}},
    {"a lone Escape", {Char(27), kNothing}, {"\x1b"}},
    {"Escape waits for the next read", {Char(27)}, {}},
    {"Alt-N", {Char(27), Char('n')}, {Ext(scan::kAltN)}},
    {"Alt-N with shift", {Char(27), Char('N')}, {Ext(scan::kAltN)}},
    {"Alt-X", {Char(27), Char('x')}, {Ext(scan::kAltX)}},
    {"Alt-X with shift", {Char(27), Char('X')}, {Ext(scan::kAltX)}},
    {"other Alt letters are dropped and what follows is ordinary", {Char(27), Char('a'), Char('b')}, {"b"}},
    {"Alt with a function key is dropped", {Char(27), Code(KEY_UP), Char('q')}, {"q"}},
    {"n without Escape is a letter", {Char('n'), Char('x')}, {"n", "x"}},
    {"two Escapes apart", {Char(27), kNothing, Char(27), kNothing}, {"\x1b", "\x1b"}},
    {"a resize does not decide an Escape", {Char(27), kResized, kNothing}, {"\x1b"}},
    {"accented letter as its CP437 byte", {Char(0x00E9)}, {"\x82"}},
    {"one half", {Char(0x00BD)}, {"\xab"}},
    {"a character CP437 lacks is dropped", {Char(0x4E2D), Char(0x20AC)}, {}},
    {"a question mark is a question mark", {Char('?')}, {"?"}},
    {"nothing waiting", {kNothing, kNothing}, {}},
};

class KeyDecoderTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(KeyDecoderTest, GivesPcKeys) {
  const DecodeCase& c = GetParam();
  // A new decoder for each case, so an Escape still held at the end of one cannot change the next.
  KeyDecoder decoder;
  std::vector<std::string> keys;
  for (const TerminalInput& input : c.inputs) {
    std::string key = decoder.Decode(input);
    if (!key.empty()) keys.push_back(key);
  }
  EXPECT_EQ(keys, c.keys) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyDecoderTest, ::testing::ValuesIn(kCases));

TEST(KeyDecoderTest, EscapePendingUntilTheNextRead) {
  KeyDecoder decoder;
  EXPECT_FALSE(decoder.EscapePending());
  // The result is ignored here; the table already checks that a first Escape gives no key yet.
  decoder.Decode(Char(27));
  EXPECT_TRUE(decoder.EscapePending());
  // An empty read is enough to end the wait.
  decoder.Decode(kNothing);
  EXPECT_FALSE(decoder.EscapePending());
}

}  // namespace
}  // namespace knbox
