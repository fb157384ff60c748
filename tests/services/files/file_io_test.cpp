// Files opened where links are refused, as the game opens its own: a
// symbolic link at the name, to a file or to nothing, is error 75 naming
// the name, "is a symbolic link", and neither the link nor what it points
// at is touched; where links are followed, as for a BBS's files, it is
// used as before.
#include "services/files/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "services/clock.h"
#include "services/failure.h"
#include "services/files/record_file.h"
#include "services/files/text_file.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/temp_dir.h"

namespace knbox {
namespace {

using testing::TempDir;

constexpr const char* kOutside = "the sysop's own text";

// The failure operation ends in, if any.
std::optional<RuntimeFailure> FailureOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const RuntimeFailure& failure) {
    return failure;
  }
  return std::nullopt;
}

struct Opening {
  const char* name;
  std::function<void(const std::string& name)> open;
};

std::vector<Opening> OpeningsWithLinksRefused() {
  static testing::FakeClock clock;
  return {
      {"a record file",
       [](const std::string& n) { RecordFile(n, 8, RecordFile::Access::kReadWrite, Links::kRefused); }},
      {"a record file to read",
       [](const std::string& n) { RecordFile(n, 8, RecordFile::Access::kRead, Links::kRefused); }},
      {"a shared file locked", [](const std::string& n) { OpenLocked(n, 8, clock); }},
      {"a text read", [](const std::string& n) { TextReader::Open(n, Links::kRefused); }},
      {"a text replaced",
       [](const std::string& n) {
         TextWriter text;
         text.Line("new");
         text.ReplaceFile(n, Links::kRefused);
       }},
      {"a text appended to",
       [](const std::string& n) {
         TextWriter text;
         text.Line("new");
         text.AppendTo(n, Links::kRefused);
       }},
  };
}

class LinksTest : public ::testing::Test {
 protected:
  TempDir dir;
};

TEST_F(LinksTest, ALinkIsRefusedAndLeftAsItWas) {
  struct Target {
    const char* name;
    bool exists;
  } targets[] = {{"to a file", true}, {"to nothing", false}};
  for (const Opening& opening : OpeningsWithLinksRefused()) {
    for (const Target& target : targets) {
      const std::string what = std::string(opening.name) + ", a link " + target.name;
      unlink("GAME.DAT");
      unlink("outside");
      if (target.exists) TempDir::Write("outside", kOutside);
      ASSERT_EQ(symlink("outside", "GAME.DAT"), 0);
      const std::optional<RuntimeFailure> failure = FailureOf([&] { opening.open("GAME.DAT"); });
      ASSERT_TRUE(failure) << what;
      EXPECT_EQ(failure->code, kPathFileAccessError) << what;
      EXPECT_EQ(failure->subject, "GAME.DAT") << what;
      EXPECT_EQ(failure->detail, "is a symbolic link") << what;
      EXPECT_TRUE(IsSymbolicLink("GAME.DAT")) << what;
      if (target.exists) {
        EXPECT_EQ(TempDir::Read("outside"), kOutside) << what;
      } else {
        EXPECT_FALSE(TempDir::Exists("outside")) << what << ": nothing made where it points";
      }
    }
  }
}

TEST_F(LinksTest, AFileOfItsOwnOpensAsBefore) {
  for (const Opening& opening : OpeningsWithLinksRefused()) {
    TempDir::Write("GAME.DAT", "old\r\n");
    EXPECT_FALSE(FailureOf([&] { opening.open("GAME.DAT"); })) << opening.name;
  }
}

// A BBS's own files (a drop file, a user file) may well be links.
TEST_F(LinksTest, WhereLinksAreFollowedALinkIsUsed) {
  TempDir::Write("outside", "old\r\n");
  ASSERT_EQ(symlink("outside", "DOOR.SYS"), 0);
  EXPECT_EQ(TextReader::Open("DOOR.SYS").ReadLine(), "old");
  TextWriter text;
  text.Line("new");
  text.AppendTo("DOOR.SYS");
  EXPECT_EQ(TempDir::Read("outside"), "old\r\nnew\r\n");
  RecordFile file("DOOR.SYS", 4);
  EXPECT_EQ(file.Read(1), "old\r");
}

}  // namespace
}  // namespace knbox
