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

// Neighbouring texts over every byte but NUL, as a filter meets them: most are settled from
// the bytes, and each answer must still be ICU's.
TEST(ExprCollation, NeighboursOverEveryByteAgreeWithThePlatform) {
  std::mt19937_64 rng(20261221);
  const std::string names = "ABCDELMNOPRSTUZabcdelmnoprstuz  -'\xC9\xE9\xE8\xEA\xE7\xEF\xF4\xDF\xE6\x9C\xFF\xAD";
  auto letter = [&]() -> char {
    return rng() % 6 == 0 ? static_cast<char>(1 + rng() % 255) : names[rng() % names.size()];
  };
  for (int n = 0; n < 200000 && !HasFailure(); ++n) {
    std::string a(rng() % 12, ' ');
    for (char& c : a) c = letter();
    std::string b = a.substr(0, rng() % (a.size() + 1));
    if (rng() % 3 == 0 && !b.empty()) b.back() = letter();
    for (int k = static_cast<int>(rng() % 3); k > 0; --k) b += rng() % 4 == 0 ? ' ' : letter();
    const bool ignoreCase = n % 2 == 0;
    EXPECT_EQ(Sign(CompareAnsiTexts(a.c_str(), b.c_str(), ignoreCase)), Sign(platform::AnsiCompare(a, b, ignoreCase)))
        << "'" << a << "' '" << b << "' ignoreCase=" << ignoreCase;
  }
}

}  // namespace
}  // namespace dbf
