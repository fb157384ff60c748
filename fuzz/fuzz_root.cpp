#include "fuzz/fuzz_root.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

// The sanitizers' symbolizer, in a build that has one. Started before the
// move, it goes on reading the target's binary from outside the root.
extern "C" void __sanitizer_symbolize_pc(void* pc, const char* format, char* out, size_t size) __attribute__((weak));

// libFuzzer calls this once, before it parses its flags or reads a corpus.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  knbox::fuzz::ConfineToFuzzRoot(argc, argv);
  return 0;
}

namespace knbox::fuzz {
namespace {

namespace fs = std::filesystem;

bool confined = false;
// The top-level names in the root that the harness made: spared when the
// root is emptied.
std::set<std::string> harness_names = {"proc", "dev"};

[[noreturn]] void Refuse(const std::string& why) {
  std::fprintf(stderr, "knbox fuzz: cannot confine this fuzz target to a directory of its own (%s); not running it\n",
               why.c_str());
  _exit(1);
}

std::string SystemWords() { return std::strerror(errno); }

// What of a flag's path must stay visible inside the root.
enum class Needs {
  kPath,      // the file or folder itself
  kFolder,    // the folder of a file, or of a prefix such as "artifacts/ledger-"
  kPathList,  // each of a comma-separated list of files
};

struct PathFlag {
  const char* name;
  Needs needs;
};

constexpr PathFlag kPathFlags[] = {
    {"artifact_prefix", Needs::kFolder},
    {"exact_artifact_path", Needs::kFolder},
    {"dict", Needs::kPath},
    {"merge_control_file", Needs::kPath},
    {"features_dir", Needs::kPath},
    {"mutation_graph_file", Needs::kFolder},
    {"data_flow_trace", Needs::kPath},
    {"seed_inputs", Needs::kPathList},
};

// Modes in which libFuzzer only starts the processes that run the inputs,
// and the flags it gives those processes.
constexpr const char* kStarterFlags[] = {"fork",           "jobs",         "workers", "merge", "set_cover_merge",
                                         "minimize_crash", "cleanse_crash"};
constexpr const char* kInnerFlags[] = {"merge_inner", "minimize_crash_internal_step"};

// A command line's "-name=value"; false for an input path.
bool SplitFlag(const std::string& arg, std::string& name, std::string& value) {
  if (arg.size() < 2 || arg[0] != '-') return false;
  const size_t equals = arg.find('=');
  name = arg.substr(1, equals == std::string::npos ? std::string::npos : equals - 1);
  value = equals == std::string::npos ? "" : arg.substr(equals + 1);
  return true;
}

bool Named(const std::string& name, const auto& names) {
  for (const char* n : names) {
    if (name == n) return true;
  }
  return false;
}

fs::path Absolute(const std::string& path) { return fs::absolute(path).lexically_normal(); }

// The command line with absolute paths, and the paths to keep visible.
struct CommandLine {
  std::vector<std::string> args;
  std::vector<fs::path> shown;
  bool starts_processes = false;
  bool runs_inputs = false;
};

void AddFlagPath(CommandLine& line, const std::string& name, const std::string& value, Needs needs) {
  std::string rewritten;
  if (needs == Needs::kPathList) {
    size_t start = 0;
    while (start <= value.size()) {
      size_t comma = value.find(',', start);
      if (comma == std::string::npos) comma = value.size();
      const fs::path path = Absolute(value.substr(start, comma - start));
      rewritten += (rewritten.empty() ? "" : ",") + path.string();
      line.shown.push_back(path);
      start = comma + 1;
    }
  } else {
    const fs::path path = Absolute(value);
    rewritten = path.string();
    line.shown.push_back(needs == Needs::kPath ? path : path.parent_path());
  }
  line.args.push_back("-" + name + "=" + rewritten);
}

CommandLine ReadCommandLine(int argc, char** argv) {
  CommandLine line;
  line.args.push_back(argv[0]);
  bool artifact_prefix = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    std::string name, value;
    if (!SplitFlag(arg, name, value)) {
      line.shown.push_back(Absolute(arg));
      line.args.push_back(line.shown.back().string());
      continue;
    }
    if (Named(name, kStarterFlags) && !value.empty() && value != "0") line.starts_processes = true;
    if (Named(name, kInnerFlags) && !value.empty() && value != "0") line.runs_inputs = true;
    artifact_prefix = artifact_prefix || name == "artifact_prefix";
    const PathFlag* path_flag = nullptr;
    for (const PathFlag& flag : kPathFlags) {
      if (name == flag.name) path_flag = &flag;
    }
    if (path_flag && !value.empty()) {
      AddFlagPath(line, name, value, path_flag->needs);
    } else {
      line.args.push_back(arg);
    }
  }
  // libFuzzer writes a crash to the current directory unless told otherwise;
  // inside the root that would be gone with the root.
  if (!artifact_prefix) {
    const fs::path here = fs::current_path();
    line.shown.push_back(here);
    line.args.insert(line.args.begin() + 1, "-artifact_prefix=" + (here / "").string());
  }
  return line;
}

void SetCommandLine(const CommandLine& line, int* argc, char*** argv) {
  static std::vector<std::string> args;
  static std::vector<char*> pointers;
  args = line.args;
  pointers.clear();
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  *argc = static_cast<int>(args.size());
  *argv = pointers.data();
}

fs::path MakeRootFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/knbox-fuzz-XXXXXX";
  if (!mkdtemp(name.data())) Refuse("no temporary directory in " + fs::path(name).parent_path().string());
  return name;
}

void StartSymbolizer() {
  if (__sanitizer_symbolize_pc == nullptr) return;
  char text[256];
  __sanitizer_symbolize_pc(reinterpret_cast<void*>(&StartSymbolizer), "%p %F %L", text, sizeof text);
}

