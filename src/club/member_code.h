// The text a member card's QR code holds: the member link and the season, never the address
// or the birth date, so a lost card leaks nothing but a name printed beside it anyway.
//   TATAMIX:<record number>:<season's first year>:<check>
// The check is eight hexadecimal digits of a hash of the fingerprint (surname, first name,
// birth date as the member table stores them): a card whose record now holds someone else
// (another program packed the table) is told apart from its member's card.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "club/member_link.h"

namespace club {

struct MemberCode {
  int32_t member = 0;
  int season = 0;
  std::string check;  // 8 lower-case hexadecimal digits
  friend bool operator==(const MemberCode&, const MemberCode&) = default;
};

// The check of a fingerprint.
std::string FingerprintCheck(const Fingerprint& print);
// "TATAMIX:12:2026:1a2b3c4d".
std::string CardCode(int32_t member, int season, const Fingerprint& print);
// The code a scanner typed (blanks and a trailing CR around it allowed; the prefix in any
// case, since some scanners send capitals locked); nullopt for anything else.
std::optional<MemberCode> ParseCardCode(std::string_view text);

}  // namespace club
