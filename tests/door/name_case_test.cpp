/*
 * Checks how NameCase rewrites a name in place, using a table of names and the spelling expected
 * for each.
 */
#include <gtest/gtest.h>

#include <string>

#include "door/door.h"

namespace knbox {
namespace {

struct NameCaseCase {
  std::string name, proper;
};

TEST(NameCase, WritesNamesInProperCase) {
  // A letter after a blank, hyphen, apostrophe or digit becomes a capital. A closing II, III or IV
  // stays upper case once two blanks precede it, adjacent or not.
  const NameCaseCase cases[] = {
      {"JOHN DOE", "John Doe"},
      {"JOHN Q PUBLIC III", "John Q Public III"},
      {"john smith ii", "John Smith II"},
      {"JOHN SMITH IV", "John Smith IV"},
      {"JOHN IV", "John Iv"},
      {"JOHN  IV", "John  IV"},
      {"JOHN SMITH IIII", "John Smith Iiii"},
      {"JOHN SMITH VI", "John Smith Vi"},
      {"SEAN O'BRIEN", "Sean O'Brien"},
      {"MARY-JANE WATSON", "Mary-Jane Watson"},
      {"MCDONALD", "Mcdonald"},
      {"3RD BASE", "3Rd Base"},
      {"", ""},
  };
  for (const NameCaseCase& c : cases) {
    std::string name = c.name;
    NameCase(name);
    EXPECT_EQ(name, c.proper) << "name \"" << c.name << "\"";
  }
}

}  // namespace
}  // namespace knbox
