/*
 * Checks reading and writing DOS-style text files: lines, comma-separated items and numbers,
 * whole-file replacement, and appending. Reader tests mostly parse bytes held in memory, and the
 * file tests then cover name lookup, failures and what ends up on disk. A reader keeps one
 * position shared by all its read calls, so lines, items and numbers can be mixed. A writer
 * gathers text first and touches the disk when ReplaceFile or AppendTo is called. Ctrl-Z (0x1A)
 * marks the end of the text for reading, and for appending too.
 */
#include "services/files/text_file.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/failure.h"
#include "services/number_text.h"
#include "tests/fakes/temp_dir.h"
#include "tests/support/failure_code.h"

namespace knbox {
namespace {

using testing::FailureCode;
using testing::TempDir;
using Texts = std::vector<std::string>;

// The explicit size keeps NULs that a conversion from a plain literal would stop at.
std::string Bytes(const char* text, size_t size) { return std::string(text, size); }

// AtEnd has to be asked before each read, because reading at the end is a failure and not an empty
// line.
Texts AllLines(TextReader& reader) {
  Texts lines;
  while (!reader.AtEnd()) lines.push_back(reader.ReadLine());
  return lines;
}

Texts AllItems(TextReader& reader) {
  Texts items;
  while (!reader.AtEnd()) items.push_back(reader.ReadItem());
  return items;
}

// The order of a directory listing is unspecified, so this suits comparisons with a single
// expected name. It shows leftover temporaries as well.
std::vector<std::string> DirectoryEntries() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename());
  return names;
}

TEST(TextReaderTest, WholeLines) {
  struct Case {
    const char* name;
    std::string bytes;
    Texts lines;
    // True when the text has line ends and all of them are lone LFs; a single CR anywhere, or no
    // line end at all, makes it false.
    bool lf_ends;
  };
  // CR LF is one line end but LF CR is two, with an empty line between. In the NUL case a NUL
  // follows the last line end, so the reader is not yet at its end and gives one more, empty line.
  // Some literals are split after \x1A because a following letter such as c would be read as part
  // of the hex escape.
  const Case cases[] = {
      {"CR LF", "a\r\nb\r\n", {"a", "b"}, false},
      {"lone CR", "a\rb\r", {"a", "b"}, false},
      {"lone LF", "a\nb\n", {"a", "b"}, true},
      {"mixed", "a\r\nb\nc\r", {"a", "b", "c"}, false},
      {"empty lines", "a\r\n\r\nb\r\n", {"a", "", "b"}, false},
      {"LF then CR", "a\n\rb", {"a", "", "b"}, false},
      {"CR LF then LF", "a\r\n\n", {"a", ""}, false},
      {"no last line end", "a\r\nlast", {"a", "last"}, false},
      {"only a last line", "last", {"last"}, false},
      {"Ctrl-Z ends the text",
       "a\r\nb\x1A"
       "c\r\n",
       {"a", "b"},
       false},
      {"Ctrl-Z first",
       "\x1A"
       "a\r\n",
       {},
       false},
      {"empty file", "", {}, false},
      {"NULs dropped", Bytes("a\0b\0\r\n\0", 7), {"ab", ""}, false},
      {"spaces quotes commas kept", "  sp, \"q\"  \r\n", {"  sp, \"q\"  "}, false},
      {"LF lines ending in Ctrl-Z", "a\nb\n\x1A", {"a", "b"}, true},
  };
  for (const Case& c : cases) {
    TextReader reader = TextReader::FromBytes(c.bytes);
    EXPECT_EQ(AllLines(reader), c.lines) << "case " << c.name;
    EXPECT_EQ(reader.LfLineEnds(), c.lf_ends) << "case " << c.name;
    EXPECT_EQ(FailureCode([&] { reader.ReadLine(); }), kInputPastEnd) << "case " << c.name;
  }
}

TEST(TextReaderTest, LongLinesAreCut) {
  // The ten surplus characters are dropped, not handed over as a line of their own. Items are cut
  // the same way, up to the next comma.
  std::string bytes = std::string(TextReader::kMostLine + 10, 'x') + "\r\nnext\r\n";
  TextReader reader = TextReader::FromBytes(bytes);
  EXPECT_EQ(reader.ReadLine(), std::string(TextReader::kMostLine, 'x'));
  EXPECT_EQ(reader.ReadLine(), "next");
  TextReader items = TextReader::FromBytes(std::string(TextReader::kMostLine + 1, 'y') + ",z");
  EXPECT_EQ(items.ReadItem().size(), TextReader::kMostLine);
  EXPECT_EQ(items.ReadItem(), "z");
}

