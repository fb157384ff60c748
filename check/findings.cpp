#include "check/findings.h"

#include <algorithm>

namespace knbox {

std::string_view GradeWord(Grade grade) {
  switch (grade) {
    case Grade::kOk:
      return "OK";
    case Grade::kWarning:
      return "WARNING";
    case Grade::kProblem:
      return "PROBLEM";
  }
  return "";
}

std::vector<std::string> FindingLines(const Finding& finding) {
  std::vector<std::string> lines = {finding.text + " ... " + std::string(GradeWord(finding.grade))};
  if (!finding.advice.empty()) lines.push_back("    " + finding.advice);
  return lines;
}

std::string VerdictLine(std::string_view program, const Findings& findings) {
  const auto problems =
      std::count_if(findings.begin(), findings.end(), [](const Finding& f) { return f.grade == Grade::kProblem; });
  const std::string name(program);
  if (problems == 0) return name + ": ready for callers";
  return name + ": " + std::to_string(problems) + (problems == 1 ? " problem" : " problems") + ": calls will fail";
}

int CheckExitCode(const Findings& findings) {
  return std::any_of(findings.begin(), findings.end(), [](const Finding& f) { return f.grade == Grade::kProblem; }) ? 1
                                                                                                                    : 0;
}

}  // namespace knbox
