// Amounts of money as whole cents (int64_t), never binary floating point: typed by a person
// ("125,50", "125.50", "1 250,00"), stored in a dBase N field ("    125.50") and shown in the
// French form ("1 250,50 €", U+00A0 no-break spaces between the thousands and before the sign).
// Both conversions go digit by digit, so an amount read back is the amount written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace club {

// The largest amount the program takes: what an N(12,2) field holds (999 999 999,99 €).
inline constexpr int64_t kMaxCents = 99'999'999'999;

// Why a typed amount was refused, for the windows to say it in their own words.
enum class AmountProblem {
  kNone,
  kEmpty,
  kNegative,
  kTooLarge,
  kBadBlanks,
  kTooManyDecimals,
  kNoDecimals,
  kNotAnAmount,
};

struct AmountParse {
  std::optional<int64_t> cents;
  std::string reason;  // English, when refused: "more than two decimals in \"0,001\""
  AmountProblem problem = AmountProblem::kNone;
};

// A typed amount: digits with an optional decimal comma or point and at most two decimals
// ("12,5" is 12,50), thousands groups separated by a blank, U+00A0 or U+202F ("1 250,00"), a
// "€" after it allowed, blanks around it ignored. With `allowNegative`, a leading '-' (a
// refund, a discount); else refused. Refuses an empty text, other characters, more than two
// decimals and anything above kMaxCents, with the reason.
AmountParse ParseAmount(std::string_view text, bool allowNegative = false);

// "125,50 €", "1 250,00 €", "-5,00 €" (UTF-8, U+00A0 as the blanks).
std::string FormatAmount(int64_t cents);
// The same without the sign: "1 250,00".
std::string FormatAmountNumber(int64_t cents);

// The bytes of a dBase N field with `decimals` places as cents: blanks, an optional '-', the
// digits, a '.' and at most `decimals` decimals. Blank is 0. nullopt for anything else (a
// damaged field, asterisks, more decimals than cents hold) — never a guess.
std::optional<int64_t> CentsOfField(std::string_view bytes);
// `cents` as an N field of `width` and `decimals` (2 or more) stores it, blank-padded on the
// left; nullopt when it does not fit.
std::optional<std::string> FieldOfCents(int64_t cents, int width, int decimals);

}  // namespace club
