// The PC text screen's size. The caller's text window is rows 1 to
// kLastTextRow; the two rows below it are the sysop's status rows.
#pragma once

namespace knbox {

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;
constexpr int kLastTextRow = 23;
constexpr int kStatusRow = kLastTextRow + 1;

}  // namespace knbox
