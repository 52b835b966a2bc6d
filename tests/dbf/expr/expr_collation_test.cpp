// The operators' allocation-free text comparison must order texts exactly as the
// platform's general comparison does.
#include "dbf/expr/expr_collation.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>

#include "platform/locale.h"

namespace dbf {
namespace {

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

TEST(ExprCollation, AgreesWithThePlatformComparison) {
  std::mt19937 rng(1252);
  // Letters of both cases, accented letters, digits, blanks, punctuation, the sharp s.
  const std::string alphabet = "aAbBeEzZ09 -'.\xE9\xC9\xE8\xE7\xC7\xDF\xE0\xC0\xFF\x9F\xE6\xC6\x8C\x9C\xB5\xAA";
  auto randomText = [&] {
    std::string s(rng() % 7, ' ');
    for (char& c : s) c = alphabet[rng() % alphabet.size()];
    return s;
  };
  for (int n = 0; n < 4000; ++n) {
    std::string a = randomText(), b = n % 5 == 0 ? a : randomText();
    if (n % 7 == 0 && !b.empty() && std::isalpha(static_cast<unsigned char>(b[0])))
      b[0] = static_cast<char>(b[0] ^ 0x20);  // a case change
    for (bool ignoreCase : {false, true}) {
      EXPECT_EQ(Sign(CompareAnsiTexts(a.c_str(), b.c_str(), ignoreCase)), Sign(platform::AnsiCompare(a, b, ignoreCase)))
          << "'" << a << "' '" << b << "' ignoreCase=" << ignoreCase;
    }
  }
}

}  // namespace
}  // namespace dbf
