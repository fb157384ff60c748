/*
 * Looks up a table's field in a given record through its member pointer, widening 16-bit numbers
 * to 32 bits.
 */
#include "dropfiles/field_ref.h"

namespace knbox {

int32_t NumberOfField(const FieldRef& field, const CallerRecord& rec) {
  if (auto p = std::get_if<int16_t CallerRecord::*>(&field)) return rec.*(*p);
  if (auto p = std::get_if<int32_t CallerRecord::*>(&field)) return rec.*(*p);
  return 0;
}

bool IsSet(const FieldRef& field) { return !std::holds_alternative<std::monostate>(field); }

}  // namespace knbox
