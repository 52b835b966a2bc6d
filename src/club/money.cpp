// Amounts typed, stored and shown, digit by digit.
#include "club/money.h"

namespace club {
namespace {

constexpr std::string_view kNoBreak = "\xC2\xA0";        // U+00A0
constexpr std::string_view kNarrowNoBreak = "\xE2\x80\xAF";  // U+202F
constexpr std::string_view kEuro = "\xE2\x82\xAC";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The length of a thousands separator at the start of `text`, 0 when there is none.
size_t SeparatorAt(std::string_view text) {
  if (!text.empty() && text[0] == ' ') return 1;
  if (text.starts_with(kNoBreak)) return kNoBreak.size();
  if (text.starts_with(kNarrowNoBreak)) return kNarrowNoBreak.size();
  return 0;
}

// Strips separators and tabs from both ends. Each loop starts over after a removal because the
// kinds can be mixed, as in a tab after a U+00A0. The multi-byte blanks are compared and removed
// as whole sequences, since U+202F and the euro sign both begin with byte E2.
std::string_view Trim(std::string_view text) {
  for (;;) {
    if (size_t n = SeparatorAt(text)) text.remove_prefix(n);
    else if (!text.empty() && text[0] == '\t') text.remove_prefix(1);
    else break;
  }
  for (;;) {
    if (text.ends_with(' ') || text.ends_with('\t')) text.remove_suffix(1);
    else if (text.ends_with(kNoBreak)) text.remove_suffix(kNoBreak.size());
    else if (text.ends_with(kNarrowNoBreak)) text.remove_suffix(kNarrowNoBreak.size());
    else break;
  }
  return text;
}

AmountParse Refuse(AmountProblem problem, std::string reason) { return {std::nullopt, std::move(reason), problem}; }

}  // namespace

// Reads from left to right: sign, whole part with its groups, decimals, and then requires that
// nothing is left over. For "1 250,5" whole reaches 1250, fraction goes from 5 to 50, and the
// result is 125050 cents.
AmountParse ParseAmount(std::string_view typed, bool allowNegative) {
  const std::string quoted = "\"" + std::string(typed) + "\"";
  std::string_view text = Trim(typed);
  // The second Trim drops the blank between the number and the sign in "125,50 €". The empty test
  // comes after it, so a lone "€" is reported as kEmpty.
  if (text.ends_with(kEuro)) text = Trim(text.substr(0, text.size() - kEuro.size()));
  if (text.empty()) return Refuse(AmountProblem::kEmpty, "no amount given");
  bool negative = false;
  // The sign must touch the first digit: "- 5" reaches the separator branch with no digits counted
  // and is refused as kBadBlanks.
  if (text[0] == '-' || text[0] == '+') {
    negative = text[0] == '-';
    text.remove_prefix(1);
    if (negative && !allowNegative) return Refuse(AmountProblem::kNegative, "a payment cannot be negative: " + quoted);
  }
  int64_t whole = 0;
  int digits = 0;       // in the whole part
  int group = 0;        // digits since the last separator
  bool grouped = false;
  size_t at = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (IsDigit(c)) {
      // Tested before the multiplication, so whole is at most 999 999 999 here and cannot overflow
      // in the next step. A tenth digit can still get through, as in "1000000000"; the test on
      // cents at the end refuses it.
      if (whole > kMaxCents / 100)
        return Refuse(AmountProblem::kTooLarge, "the amount is too large (at most 999 999 999,99): " + quoted);
      whole = whole * 10 + (c - '0');
      ++digits;
      ++group;
      ++at;
      continue;
    }
    if (const size_t n = SeparatorAt(text.substr(at))) {
      // Thousands: one to three digits first, then groups of exactly three.
      if (digits == 0 || (grouped ? group != 3 : group > 3) || at + n >= text.size() || !IsDigit(text[at + n]))
        return Refuse(AmountProblem::kBadBlanks, "blanks only between groups of three digits: " + quoted);
      grouped = true;
      group = 0;
      at += n;
      continue;
    }
    break;
  }
  // The loop checks a group only when another separator follows, so the last one is checked here:
  // "1 25" ends with group 2 and "1 2500" with group 4.
  if (grouped && group != 3)
    return Refuse(AmountProblem::kBadBlanks, "blanks only between groups of three digits: " + quoted);
  int64_t fraction = 0;
  int decimals = 0;
  // The whole part may be missing: ",50" gives 50 cents.
  if (at < text.size() && (text[at] == ',' || text[at] == '.')) {
    ++at;
    while (at < text.size() && IsDigit(text[at])) {
      if (++decimals > 2) return Refuse(AmountProblem::kTooManyDecimals, "more than two decimals (cents) in " + quoted);
      fraction = fraction * 10 + (text[at] - '0');
      ++at;
    }
    if (decimals == 0)
      return Refuse(AmountProblem::kNoDecimals, "digits are needed after the decimal comma: " + quoted);
    // A single decimal means tenths: "12,5" has fraction 5, which becomes 50, for 1250 cents.
    if (decimals == 1) fraction *= 10;
  }
  // Catches what the steps above did not consume, such as the "a" of "12a" or the second comma of
  // "1,50,3", and a sign with nothing after it.
  if (at != text.size() || (digits == 0 && decimals == 0))
    return Refuse(AmountProblem::kNotAnAmount,
                  "not an amount (digits, a decimal comma and two decimals, as 125,50): " + quoted);
  const int64_t cents = whole * 100 + fraction;
  if (cents > kMaxCents)
    return Refuse(AmountProblem::kTooLarge, "the amount is too large (at most 999 999 999,99): " + quoted);
  return {negative ? -cents : cents, {}};
}

