// The floor of a burst's cost for a door that must answer every byte: a
// program that reads its standard input in blocks and answers each byte
// with the same text on its standard output, and does nothing else. The
// benchmark gives it the bytes the door sends for a character a full line
// refuses, so the two move the same bytes over the same kind of line.
//
//   reference_answer TEXT
//
// It ends at the end of its input or when the line hangs up.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr size_t kReadBlock = 16384;
constexpr size_t kWriteBlock = 65536;

bool WriteAll(const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t put = write(STDOUT_FILENO, bytes.data() + sent, bytes.size() - sent);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    sent += static_cast<size_t>(put);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '\0') {
    std::fprintf(stderr, "usage: reference_answer TEXT\n");
    return 2;
  }
  const std::string answer = argv[1];
  std::string out;
  out.reserve(kWriteBlock + answer.size());
  char in[kReadBlock];
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, in, sizeof in);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return 0;
    for (ssize_t i = 0; i < got; ++i) {
      out += answer;
      if (out.size() < kWriteBlock) continue;
      if (!WriteAll(out)) return 0;
      out.clear();
    }
    if (!WriteAll(out)) return 0;
    out.clear();
  }
}
