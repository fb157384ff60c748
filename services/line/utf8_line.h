// The caller's line for a terminal that speaks UTF-8: wraps the real line,
// sending everything as UTF-8 and handing the door CP437 for what the
// caller types. Carrier, DTR and waiting are the wrapped line's own.
#pragma once

#include <memory>

#include "services/line/serial_line.h"

namespace knbox {

std::unique_ptr<SerialLine> MakeUtf8Line(std::unique_ptr<SerialLine> line);

}  // namespace knbox
