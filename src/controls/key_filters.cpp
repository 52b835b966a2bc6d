/*
 * Stateless keystroke filters; DigitsAndDecimal chains the other two, and only CapitalAtStart
 * looks at the caret.
 */
#include "controls/key_filters.h"

#include "platform/regional.h"

namespace controls {

char DigitsOnly(char key, int) { return (key >= '0' && key <= '9') || key == '\b' ? key : 0; }

char DecimalPoint(char key, int) { return key == '.' ? platform::kDecimalSeparator : key; }

char DigitsAndDecimal(char key, int caret) {
  // Converting first lets a typed point pass the test below when the separator is a comma.
  key = DecimalPoint(key, caret);
  return key == platform::kDecimalSeparator ? key : DigitsOnly(key, caret);
}

char CapitalAtStart(char key, int caret) {
  if (caret == 0 && key >= 'a' && key <= 'z') return static_cast<char>(key - 'a' + 'A');
  return key;
}

}  // namespace controls
