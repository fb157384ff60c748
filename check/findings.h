// What `knbox --check` tells the sysop: one finding a line, ending in OK,
// WARNING or PROBLEM, with one line of advice, and at the end the verdict,
// "knbox: ready for callers" or "knbox: 2 problems: calls will fail".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace knbox {

enum class Grade { kOk, kWarning, kProblem };

struct Finding {
  Grade grade = Grade::kOk;
  std::string text;    // what was found
  std::string advice;  // what to do about it; may be empty for OK
};

using Findings = std::vector<Finding>;

inline Finding Ok(std::string text, std::string advice = {}) {
  return {Grade::kOk, std::move(text), std::move(advice)};
}
inline Finding Warning(std::string text, std::string advice) {
  return {Grade::kWarning, std::move(text), std::move(advice)};
}
inline Finding Problem(std::string text, std::string advice) {
  return {Grade::kProblem, std::move(text), std::move(advice)};
}

std::string_view GradeWord(Grade grade);

// The finding's line: its text and its grade.
std::string FindingLine(const Finding& finding);
// The finding's line and, when it has one, its advice line below it.
std::vector<std::string> FindingLines(const Finding& finding);

// The last line: program, then the verdict over all findings.
std::string VerdictLine(std::string_view program, const Findings& findings);

// 0 without a problem, else 1.
int CheckExitCode(const Findings& findings);

}  // namespace knbox
