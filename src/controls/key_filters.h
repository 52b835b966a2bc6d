// Rules applied to each typed character before a box sees it. A filter returns the character
// to type (possibly changed) or 0 to drop it; `caret` is where the character would go.
#pragma once

#include <functional>

namespace controls {

using KeyFilter = std::function<char(char key, int caret)>;

// Digits and Backspace only (postcode, telephone, fax, height).
char DigitsOnly(char key, int caret);
// Digits, Backspace and the decimal separator (weights); "." gives the separator.
char DigitsAndDecimal(char key, int caret);
// Every key, "." giving the decimal separator (fees, total): a French keypad's decimal key
// types "." and would otherwise be dropped by the number's field.
char DecimalPoint(char key, int caret);
// A letter a to z typed at the very start becomes a capital (first name).
char CapitalAtStart(char key, int caret);

}  // namespace controls
