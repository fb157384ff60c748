/*
 * Stores a text with its control bytes already blanked, and tests it for content.
 */
#include "services/shown_text.h"

#include "services/text_helpers.h"

namespace knbox {

ShownText::ShownText(std::string_view outside) : text_(ControlsToBlanks(outside)) {}

bool ShownText::Blank() const { return text_.find_first_not_of(' ') == std::string::npos; }

}  // namespace knbox
