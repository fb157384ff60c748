// How many minutes a sysop chat took, from the minutes of the day at which
// it began and ended.
#pragma once

namespace knbox {

// A chat that runs past midnight is counted across the day boundary.
int ChatMinutes(int start_minute, int end_minute);

}  // namespace knbox
