// What another local user may put into a play directory that several
// services of a BBS share (mode 0777 here): symbolic links where the game
// keeps its files, pointing at a file of the sysop's, and a bulletin path
// in KNBOX.BUL that leads out of the play directory. Each link ends the
// call through the error trap, named to the sysop; the link and what it
// points at stay as they were. The bulletins go where KNBOX.BUL says only
// inside the play directory or the sysop's --bulletin-dir.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/call.h"
#include "tests/e2e/game_files.h"
#include "tests/support/drop_file_fixtures.h"

namespace knbox::e2e {
namespace {

const char* kSysopsText = "the sysop's own text, not the game's\r\n";

CallOptions Options() {
  CallOptions o;
  o.args = {"door.cfg"};
  o.console = false;
  o.faketime = "@2026-12-22 10:00:00 x10";
  o.stderr_to = CallOptions::Stderr::kFile;
  return o;
}

void SetUpNode(const PlayDir& dir) {
  chmod(dir.Path().c_str(), 0777);
  dir.AddBundledScreens();
  dir.Write("DOOR.SYS", PlayDir::Lines(DoorSysLines()));
  dir.WriteConfig("door.cfg", dir.File("DOOR.SYS"));
}

// Plays the call to its end as a caller who leaves at once would: the
// probe answered, Enter at every pause, Q at the command prompt. The exit
// code.
int PlayToTheEnd(Call& call) {
  call.AnswerProbe();
  call.WaitUntil([&] {
    const std::string since = call.SinceMark();
    if (since.find(") to Continue") != std::string::npos) {
      call.Mark();
      call.Send("\r");
    } else if (since.find(CommandPrompt()) != std::string::npos) {
      call.Mark();
      call.Send("Q");
    }
    return false;
  });
  return call.Wait();
}

bool IsLink(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

TEST(PlantedFiles, ALinkWhereTheGameKeepsAFileEndsTheCallNamingIt) {
  struct Case {
    const char* name;
    std::vector<std::string> links;
    std::string told_in;  // where the sysop reads it: KNBOX.LOG, or standard error
  } cases[] = {
      {"USER.DAT", {"USER.DAT"}, "KNBOX.LOG"},
      {"JACKPOT.DAT", {"JACKPOT.DAT"}, "KNBOX.LOG"},
      {"HOF.DAT", {"HOF.DAT"}, "KNBOX.LOG"},
      {"HOF.CHK", {"HOF.CHK"}, "KNBOX.LOG"},
      {"KNBOX.BUL", {"KNBOX.BUL"}, "KNBOX.LOG"},
      {"the plain bulletin", {"KNBOX.BLT"}, "KNBOX.LOG"},
      {"the ANSI bulletin", {"KNBOXG.BLT"}, "KNBOX.LOG"},
      {"PORTICO.ERR, after a failure", {"JACKPOT.DAT", "PORTICO.ERR"}, "KNBOX.LOG"},
      {"KNBOX.LOG", {"KNBOX.LOG"}, "standard error"},
  };
  for (const Case& c : cases) {
    PlayDir dir, elsewhere;
    SetUpNode(dir);
    for (const std::string& file : c.links) {
      elsewhere.Write(file, kSysopsText);
      ASSERT_EQ(symlink(elsewhere.File(file).c_str(), dir.File(file).c_str()), 0) << "case " << c.name;
    }
    Call call(dir, Options());
    EXPECT_EQ(PlayToTheEnd(call), 0) << "case " << c.name;
    const std::string told = c.told_in == "KNBOX.LOG" ? dir.Read("KNBOX.LOG") : call.Stderr();
    for (const std::string& file : c.links) {
      EXPECT_NE(told.find("node 1: file " + dir.File(file) + ": is a symbolic link (error 75)"), std::string::npos)
          << "case " << c.name << ": " << file << " named in " << c.told_in << ":\n"
          << told;
      EXPECT_TRUE(IsLink(dir.File(file))) << "case " << c.name << ": " << file;
      EXPECT_EQ(elsewhere.Read(file), kSysopsText) << "case " << c.name << ": what " << file << " points at";
    }
  }
}

TEST(PlantedFiles, ABulletinPathOutOfThePlayDirectoryIsNotWritten) {
  struct Case {
    const char* name;
    bool bulletin_dir;  // the sysop names the folder with --bulletin-dir
  } cases[] = {{"outside", false}, {"in the sysop's bulletin folder", true}};
  for (const Case& c : cases) {
    PlayDir dir, elsewhere;
    SetUpNode(dir);
    elsewhere.Write("NOTES.TXT", kSysopsText);
    dir.Write("KNBOX.BUL", TopTenList({{500, "Old Timer"}}).replace(0, 9, elsewhere.File("NOTES.TXT")));
    CallOptions options = Options();
    if (c.bulletin_dir) options.args.insert(options.args.end(), {"--bulletin-dir", elsewhere.Path()});
    Call call(dir, options);
    EXPECT_EQ(PlayToTheEnd(call), 0) << "case " << c.name;
    EXPECT_EQ(dir.Read("KNBOX.BUL").substr(0, elsewhere.File("NOTES.TXT").size()), elsewhere.File("NOTES.TXT"))
        << "case " << c.name << ": the line as the sysop wrote it";
    const std::string told = "node 1: KNBOX.BUL names the bulletin " + elsewhere.File("NOTES.TXT") +
                             ", which is not in the play directory (or its folder is missing): "
                             "the bulletins go to KNBOX.BLT and KNBOXG.BLT here";
    if (c.bulletin_dir) {
      EXPECT_NE(elsewhere.Read("NOTES.TXT"), kSysopsText) << "case " << c.name << ": the bulletin is there";
      EXPECT_FALSE(dir.Exists("KNBOX.BLT")) << "case " << c.name;
      EXPECT_EQ(dir.Read("KNBOX.LOG").find(told), std::string::npos) << "case " << c.name;
    } else {
      EXPECT_EQ(elsewhere.Read("NOTES.TXT"), kSysopsText) << "case " << c.name;
      EXPECT_FALSE(elsewhere.Exists("NOTESG.TXT")) << "case " << c.name;
      EXPECT_TRUE(dir.Exists("KNBOX.BLT")) << "case " << c.name;
      EXPECT_TRUE(dir.Exists("KNBOXG.BLT")) << "case " << c.name;
      EXPECT_NE(dir.Read("KNBOX.LOG").find(told), std::string::npos) << "case " << c.name << ":\n"
                                                                     << dir.Read("KNBOX.LOG");
    }
  }
}

}  // namespace
}  // namespace knbox::e2e
