// The two computed fields of a member, worked out from the texts of the " Dossiers   " boxes just
// before the toolbar's Validate posts the record: the ideal weight POIDS from the height TAILLE,
// and the amount due TOTAL from the five fees less the reduction.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "members/box_texts.h"

namespace members {

// Body-mass index of the ideal weight (kg/m²) and the cm² in one m².
constexpr long double kIdealWeightFactor = 21.75L;
constexpr long double kSquareCentimetresPerSquareMetre = 10000.0L;

// h × h × 21,75 / 10000 in extended precision. The square is taken in 64 bits, so even
// heights far above the field's four digits cannot wrap around.
long double IdealWeight(int32_t heightCm);

// child + adult + licence + league flat fee + sports passport − reduction, left to right in
// extended precision, rounded to double.
double FeeTotal(const std::array<double, 6>& feesThenReduction);

// The filler put into an empty height box and into empty weight and fee boxes.
inline constexpr const char* kEmptyHeightFiller = "000";
std::string EmptyAmountFiller();  // "00,00" with the locale's decimal separator

// Ideal weight on the boxes: fills an empty height with "000" and an empty current weight
// (ACTUEL) with "00,00", writes the result into POIDS, then checks the current weight.
// Throws MemberError: a height that is not a 32-bit integer (nothing written into POIDS), a
// current weight that is not a number (POIDS already written).
void ComputeIdealWeight(EditableBoxTexts& boxes);

// Fee total on the boxes: fills each empty fee box with "00,00", then writes the total into
// TOTAL. Throws MemberError for the first fee that is not a number (TOTAL left as it was).
void ComputeFeeTotal(EditableBoxTexts& boxes);

// The fee fields in the order they are added (the reduction, subtracted, comes last).
inline constexpr std::array<const char*, 6> kFeeFields = {"COTENFANT", "COTADULTE", "LICENCE",
                                                          "FORFAIT",   "PASSEPORT", "REDUCTION"};

}  // namespace members