TEST(TextReaderTest, DelimitedItems) {
  struct Case {
    const char* name;
    std::string bytes;
    Texts items;
  };
  // A comma always promises another item, so two commas and a line end give three empty ones.
  // Spaces are trimmed outside quotes but kept inside them. A line of blanks still counts as one
  // empty item, because the reader is not at its end before reading it.
  const Case cases[] = {
      {"commas and lines", "JOHN SMITH,CITY\r\nNEXT\r\n", {"JOHN SMITH", "CITY", "NEXT"}},
      {"spaces around", "  a  ,  b  \r\nc", {"a", "b", "c"}},
      {"quoted keeps commas", "\"Smith, John\",5\r\n", {"Smith, John", "5"}},
      {"spaces after quote", "\"x\"  ,y", {"x", "y"}},
      {"leading spaces kept in quotes", "\"  x \"\r\n", {"  x "}},
      {"empty before line end", "a,\r\nb", {"a", "", "b"}},
      {"empty items", ",,\r\n", {"", "", ""}},
      {"lone LF lines", "a\nb\n", {"a", "b"}},
      {"lone CR lines", "a\rb\r", {"a", "b"}},
      {"unclosed quote stops at the line end", "\"open\r\nnext\r\n", {"open", "next"}},
      {"text after a quote is the next item", "\"a\"b,c", {"a", "b", "c"}},
      {"Ctrl-Z ends the text",
       "a\x1A"
       "b",
       {"a"}},
      {"NULs dropped", Bytes("x\0y,z", 5), {"xy", "z"}},
      {"blank last line", "   ", {""}},
      {"tabs are not spaces", "\ta\t,b", {"\ta\t", "b"}},
  };
  for (const Case& c : cases) {
    TextReader reader = TextReader::FromBytes(c.bytes);
    EXPECT_EQ(AllItems(reader), c.items) << "case " << c.name;
    EXPECT_EQ(FailureCode([&] { reader.ReadItem(); }), kInputPastEnd) << "case " << c.name;
  }
}

TEST(TextReaderTest, NumericItemsEndAtASpace) {
  // A space ends a number, so "12 34" is two. In "-3 ," the space and the comma together are one
  // separator, or an extra item would appear. &H10 is hexadecimal, 16.
  TextReader reader = TextReader::FromBytes(" 5, -3 ,7\r\n12 34\r\n&H10,2.5E1\n");
  std::vector<double> numbers;
  while (!reader.AtEnd()) numbers.push_back(reader.ReadNumber());
  EXPECT_EQ(numbers, (std::vector<double>{5, -3, 7, 12, 34, 16, 25}));
  EXPECT_EQ(FailureCode([&] { reader.ReadNumber(); }), kInputPastEnd);
}

TEST(TextReaderTest, ItemsThenTheRestOfALine) {
  // Reading "b" also takes its line end; otherwise the ReadLine that follows would return an empty
  // rest of line.
  TextReader reader = TextReader::FromBytes("a, b\r\nrest, of \"line\"\r\n7\r\n");
  EXPECT_EQ(reader.ReadItem(), "a");
  EXPECT_EQ(reader.ReadItem(), "b");
  EXPECT_EQ(reader.ReadLine(), "rest, of \"line\"");
  EXPECT_EQ(reader.ReadNumber(), 7);
  EXPECT_TRUE(reader.AtEnd());
}

class TextFileTest : public ::testing::Test {
 protected:
  TempDir dir_;
};

TEST_F(TextFileTest, OpenReadsTheFileByItsDosName) {
  std::filesystem::create_directory("PCB");
  TempDir::Write("PCB/DOOR.SYS", "COM1:\nLOCAL\n");
  TextReader reader = TextReader::Open("pcb\\door.sys");
  EXPECT_EQ(AllLines(reader), (Texts{"COM1:", "LOCAL"}));
  EXPECT_TRUE(reader.LfLineEnds());
}

TEST_F(TextFileTest, OpenFailures) {
  std::filesystem::create_directory("FOLDER");
  struct Case {
    const char* name;
    int code;
  };
  // A missing file and a missing folder give different codes. Both ways of reading must agree on
  // each case.
  const Case cases[] = {
      {"MISSING.TXT", kFileNotFound},
      {"FOLDER\\MISSING.TXT", kFileNotFound},
      {"NOFOLDER\\MISSING.TXT", kPathNotFound},
      {"FOLDER", kPathFileAccessError},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FailureCode([&] { TextReader::Open(c.name); }), c.code) << "case " << c.name;
    EXPECT_EQ(FailureCode([&] { ReadFileBytes(c.name); }), c.code) << "case " << c.name;
  }
}

