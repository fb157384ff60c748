#include "services/web_text.h"

#include <cstdio>

#include "services/utf8_text.h"

namespace knbox {

std::string HtmlText(std::string_view cp437) {
  std::string html;
  for (char c : Cp437ToUtf8(cp437)) {
    switch (c) {
      case '&':
        html += "&amp;";
        break;
      case '<':
        html += "&lt;";
        break;
      case '>':
        html += "&gt;";
        break;
      case '"':
        html += "&quot;";
        break;
      case '\'':
        html += "&#39;";
        break;
      default:
        html += c;
    }
  }
  return html;
}

// "<" is escaped too, so a name can never close a script element that a
// sysop's page pastes the JSON into.
std::string JsonString(std::string_view cp437) {
  std::string json = "\"";
  for (char c : Cp437ToUtf8(cp437)) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (byte < 0x20 || c == '<') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      json += escaped;
    } else {
      json += c;
    }
  }
  return json + "\"";
}

}  // namespace knbox