// The parent's part: waits for the confined target and removes its root.
// The target's mounts live in its own namespace, so none of them shows
// here while the folder is removed.
pid_t target_pid = -1;

void ForwardSignal(int signal_number) {
  if (target_pid > 0) kill(target_pid, signal_number);
}

[[noreturn]] void WaitAndRemove(pid_t target, const fs::path& root) {
  target_pid = target;
  // The terminal sends an interrupt to the target as well.
  std::signal(SIGINT, SIG_IGN);
  std::signal(SIGTERM, ForwardSignal);
  std::signal(SIGHUP, ForwardSignal);
  int status = 0;
  while (waitpid(target, &status, 0) < 0 && errno == EINTR) {
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

bool WriteText(const char* path, const std::string& text) {
  const int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return written;
}

// A mount namespace of the process's own: as root directly, otherwise (or
// where root may not) inside a user namespace where it is root.
void EnterOwnNamespace() {
  if (geteuid() == 0 && unshare(CLONE_NEWNS) == 0) return;
  const std::string uid = std::to_string(geteuid());
  const std::string gid = std::to_string(getegid());
  if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
    Refuse("no mount namespace of its own, nor a user namespace to make one in: " + SystemWords());
  }
  if (!WriteText("/proc/self/setgroups", "deny") || !WriteText("/proc/self/uid_map", "0 " + uid + " 1") ||
      !WriteText("/proc/self/gid_map", "0 " + gid + " 1")) {
    Refuse("the user namespace's identity cannot be set: " + SystemWords());
  }
}

unsigned long LockedFlags(const fs::path& path) {
  struct statvfs info {};
  if (statvfs(path.c_str(), &info) != 0) return 0;
  unsigned long flags = 0;
  if (info.f_flag & ST_NOSUID) flags |= MS_NOSUID;
  if (info.f_flag & ST_NODEV) flags |= MS_NODEV;
  if (info.f_flag & ST_NOEXEC) flags |= MS_NOEXEC;
  if (info.f_flag & ST_NOATIME) flags |= MS_NOATIME;
  if (info.f_flag & ST_NODIRATIME) flags |= MS_NODIRATIME;
  if (info.f_flag & ST_RELATIME) flags |= MS_RELATIME;
  return flags;
}

// Makes source visible at the same path inside root.
void Show(const fs::path& source, const fs::path& root, bool read_only) {
  struct stat info {};
  // libFuzzer itself reports a path that is not there.
  if (stat(source.c_str(), &info) != 0) return;
  if (source.relative_path().empty())
    Refuse("the machine's root directory is on the command line or is the current one");
  const fs::path target = root / source.relative_path();
  std::error_code ec;
  if (S_ISDIR(info.st_mode)) {
    fs::create_directories(target, ec);
  } else {
    fs::create_directories(target.parent_path(), ec);
    const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) close(fd);
  }
  if (mount(source.c_str(), target.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0) {
    Refuse("cannot show " + source.string() + " inside: " + SystemWords());
  }
  if (read_only &&
      mount(nullptr, target.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY | LockedFlags(target), nullptr) != 0) {
    Refuse("cannot make " + source.string() + " read-only inside: " + SystemWords());
  }
  harness_names.insert(source.relative_path().begin()->string());
}

void Confine(const fs::path& root, const std::vector<fs::path>& shown) {
  EnterOwnNamespace();
  // Nothing mounted here may reach the machine's own mounts.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    Refuse("the mounts cannot be made private: " + SystemWords());
  }
  // The sanitizers read /proc/self (the memory map, the threads of a leak
  // check) after start-up.
  Show("/proc", root, true);
  for (const char* device : {"/dev/null", "/dev/zero", "/dev/urandom"}) Show(device, root, false);
  for (const fs::path& path : shown) Show(path, root, false);
  if (chroot(root.c_str()) != 0 || chdir("/") != 0) Refuse("chroot to " + root.string() + ": " + SystemWords());
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string variable = std::string("DRIVE_") + letter;
    setenv(variable.c_str(), "/", 1);
  }
  confined = true;
}

}  // namespace

void ConfineToFuzzRoot(int* argc, char*** argv) {
  const CommandLine line = ReadCommandLine(*argc, *argv);
  SetCommandLine(line, argc, argv);
  if (line.starts_processes && !line.runs_inputs) return;
  const fs::path root = MakeRootFolder();
  const pid_t parent = getpid();
  const pid_t target = fork();
  if (target < 0) Refuse("fork: " + SystemWords());
  if (target > 0) WaitAndRemove(target, root);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(1);
  StartSymbolizer();
  Confine(root, line.shown);
  std::fprintf(stderr, "INFO: confined to %s, its root directory\n", root.c_str());
}

void EmptyFuzzRoot() {
  if (!confined) {
    std::fputs("knbox fuzz: refusing to empty the root directory of a process that is not confined\n", stderr);
    std::abort();
  }
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator("/", ec)) {
    if (!harness_names.contains(entry.path().filename().string())) fs::remove_all(entry.path(), ec);
  }
}

std::vector<std::string> FilesInFuzzRoot() {
  std::vector<std::string> files;
  std::error_code ec;
  for (const fs::directory_entry& top : fs::directory_iterator("/", ec)) {
    if (harness_names.contains(top.path().filename().string())) continue;
    if (!top.is_directory(ec)) files.push_back(top.path().string());
    if (top.is_directory(ec) && !top.is_symlink(ec)) {
      for (const fs::directory_entry& entry : fs::recursive_directory_iterator(top.path(), ec)) {
        if (!entry.is_directory(ec)) files.push_back(entry.path().string());
      }
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace knbox::fuzz