TEST_F(TextFileTest, ReadFileBytesKeepsEveryByte) {
  // NUL, CR, LF and Ctrl-Z all have a meaning to TextReader; the raw read must pass them through
  // unchanged.
  std::string bytes = Bytes(
      "A\0\r\n\x1A"
      "B",
      6);
  TempDir::Write("RAW.SCR", bytes);
  EXPECT_EQ(ReadFileBytes("raw.scr"), bytes);
}

TEST(TextWriterTest, LinesEndAsAsked) {
  // NumberItem puts a space on each side of 5. Raw, further down, adds no line end.
  TextWriter dos;
  dos.Line(NumberItem(5));
  dos.Line("JOHN");
  EXPECT_EQ(dos.Text(), " 5 \r\nJOHN\r\n");
  TextWriter unix_lines("\n");
  unix_lines.Line("a");
  unix_lines.Raw("b");
  EXPECT_EQ(unix_lines.Text(), "a\nb");
}

TEST_F(TextFileTest, ReplaceFileLeavesOnlyTheNewText) {
  // The old text is far longer than the new, so a leftover tail would show. The file's mode has to
  // survive the replacement as well.
  TempDir::Write("KNBOX.BLT", std::string(5000, 'o'));
  chmod("KNBOX.BLT", 0640);
  TextWriter writer;
  writer.Line("new");
  writer.ReplaceFile("knbox.blt");
  EXPECT_EQ(TempDir::Read("KNBOX.BLT"), "new\r\n");
  // One entry proves two things: no temporary was left, and the lower-case name found the existing
  // file instead of making another.
  EXPECT_EQ(DirectoryEntries(), (std::vector<std::string>{"KNBOX.BLT"}));
  struct stat info {};
  ASSERT_EQ(stat("KNBOX.BLT", &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(TextFileTest, ReplaceFileCreatesAMissingFile) {
  std::filesystem::create_directory("OUT");
  TextWriter writer;
  writer.Line("x");
  // With no file to match, the new one keeps the spelling it was given.
  writer.ReplaceFile("OUT\\New.Txt");
  EXPECT_EQ(TempDir::Read("OUT/New.Txt"), "x\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("OUT"), {}), 1);
}

TEST_F(TextFileTest, ReplaceFileFailuresLeaveNoTemporary) {
  std::filesystem::create_directory("ADIR");
  // The file inside makes the folder non-empty, and its content shows that the failed replacement
  // did not disturb it.
  TempDir::Write("ADIR/KEEP", "k");
  struct Case {
    const char* name;
    int code;
  };
  const Case cases[] = {
      {"NOFOLDER\\X.TXT", kPathNotFound},
      {"ADIR", kPathFileAccessError},
  };
  TextWriter writer;
  writer.Line("x");
  for (const Case& c : cases) {
    EXPECT_EQ(FailureCode([&] { writer.ReplaceFile(c.name); }), c.code) << "case " << c.name;
    EXPECT_EQ(DirectoryEntries(), (std::vector<std::string>{"ADIR"})) << "case " << c.name;
    EXPECT_EQ(TempDir::Read("ADIR/KEEP"), "k") << "case " << c.name;
  }
}

// Where no temporary can be made beside it (here its name would be too
// long for the folder; a read-only folder does the same), the file itself
// is written over and cut to the new text.
TEST_F(TextFileTest, ReplaceFileRewritesInPlaceWhereNoTemporaryCanBeMade) {
  // Common Linux file systems allow 255 bytes in a name, so this one is valid but leaves room for
  // only five more.
  const std::string name(250, 'D');
  TempDir::Write(name, std::string(5000, 'o'));
  struct stat before {
  }, after{};
  ASSERT_EQ(stat(name.c_str(), &before), 0);
  TextWriter writer;
  writer.Line("new");
  writer.ReplaceFile(name);
  EXPECT_EQ(TempDir::Read(name), "new\r\n");
  ASSERT_EQ(stat(name.c_str(), &after), 0);
  // The same inode means the existing file was written over; renaming a temporary onto it would
  // have changed the number.
  EXPECT_EQ(after.st_ino, before.st_ino) << "replaced, not rewritten";
  EXPECT_EQ(DirectoryEntries(), (std::vector<std::string>{name}));
}

TEST_F(TextFileTest, FailuresNameTheirFile) {
  TextWriter writer;
  writer.Line("x");
  try {
    writer.ReplaceFile("NOFOLDER\\X.TXT");
    ADD_FAILURE() << "wrote into a missing folder";
  } catch (const RuntimeFailure& failure) {
    // The subject is the translated path, with a forward slash.
    EXPECT_EQ(failure.subject, "NOFOLDER/X.TXT");
  }
  TempDir::Write("SHORT.CFG", "one line\r\n");
  TextReader reader = TextReader::Open("short.cfg");
  reader.ReadLine();
  try {
    reader.ReadLine();
    ADD_FAILURE() << "read past the end";
  } catch (const RuntimeFailure& failure) {
    EXPECT_EQ(failure.code, kInputPastEnd);
    // The name is spelled as it is on disk, not as the caller typed it.
    EXPECT_EQ(failure.subject, "SHORT.CFG");
  }
}

TEST_F(TextFileTest, AppendStartsAtTheEndOfTextMark) {
  struct Case {
    const char* name;
    bool exists;
    std::string before;
    std::string after;
  };
  const std::string x200(200, 'x');
  // The mark is looked for in the last 128 bytes. A mark followed by 127 bytes is just inside and
  // is cut away with everything behind it; one byte more and it stays, with the new line going
  // after it. Of two marks in reach, the first one counts.
  const Case cases[] = {
      {"missing file", false, "", "NEW\r\n"},
      {"empty file", true, "", "NEW\r\n"},
      {"no mark", true, "OLD\r\n", "OLD\r\nNEW\r\n"},
      {"mark at the end", true, "OLD\r\n\x1A", "OLD\r\nNEW\r\n"},
      {"bytes after the mark", true, "OLD\r\n\x1Ajunk behind", "OLD\r\nNEW\r\n"},
      {"first of two marks", true,
       "A\x1A"
       "B\x1A",
       "ANEW\r\n"},
      {"mark far from the end", true, "\x1A" + x200, "\x1A" + x200 + "NEW\r\n"},
      {"mark 128 bytes from the end", true, x200 + "\x1A" + std::string(127, 'y'), x200 + "NEW\r\n"},
      {"mark 129 bytes from the end", true, x200 + "\x1A" + std::string(128, 'y'),
       x200 + "\x1A" + std::string(128, 'y') + "NEW\r\n"},
  };
  for (const Case& c : cases) {
    // Each case starts without the previous one's file, which the missing-file case depends on.
    std::filesystem::remove("PORTICO.ERR");
    if (c.exists) TempDir::Write("PORTICO.ERR", c.before);
    TextWriter writer;
    writer.Line("NEW");
    writer.AppendTo("PORTICO.ERR");
    EXPECT_EQ(TempDir::Read("PORTICO.ERR"), c.after) << "case " << c.name;
  }
}

// Eight nodes log at once, one of them cutting a mark away first: every
// line arrives whole, each once.
TEST_F(TextFileTest, AppendsOfManyProcessesNeverInterleave) {
  constexpr int kProcesses = 8, kLines = 200;
  TempDir::Write("PORTICO.ERR", "OLD\r\n\x1A");
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0; i < kLines; ++i) {
        TextWriter writer;
        // Lengths vary from 40 to 89 dots, so overlapping or torn lines would not happen to fit
        // together.
        writer.Line("Portico: node " + std::to_string(p) + " line " + std::to_string(i) + " " +
                    std::string(static_cast<size_t>(40 + i % 50), '.'));
        writer.AppendTo("PORTICO.ERR");
      }
      // The child must leave at once: returning would run the rest of the test, and its fixture's
      // clean-up, in a second process.
      _exit(0);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    // All children have to finish before the log is read, or lines could still be arriving.
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::string log = TempDir::Read("PORTICO.ERR");
  ASSERT_EQ(log.substr(0, 5), "OLD\r\n");
  std::set<std::string> seen;
  // The check starts behind the five bytes of "OLD" and its line end; the mark that followed them
  // must be gone.
  size_t at = 5, lines = 0;
  while (at < log.size()) {
    const size_t end = log.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "a torn last line";
    const std::string line = log.substr(at, end - at);
    int p = -1, i = -1;
    ASSERT_EQ(std::sscanf(line.c_str(), "Portico: node %d line %d ", &p, &i), 2) << line;
    // Rebuilding the line from its own two numbers checks every character, dots included.
    EXPECT_EQ(line, "Portico: node " + std::to_string(p) + " line " + std::to_string(i) + " " +
                        std::string(static_cast<size_t>(40 + i % 50), '.'));
    seen.insert(line);
    ++lines;
    at = end + 2;
  }
  EXPECT_EQ(lines, static_cast<size_t>(kProcesses * kLines));
  // 1600 lines, all different, mean that none was lost and none written twice.
  EXPECT_EQ(seen.size(), static_cast<size_t>(kProcesses * kLines));
}

TEST_F(TextFileTest, AppendToAMissingFolderFails) {
  TextWriter writer;
  writer.Line("NEW");
  // Appending creates a missing file but not a missing folder.
  EXPECT_EQ(FailureCode([&] { writer.AppendTo("NOFOLDER\\LOG.TXT"); }), kPathNotFound);
}

}  // namespace
}  // namespace knbox
