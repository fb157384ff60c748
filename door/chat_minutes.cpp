/*
 * Subtracts two minutes of the day; 1430 to 5 gives -1425, hence 15.
 */
#include "door/chat_minutes.h"

namespace knbox {

constexpr int kMinutesPerDay = 1440;

int ChatMinutes(int start_minute, int end_minute) {
  int length = end_minute - start_minute;
  return length < 0 ? length + kMinutesPerDay : length;
}

}  // namespace knbox
