// Text to number and the text-line reader: whole lines, delimited items and
// numeric items read in an order the input chooses.
#include <cmath>

#include "fuzz/fuzz_support.h"
#include "services/files/text_file.h"
#include "services/number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace knbox;
  if (size < 1) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const double value = TextToNumber(text);
  fuzz::Expected([&] { ToInt16(value); });
  fuzz::Expected([&] { ToInt32(value); });
  if (std::isfinite(value)) {
    SingleText(static_cast<float>(value));
    FormatTemplate("###,###,###", value);
  }
  LeadingNumber(text);

  TextReader reader = TextReader::FromBytes(std::string(text));
  unsigned order = data[0];
  fuzz::Expected([&] {
    while (!reader.AtEnd()) {
      switch (order % 3) {
        case 0:
          reader.ReadLine();
          break;
        case 1:
          reader.ReadItem();
          break;
        default:
          reader.ReadNumber();
          break;
      }
      order = order / 3 + 7 * (order % 3) + 1;
    }
  });
  return 0;
}
