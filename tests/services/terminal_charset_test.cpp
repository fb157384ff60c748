#include "services/terminal_charset.h"

#include <gtest/gtest.h>

#include <optional>

namespace knbox {
namespace {

TEST(CharsetOfName, TheIanaNamesAndAliasesOfTheTwoSets) {
  const struct {
    const char* name;
    std::optional<Charset> charset;
  } cases[] = {
      {"IBM437", Charset::kCp437},
      {"ibm437", Charset::kCp437},
      {"CP437", Charset::kCp437},
      {"437", Charset::kCp437},
      {"csPC8CodePage437", Charset::kCp437},
      {" UTF-8 ", Charset::kUtf8},
      {"utf8", Charset::kUtf8},
      {"csUTF8", Charset::kUtf8},
      {"US-ASCII", std::nullopt},
      {"windows-1252", std::nullopt},
      {"ISO-8859-1", std::nullopt},
      {"UTF-16", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(CharsetOfName(c.name), c.charset) << c.name;
  EXPECT_EQ(CharsetName(Charset::kCp437), "CP437");
  EXPECT_EQ(CharsetName(Charset::kUtf8), "UTF-8");
}

}  // namespace
}  // namespace knbox
