// The door's texts on the web: a CP437 text (a name, a title) as UTF-8
// that an HTML page shows, or a JSON file holds, as plain text and never
// as markup or code.
#pragma once

#include <string>
#include <string_view>

namespace knbox {

// UTF-8 with &, <, >, " and ' written as character references, for an
// element's text or a quoted attribute. The text has no control bytes
// (ShownText).
std::string HtmlText(std::string_view cp437);
// A JSON string: quoted, UTF-8, with ", \ and control bytes escaped.
std::string JsonString(std::string_view cp437);

}  // namespace knbox
