/*
 * Turns findings into printed lines and an exit code. Verdict and exit code rest on one count of
 * kProblem findings, so they agree; warnings change neither.
 */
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
  // Reached only by a value outside the three grades; its line would then end after the dots.
  return "";
}

namespace {

std::ptrdiff_t Problems(const Findings& findings) {
  return std::ranges::count(findings, Grade::kProblem, &Finding::grade);
}

}  // namespace

std::string FindingLine(const Finding& finding) {
  return finding.text + " ... " + std::string(GradeWord(finding.grade));
}

std::vector<std::string> FindingLines(const Finding& finding) {
  std::vector<std::string> lines = {FindingLine(finding)};
  if (!finding.advice.empty()) lines.push_back("    " + finding.advice);
  return lines;
}

std::string VerdictLine(std::string_view program, const Findings& findings) {
  const std::ptrdiff_t problems = Problems(findings);
  const std::string name(program);
  if (problems == 0) return name + ": ready for callers";
  // One problem gives "knbox: 1 problem: calls will fail", two give "knbox: 2 problems: calls will
  // fail".
  return name + ": " + std::to_string(problems) + (problems == 1 ? " problem" : " problems") + ": calls will fail";
}

int CheckExitCode(const Findings& findings) { return Problems(findings) > 0 ? 1 : 0; }

}  // namespace knbox
