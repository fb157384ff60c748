// The installation as a sysop gets it: the exact tree `make install` puts
// under DESTDIR, the programs run from there, a node made by copying the
// installed screens and sample configuration plays a call, the man page
// formats without warnings, the programs and the man page say the
// changelog's version, and uninstalling takes away what was installed
// and nothing else.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/call.h"
#include "tests/support/drop_file_fixtures.h"

namespace knbox::e2e {
namespace {

namespace fs = std::filesystem;

const char* kFast = "@2026-12-22 10:00:00 x10";
const char* kComponent = "knbox";

const std::set<std::string> kInstalledFiles = {
    "usr/local/bin/knbox",
    "usr/local/bin/knboxrt",
    "usr/local/share/knbox/INTRO.SCR",
    "usr/local/share/knbox/INSTRUCT.REG",
    "usr/local/share/knbox/PAYOFF.SCR",
    "usr/local/share/knbox/knbox.cfg",
    "usr/local/share/man/man6/knbox.6",
};

std::string SourceDir() {
  const char* source = std::getenv("KNBOX_SOURCE");
  return source ? source : KNBOX_SOURCE_DIR;
}

// knbox is built at the top of the build directory.
std::string BuildDir() {
  const char* binary = std::getenv("KNBOX_BINARY");
  return fs::path(binary ? binary : KNBOX_BINARY_PATH).parent_path().string();
}

// Installed data files and where they come from: the source tree, and the
// build for the manual, which is written there with the version.
std::vector<std::pair<std::string, std::string>> DataSources() {
  return {
      {"usr/local/share/knbox/INTRO.SCR", SourceDir() + "/screens/INTRO.SCR"},
      {"usr/local/share/knbox/INSTRUCT.REG", SourceDir() + "/screens/INSTRUCT.REG"},
      {"usr/local/share/knbox/PAYOFF.SCR", SourceDir() + "/screens/PAYOFF.SCR"},
      {"usr/local/share/knbox/knbox.cfg", SourceDir() + "/screens/knbox.cfg"},
      {"usr/local/share/man/man6/knbox.6", BuildDir() + "/man/knbox.6"},
  };
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct Outcome {
  int status = -1;  // exit status, or -1 when the command did not exit normally
  std::string output;
  std::string errors;
};

// Runs argv with extra environment variables and collects what it printed.
Outcome RunCommand(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& env,
                   const std::string& scratch) {
  const std::string out_path = scratch + "/stdout", err_path = scratch + "/stderr";
  pid_t pid = fork();
  if (pid == 0) {
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  Outcome outcome;
  if (WIFEXITED(wait_status)) outcome.status = WEXITSTATUS(wait_status);
  outcome.output = ReadFile(out_path);
  outcome.errors = ReadFile(err_path);
  return outcome;
}

// Every entry under root, files and directories, relative to it.
std::set<std::string> Entries(const std::string& root) {
  std::set<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    found.insert(fs::relative(entry.path(), root).string());
  }
  return found;
}

std::set<std::string> WithParents(const std::set<std::string>& files) {
  std::set<std::string> all;
  for (const std::string& file : files) {
    for (fs::path p = file; !p.empty(); p = p.parent_path()) all.insert(p.string());
  }
  return all;
}

// A scratch folder holding DESTDIR ("root") and the installation's own
// records. Installing runs the build's component installation under a lock,
// since tests run side by side and the build directory keeps one manifest
// per component; the manifest and the list of created directories are then
// moved here, so the build directory is left as it was.
class Installation {
 public:
  Installation() {
    char tmpl[] = "/tmp/knbox-install-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
    scratch_ = tmpl;
    fs::create_directories(Root());
    fs::create_directories(Records());
  }
  ~Installation() {
    std::error_code ec;
    fs::remove_all(scratch_, ec);
  }
  Installation(const Installation&) = delete;
  Installation& operator=(const Installation&) = delete;

  const std::string& Scratch() const { return scratch_; }
  std::string Root() const { return scratch_ + "/root"; }
  std::string Records() const { return scratch_ + "/records"; }
  std::string Installed(const std::string& relative) const { return Root() + "/" + relative; }

  Outcome Install() {
    const std::string lock_path = BuildDir() + "/.install_test.lock";
    int lock = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    flock(lock, LOCK_EX);
    Outcome outcome =
        RunCommand({"cmake", "--install", BuildDir(), "--component", kComponent, "--prefix", "/usr/local"},
                   {{"DESTDIR", Root()}}, scratch_);
    for (const char* name : {"install_manifest_knbox.txt", "install_dirs_knbox.txt"}) {
      std::error_code ec;
      fs::copy_file(BuildDir() + "/" + name, Records() + "/" + name, ec);
      fs::remove(BuildDir() + "/" + name, ec);
    }
    flock(lock, LOCK_UN);
    close(lock);
    return outcome;
  }

  Outcome Uninstall(const std::string& destdir) {
    return RunCommand({"cmake", "-DKNBOX_BUILD_DIR=" + Records(), std::string("-DKNBOX_COMPONENT=") + kComponent, "-P",
                       SourceDir() + "/cmake/uninstall.cmake"},
                      {{"DESTDIR", destdir}}, scratch_);
  }

 private:
  std::string scratch_;
};

class InstalledTree : public ::testing::Test {
 protected:
  void SetUp() override {
    Outcome outcome = install_.Install();
    ASSERT_EQ(outcome.status, 0) << outcome.output << outcome.errors;
  }
  Installation install_;
};

TEST_F(InstalledTree, HoldsExactlyTheProgramsScreensConfigurationAndManPage) {
  EXPECT_EQ(Entries(install_.Root()), WithParents(kInstalledFiles));
  for (const auto& [installed, source] : DataSources()) {
    EXPECT_EQ(ReadFile(install_.Installed(installed)), ReadFile(source)) << installed;
    EXPECT_EQ(access(install_.Installed(installed).c_str(), X_OK), -1) << installed << " is executable";
  }
  for (const char* program : {"usr/local/bin/knbox", "usr/local/bin/knboxrt"}) {
    EXPECT_EQ(access(install_.Installed(program).c_str(), X_OK), 0) << program;
  }
}

TEST_F(InstalledTree, ManPageFormatsWithoutWarnings) {
  if (RunCommand({"sh", "-c", "command -v man"}, {}, install_.Scratch()).status != 0) {
    GTEST_SKIP() << "man is not installed";
  }
  Outcome page = RunCommand({"man", "--warnings", "-l", install_.Installed("usr/local/share/man/man6/knbox.6")},
                            {{"MANWIDTH", "80"}, {"MANPAGER", "cat"}, {"PAGER", "cat"}}, install_.Scratch());
  EXPECT_EQ(page.status, 0) << page.errors;
  EXPECT_EQ(page.errors, "");
  EXPECT_NE(page.output.find("KNBOX(6)"), std::string::npos) << page.output;
}

// The changelog's latest entry, "knbox (VERSION) ...", is the version's one
// source: both programs show it after their title, and the manual's header
// names it.
TEST_F(InstalledTree, ProgramsAndManualSayTheChangelogsVersion) {
  const std::string changelog = ReadFile(SourceDir() + "/CHANGELOG");
  ASSERT_EQ(changelog.rfind("knbox (", 0), 0u) << changelog.substr(0, 80);
  const std::string version = changelog.substr(7, changelog.find(')') - 7);
  for (const char* program : {"usr/local/bin/knbox", "usr/local/bin/knboxrt"}) {
    Outcome shown = RunCommand({install_.Installed(program), "--version"}, {}, install_.Scratch());
    EXPECT_EQ(shown.output, "KNUCKLEBOX v" + version + "\n") << program;
  }
  const std::string page = ReadFile(install_.Installed("usr/local/share/man/man6/knbox.6"));
  const std::string header = page.substr(0, page.find('\n'));
  EXPECT_EQ(header.rfind(".TH KNBOX 6 ", 0), 0u) << header;
  EXPECT_NE(header.find(" \"KNBOX " + version + "\" "), std::string::npos) << header;
}

// The documented set-up of a node: the installed files copied into a play
// directory, the sample configuration's drop file put where its first line
// says (drive C: mapped into the play directory), and a caller on the
// BBS's connection.
class InstalledProgram : public InstalledTree, public ::testing::WithParamInterface<const char*> {};

TEST_P(InstalledProgram, PlaysACallInANodeMadeFromTheInstalledFiles) {
  PlayDir dir;
  for (const auto& entry : fs::directory_iterator(install_.Installed("usr/local/share/knbox"))) {
    fs::copy_file(entry.path(), dir.File(entry.path().filename().string()));
  }
  fs::create_directories(dir.File("c/bbs/node1"));
  dir.Write("c/bbs/node1/DOOR.SYS", PlayDir::Lines(DoorSysLines("COM1:")));

  CallOptions options;
  options.args = {"knbox.cfg", "/FD"};
  options.line = CallOptions::Line::kStdioSocket;
  options.faketime = kFast;
  options.env = {{"DRIVE_C", dir.File("c")}};
  options.binary = install_.Installed(std::string("usr/local/bin/") + GetParam());
  Call call(dir, options);
  ASSERT_TRUE(call.AnswerProbe()) << call.Received();
  ASSERT_TRUE(call.WaitFor("Press ")) << call.Received();
  call.Send("\r");
  ASSERT_TRUE(call.WaitFor("Enter Command ")) << call.Received();
  call.HangUp();
  EXPECT_EQ(call.Wait(), 0);
  EXPECT_NE(dir.Read("c/bbs/node1/DOOR.SYS").find("\r\nJohn Doe\r\n"), std::string::npos);
  EXPECT_TRUE(dir.Exists("USER.DAT"));
  EXPECT_FALSE(dir.Exists("PORTICO.ERR")) << dir.Read("PORTICO.ERR");
}

INSTANTIATE_TEST_SUITE_P(Programs, InstalledProgram, ::testing::Values("knbox", "knboxrt"),
                         [](const auto& info) { return std::string(info.param); });

TEST(Uninstall, RemovesWhatWasInstalledAndKeepsWhatOthersPutThere) {
  struct Case {
    const char* name;
    std::vector<std::string> dirs_before;    // there before the installation
    std::vector<std::string> foreign_files;  // put there after it
    std::set<std::string> left;              // what must remain
  } cases[] = {
      {"alone", {}, {}, {}},
      {"bin was there before", {"usr/local/bin"}, {}, {"usr", "usr/local", "usr/local/bin"}},
      {"another man page beside ours",
       {},
       {"usr/local/share/man/man6/other.6"},
       WithParents({"usr/local/share/man/man6/other.6"})},
      {"a sysop's own screen in share/knbox",
       {},
       {"usr/local/share/knbox/EXIT.SCR"},
       WithParents({"usr/local/share/knbox/EXIT.SCR"})},
  };
  for (const Case& c : cases) {
    Installation install;
    for (const std::string& d : c.dirs_before) fs::create_directories(install.Installed(d));
    Outcome installed = install.Install();
    ASSERT_EQ(installed.status, 0) << "case " << c.name << ": " << installed.errors;
    for (const std::string& f : c.foreign_files) std::ofstream(install.Installed(f)) << "theirs";

    Outcome removed = install.Uninstall(install.Root());
    EXPECT_EQ(removed.status, 0) << "case " << c.name << ": " << removed.errors;
    EXPECT_EQ(Entries(install.Root()), c.left) << "case " << c.name;
  }
}

TEST(Uninstall, WithAnotherDestdirFailsAndRemovesNothing) {
  Installation install;
  ASSERT_EQ(install.Install().status, 0);
  const std::string elsewhere = install.Root() + "/../elsewhere";
  fs::create_directories(elsewhere);

  Outcome wrong = install.Uninstall(elsewhere);
  EXPECT_NE(wrong.status, 0);
  EXPECT_NE(wrong.errors.find("DESTDIR"), std::string::npos) << wrong.errors;
  EXPECT_EQ(Entries(install.Root()), WithParents(kInstalledFiles));

  // The records are kept, so the right DESTDIR still works afterwards.
  Outcome right = install.Uninstall(install.Root());
  EXPECT_EQ(right.status, 0) << right.errors;
  EXPECT_TRUE(Entries(install.Root()).empty());
}

}  // namespace
}  // namespace knbox::e2e
