/*
 * Composes one error line in memory and appends it to the log in one step.
 */
#include "door/error_log.h"

#include <string>

#include "services/files/text_file.h"
#include "services/number_text.h"
#include "services/text_helpers.h"

namespace knbox {

void AppendErrorLog(ErrorLogWords words, int16_t code, int16_t location, const ClockReading& now) {
  const std::string at_line = words == ErrorLogWords::kErrorTrap ? " in Line" : " AT LINE ";
  TextWriter log;
  log.Line("Portico: ERROR # " + NumberItem(code) + at_line + NumberItem(location) + " ON " + DateText(now) + " AT " +
           TimeText(now));
  // A log name that is a link throws instead of being written through.
  log.AppendTo(kErrorLogName, Links::kRefused);
}

}  // namespace knbox
