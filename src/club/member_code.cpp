// The card code's text: FNV-1a over the fingerprint's three parts (each ended by a zero
// byte, so "AB"+"C" and "A"+"BC" differ), 32 bits in hexadecimal. Not a secret: a check that
// the record still holds the member the card was made for.
#include "club/member_code.h"

#include <charconv>

namespace club {
namespace {

constexpr std::string_view kPrefix = "TATAMIX:";

// True for 1 to `most` ASCII digits; a sign, a blank or an empty text fails, so from_chars later
// sees nothing but digits.
bool Digits(std::string_view text, size_t most) {
  return !text.empty() && text.size() <= most && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

std::string FingerprintCheck(const Fingerprint& print) {
  uint32_t hash = 2166136261u;
  for (const std::string* part : {&print.surname, &print.firstName, &print.birth}) {
    for (unsigned char c : *part) hash = (hash ^ c) * 16777619u;
    hash = (hash ^ 0u) * 16777619u;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text(8, '0');
  // Fills from the right, the lowest four bits last in the text, and keeps leading zeros: 0x1a2b
  // gives "00001a2b".
  for (int i = 7; i >= 0; --i, hash >>= 4) text[static_cast<size_t>(i)] = kHex[hash & 15];
  return text;
}

std::string CardCode(int32_t member, int season, const Fingerprint& print) {
  return std::string(kPrefix) + std::to_string(member) + ":" + std::to_string(season) + ":" + FingerprintCheck(print);
}

std::optional<MemberCode> ParseCardCode(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return std::nullopt;
  // A first non-blank exists here, so find_last_not_of cannot fail.
  text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  if (text.size() <= kPrefix.size()) return std::nullopt;
  for (size_t i = 0; i < kPrefix.size(); ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != kPrefix[i]) return std::nullopt;
  }
  text.remove_prefix(kPrefix.size());
  const size_t a = text.find(':');
  // A missing first colon is carried into `b`, so one test covers both. A third colon would fall
  // into the check and fail there.
  const size_t b = a == std::string_view::npos ? a : text.find(':', a + 1);
  if (b == std::string_view::npos) return std::nullopt;
  const std::string_view member = text.substr(0, a), season = text.substr(a + 1, b - a - 1), check = text.substr(b + 1);
  if (!Digits(member, 10) || !Digits(season, 4) || season.size() != 4 || check.size() != 8) return std::nullopt;
  MemberCode code;
  int64_t recNo = 0;
  std::from_chars(member.data(), member.data() + member.size(), recNo);
  // Ten digits go up to 9999999999, beyond int32_t, so the number is read into 64 bits and its
  // range tested before the cast.
  if (recNo < 1 || recNo > 0x7FFFFFFF) return std::nullopt;
  code.member = static_cast<int32_t>(recNo);
  std::from_chars(season.data(), season.data() + season.size(), code.season);
  for (char c : check) {
    // Folded to lower case, as FingerprintCheck writes it, so the two can be compared directly
    // even when the scanner sends capitals.
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
    code.check += c;
  }
  return code;
}

}  // namespace club