std::string FormatAmountNumber(int64_t cents) {
  const bool negative = cents < 0;
  // Written from the unsigned magnitude: the most negative value has no positive twin.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
  const unsigned fraction = static_cast<unsigned>(magnitude % 100);
  std::string whole = std::to_string(magnitude / 100);
  std::string out;
  for (size_t i = 0; i < whole.size(); ++i) {
    // A blank goes before a digit when the digits left, itself included, are a multiple of three:
    // in "1250" that is at i = 1, with "250" to come.
    if (i > 0 && (whole.size() - i) % 3 == 0) out += kNoBreak;
    out += whole[i];
  }
  out += ',';
  // Both digits are written out so that the leading zero stays: 5 cents gives "0,05".
  out += static_cast<char>('0' + fraction / 10);
  out += static_cast<char>('0' + fraction % 10);
  return negative ? "-" + out : out;
}

std::string FormatAmount(int64_t cents) { return FormatAmountNumber(cents) + std::string(kNoBreak) + std::string(kEuro); }

// Follows the stored form, not the typed one: only a point is taken, and no '+', separator or euro
// sign. There is no check against kMaxCents here, so a larger stored amount is still read.
std::optional<int64_t> CentsOfField(std::string_view bytes) {
  size_t at = 0;
  while (at < bytes.size() && bytes[at] == ' ') ++at;
  size_t end = bytes.size();
  while (end > at && bytes[end - 1] == ' ') --end;
  if (at == end) return 0;
  bool negative = false;
  if (bytes[at] == '-') {
    negative = true;
    ++at;
  }
  int64_t whole = 0;
  int digits = 0;
  while (at < end && IsDigit(bytes[at])) {
    // With 16 digits at most, leading zeros included, whole * 100 + 99 stays below 10^18 and fits
    // an int64_t.
    if (++digits > 16) return std::nullopt;
    whole = whole * 10 + (bytes[at++] - '0');
  }
  int64_t fraction = 0;
  int decimals = 0;
  if (at < end && bytes[at] == '.') {
    ++at;
    while (at < end && IsDigit(bytes[at])) {
      // Decimals past the cents are accepted only as zeros: another program's N(12,3).
      if (++decimals > 2) {
        // "125.500" gives 12550 cents; "125.505" is refused, because dropping the 5 would change
        // the amount.
        if (bytes[at] != '0') return std::nullopt;
      } else {
        fraction = fraction * 10 + (bytes[at] - '0');
      }
      ++at;
    }
  }
  // Refuses asterisks, a blank inside the number, and a lone '-' or '.'. Digits followed by a bare
  // point pass: "12." is 1200 cents.
  if (at != end || (digits == 0 && decimals == 0)) return std::nullopt;
  if (decimals == 1) fraction *= 10;
  const int64_t cents = whole * 100 + fraction;
  return negative ? -cents : cents;
}

std::optional<std::string> FieldOfCents(int64_t cents, int width, int decimals) {
  // Fewer than two decimals would lose the cents and make the count of zeros appended below wrap
  // around. The range test also keeps the negation of cents within int64_t.
  if (decimals < 2 || cents < -kMaxCents * 10 || cents > kMaxCents * 10) return std::nullopt;
  const bool negative = cents < 0;
  const int64_t magnitude = negative ? -cents : cents;
  std::string text = std::to_string(magnitude / 100);
  text += '.';
  text += static_cast<char>('0' + magnitude % 100 / 10);
  text += static_cast<char>('0' + magnitude % 10);
  text.append(static_cast<size_t>(decimals - 2), '0');
  if (negative && magnitude != 0) text.insert(text.begin(), '-');
  // The sign takes up width too: kMaxCents fills 12 characters exactly as "999999999.99", while
  // the same amount negative needs 13 and gives nullopt at width 12.
  if (text.size() > static_cast<size_t>(width)) return std::nullopt;
  return std::string(static_cast<size_t>(width) - text.size(), ' ') + text;
}

}  // namespace club
