// Names in proper case, with a generation suffix kept in capitals.
#include <algorithm>

#include "door/door.h"
#include "services/text_helpers.h"

namespace knbox {

void NameCase(std::string& name) {
  CapitaliseWords(name);
  const bool roman_suffix =
      EndsWith(name, " Ii") || EndsWith(name, " Iii") || EndsWith(name, " Iv");
  if (!roman_suffix || std::count(name.begin(), name.end(), ' ') < 2) return;
  size_t last_space = name.rfind(' ');
  name = name.substr(0, last_space + 1) + UpperCase(name.substr(last_space + 1));
}

}  // namespace knbox
