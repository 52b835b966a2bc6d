// The club's grade rules file (Grades.regles): any text is read or refused with the line at
// fault, and rules read are written back as a file that reads equal.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "club/grade_rules.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  club::GradeRules rules;
  try {
    rules = club::ParseRules(text);
  } catch (const club::RulesError& e) {
    fuzz::Refused(e);
    return 0;
  }
  club::GradeRules again = club::ParseRules(club::RulesText(rules, "2027-01-02"));
  again.written = rules.written;
  if (again != rules) std::abort();
  return 0;
}
