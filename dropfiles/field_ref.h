// A field of the caller record named by the drop-file tables: a text, a
// 16-bit or a 32-bit number.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "dropfiles/caller_record.h"

namespace knbox {

using FieldRef =
    std::variant<std::monostate, std::string CallerRecord::*, int16_t CallerRecord::*, int32_t CallerRecord::*>;

// The number a numeric field holds (0 for a text or no field).
int32_t NumberOfField(const FieldRef& field, const CallerRecord& rec);
bool IsSet(const FieldRef& field);

}  // namespace knbox
