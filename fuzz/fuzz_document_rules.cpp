// The club's document rules file (Pieces.regles): any text is read or refused with the line
// at fault, and rules read are written back as a file that reads equal.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "club/document_rules.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  club::DocumentRules rules;
  try {
    rules = club::ParseDocumentRules(text);
  } catch (const club::DocumentRulesError& e) {
    fuzz::Refused(e);
    return 0;
  }
  if (club::ParseDocumentRules(club::DocumentRulesText(rules)) != rules) std::abort();
  club::PaperCase who;
  who.birth = "20100315";
  who.disciplines = {"karate"};
  who.documents = {{"certificat", 2026, "20260901"}};
  club::EvaluatePapers(who, rules, 2026, "20261015", 30);
  return 0;
}
