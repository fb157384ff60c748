// The error code an operation fails with, for tables of expected failures.
#pragma once

#include "services/failure.h"

namespace knbox::testing {

// The code of the RuntimeFailure the operation throws, or 0 when it succeeds.
template <typename Operation>
int FailureCode(Operation operation) {
  try {
    operation();
  } catch (const RuntimeFailure& failure) {
    return failure.code;
  }
  return 0;
}

}  // namespace knbox::testing
