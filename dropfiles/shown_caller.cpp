/*
 * Builds the display copy of three names from a filled record.
 */
#include "dropfiles/shown_caller.h"

namespace knbox {

ShownCaller ShownCallerOf(const CallerRecord& caller) {
  return {ShownText(caller.FullName), ShownText(caller.FirstName), ShownText(caller.BbsName)};
}

}  // namespace knbox
