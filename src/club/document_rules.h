// The season's papers: which documents a member must hand in (per kind: who needs it, how
// long it is valid, whether it blocks competition, the " Dossiers" box it ticks), read from a
// text file the club may change, and the evaluation of one member against them, a pure
// function of the member's documents, age, practice and the date.
//
// The rules file (UTF-8): '#' starts a comment, "# written YYYY-MM-DD" its date; one line per
// kind, KIND; LABEL; WHO; DISCIPLINES; VALIDITY; BLOCKS; BOX (packaging/document_rules.txt
// explains each part). Questionnaire answers are never part of it: only that the attestation
// was handed in.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace club {

inline constexpr const char* kDocumentRulesFile = "Pieces.regles";  // in the data folder

enum class Validity { kSeason, kMonths };

// Who needs a kind: any of the groups, each group all of its conditions.
struct NeedGroup {
  bool minor = false, adult = false, competitor = false;  // all false: everybody
  friend bool operator==(const NeedGroup&, const NeedGroup&) = default;
};

struct DocumentRule {
  std::string kind;   // "certificat": ASCII lower case, digits, dashes
  std::string label;  // "Certificat médical" (UTF-8)
  std::vector<NeedGroup> who;            // empty: nobody needs it (recorded when handed in)
  std::vector<std::string> disciplines;  // lower case; empty: any
  Validity validity = Validity::kSeason;
  int months = 0;  // for kMonths (N ans is 12 N months)
  bool blocksCompetition = false;
  int box = -1;  // index in kDocumentFields, -1 for none
  friend bool operator==(const DocumentRule&, const DocumentRule&) = default;
};

struct DocumentRules {
  std::vector<DocumentRule> kinds;
  std::string written;  // the date the file says it was written ("" when none)
  const DocumentRule* Find(std::string_view kind) const;
  friend bool operator==(const DocumentRules&, const DocumentRules&) = default;
};

class DocumentRulesError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The shipped rules file's text, and its rules.
std::string_view DefaultDocumentRulesText();
const DocumentRules& DefaultDocumentRules();
// Throws DocumentRulesError "line N: …" for a part missing or unknown, a kind twice.
DocumentRules ParseDocumentRules(std::string_view text);
// The rules as a file's text (comments of the shipped file kept at its top).
std::string DocumentRulesText(const DocumentRules& rules);

// The rules of `folder` (its Pieces.regles, else the shipped ones). A file that cannot be read
// or does not parse gives the shipped rules and `error` says why, naming the line.
DocumentRules LoadDocumentRules(const std::filesystem::path& folder, std::string* error);
// Writes `rules` as `folder`/Pieces.regles (aside, then put in place). Throws
// DocumentRulesError when the file cannot be written (it is then as it was).
void SaveDocumentRules(const std::filesystem::path& folder, const DocumentRules& rules);

// A document as the evaluation sees it.
struct HeldDocument {
  std::string kind;
  int season = 0;    // the season it was recorded for (first year)
  std::string date;  // "yyyymmdd" of the document
};

// What the evaluation needs of one member.
struct PaperCase {
  std::string birth;  // "yyyymmdd" or ""
  bool competitor = false;
  std::vector<std::string> disciplines;  // lower case
  std::vector<HeldDocument> documents;
  // The " Dossiers" boxes of the member record and its season: a box ticked (by hand, or by a
  // document recorded) stands for the season documents of its kind in that season.
  int boxSeason = 0;
  std::array<bool, 5> boxes{};
};

enum class PaperState { kMissing, kExpired, kExpiring };

struct PaperDue {
  const DocumentRule* rule = nullptr;
  PaperState state = PaperState::kMissing;
  std::string until;   // "yyyymmdd": when it expires or expired ("" when missing)
  std::string reason;  // French, UTF-8: "aucune pour la saison 2026 - 2027", "expire le 12/03/2027"
};

// Under 18 on 1 September of `season` (a minor turning 18 during the season keeps the rules
// of its start); a member without a birth date counts as an adult.
bool IsMinorFor(std::string_view birth, int season);
// The season (first year) `yyyymmdd` falls in: 1 September to 31 August.
int DocumentSeasonOf(std::string_view yyyymmdd);
// `yyyymmdd` plus `days` days.
std::string AddDays(std::string_view yyyymmdd, int days);

// The documents member `who` lacks for `season` on `date`, and those expiring within `days`
// days of it, in the rules' order. A season document counts for its season only (one
// recorded early for the next season does not count for this one); a document valid N
// months counts from its date until the same day N months later, excluded, whatever season
// it was recorded for (a date after `date` does not count yet); a ticked box, having no date,
// stands for season documents only.
std::vector<PaperDue> EvaluatePapers(const PaperCase& who, const DocumentRules& rules, int season,
                                     std::string_view date, int days);

}  // namespace club
