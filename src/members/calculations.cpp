#include "members/calculations.h"

#include <limits>
#include <optional>

#include "members/member_messages.h"
#include "platform/regional.h"

namespace members {
namespace {

int32_t ToInteger(const std::string& text) {
  std::optional<int64_t> value = platform::ParseInteger(text);
  if (!value || *value < std::numeric_limits<int32_t>::min() || *value > std::numeric_limits<int32_t>::max())
    throw MemberError(FormatMessage(MemberMessage::kNotAnInteger, text));
  return static_cast<int32_t>(*value);
}

double ToFloat(const std::string& text) {
  std::optional<double> value = platform::ParseFloat(text);
  if (!value) throw MemberError(FormatMessage(MemberMessage::kNotAFloat, text));
  return *value;
}

// Fills an empty box with `filler` and returns the box's text.
std::string TextOrFill(EditableBoxTexts& boxes, const char* field, const std::string& filler) {
  std::string text = boxes.Text(field);
  if (text.empty()) {
    boxes.SetText(field, filler);
    text = filler;
  }
  return text;
}

}  // namespace

long double IdealWeight(int32_t heightCm) {
  int64_t square = static_cast<int64_t>(heightCm) * heightCm;
  return static_cast<long double>(square) * kIdealWeightFactor / kSquareCentimetresPerSquareMetre;
}

double FeeTotal(const std::array<double, 6>& fees) {
  long double sum = 0;
  for (size_t i = 0; i < 5; ++i) sum += fees[i];
  sum -= fees[5];
  return static_cast<double>(sum);
}

std::string EmptyAmountFiller() { return std::string("00") + platform::kDecimalSeparator + "00"; }

void ComputeIdealWeight(EditableBoxTexts& boxes) {
  std::string height = TextOrFill(boxes, "TAILLE", kEmptyHeightFiller);
  std::string current = TextOrFill(boxes, "ACTUEL", EmptyAmountFiller());
  int32_t h = ToInteger(height);
  // For the heights the field holds the result has at most 12 significant digits: the double keeps it.
  boxes.SetText("POIDS", platform::FormatFloat(static_cast<double>(IdealWeight(h))));
  ToFloat(current);  // not used, but a current weight that is no number stops Validate here
}

void ComputeFeeTotal(EditableBoxTexts& boxes) {
  std::array<std::string, 6> texts;
  for (size_t i = 0; i < kFeeFields.size(); ++i) texts[i] = TextOrFill(boxes, kFeeFields[i], EmptyAmountFiller());
  std::array<double, 6> fees{};
  for (size_t i = 0; i < kFeeFields.size(); ++i) fees[i] = ToFloat(texts[i]);
  boxes.SetText("TOTAL", platform::FormatFloat(FeeTotal(fees)));
}

}  // namespace members
