// The framework's error trap around the program's entry.
#include "door/door.h"
#include "services/failure.h"

namespace knbox {

void Door::RunTrapped(const std::function<void()>& body) {
  try {
    body();
  } catch (const RuntimeFailure& failure) {
    ReportError(failure.location, failure.code);
  }
}

}  // namespace knbox
