// Texts for web pages and JSON files: markup characters and control bytes
// never reach the page or the script as anything but text.
#include "services/web_text.h"

#include <gtest/gtest.h>

#include <string>

namespace knbox {
namespace {

TEST(WebText, HtmlAndJsonHoldEveryTextAsText) {
  const struct {
    const char* name;
    std::string cp437, html, json;
  } cases[] = {
      {"plain", "Ann Arbor", "Ann Arbor", "\"Ann Arbor\""},
      {"empty", "", "", "\"\""},
      {"a script", "<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;",
       "\"\\u003cscript>alert(1)\\u003c/script>\""},
      {"ampersand and entity", "Tom & Jerry &amp;", "Tom &amp; Jerry &amp;amp;", "\"Tom & Jerry &amp;\""},
      {"quotes", "O'Brien \"Bo\"", "O&#39;Brien &quot;Bo&quot;", "\"O'Brien \\\"Bo\\\"\""},
      {"backslash", "C:\\BBS", "C:\\BBS", "\"C:\\\\BBS\""},
      {"control bytes", std::string("a\x01\x1b[2J\tb\r\n", 10), "a\x01\x1b[2J\tb\r\n",
       "\"a\\u0001\\u001b[2J\\u0009b\\u000d\\u000a\""},
      {"CP437 letters and box", "Jos\x82 \xCD\xDB", "Jos\u00e9 \u2550\u2588", "\"Jos\u00e9 \u2550\u2588\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HtmlText(c.cp437), c.html) << "case " << c.name;
    EXPECT_EQ(JsonString(c.cp437), c.json) << "case " << c.name;
  }
}

}  // namespace
}  // namespace knbox
