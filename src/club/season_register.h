// The season register Saisons.dbf (+ Saisons.mdx): one row per member and season, written
// when a season is carried into the next one. Fields (docs/CLUB_REGISTER.md):
//   MEMBRE N(10) record number in Tatamix.dbf    NOM C(100) PRENOM C(100) NAISSANCE D  the link
//   SAISON N(4) first year                       STATUT C(1) N new, R renewed, L lapsed
//   INSCRIT D registration date                  NUMLICENCE C(50) SEXE C(50)
//   CATEGORIE C(50) CEINTURE C(50) at registration
//   COTENFANT … REDUCTION, TOTAL N(10,2) fees as recorded that season
//   PHOTOS … MUTUELLE L the papers handed in
// Tags: MEMBRE (STR(MEMBRE,10)+STR(SAISON,4)) and SAISON (STR(SAISON,4)+STR(MEMBRE,10)).
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "club/companion_table.h"
#include "club/member_link.h"

namespace club {

inline constexpr const char* kSeasonTableFile = "Saisons.dbf";
const CompanionSchema& SeasonSchema();

enum class Status : char { kNew = 'N', kRenewed = 'R', kLapsed = 'L' };
// "new", "renewed", "lapsed".
const char* StatusWord(Status status);
// " Nouveau", " Renouvelé", " Parti" (ANSI), as the windows show it.
std::string StatusCaption(Status status);

struct SeasonRow {
  int32_t row = 0;     // record number in Saisons.dbf (0 before it is appended)
  int32_t member = 0;  // record number in Tatamix.dbf
  Fingerprint fingerprint;
  int season = 0;
  Status status = Status::kNew;
  std::string registered;  // "yyyymmdd" or ""
  std::string licence, sex, category, belt;  // table bytes
  std::array<double, kFeeCount> fees{};
  std::array<bool, kDocumentCount> documents{};
};

// A row whose member record is gone or is another member.
struct LinkProblem {
  SeasonRow row;
  bool memberMissing = false;  // past the end of the table
  Fingerprint found;           // what the record holds (when not missing)
  // "Saisons.dbf: row 12 (SAISON 2026 - 2027) is DUPONT Jean (12/03/1990) but member record
  // 7 is MARTIN Paul (01/02/1985)", in UTF-8.
  std::string Describe(int codePage) const;
};

class SeasonRegister {
 public:
  // Opens the register of `folder`; `create` makes it when missing. Throws ClubError.
  SeasonRegister(const std::filesystem::path& folder, bool create, bool write);
  static bool Exists(const std::filesystem::path& folder);

  CompanionTable& Table() { return *table_; }
  // Every row; `counts` reads only what the counts and lists need (member, fingerprint,
  // season, status, sex, category), for windows over the whole register.
  std::vector<SeasonRow> Rows(bool counts = false);
  SeasonRow Decode(int32_t recNo, const uint8_t* record, bool counts = false) const;
  void Encode(const SeasonRow& row, uint8_t* record) const;
  // Appends `row` and sets its row number.
  void Append(SeasonRow& row);
  // Writes `row` over its record, under the record's lock.
  void Rewrite(const SeasonRow& row);

 private:
  std::unique_ptr<CompanionTable> table_;
  struct Fields;
  std::shared_ptr<const Fields> fields_;
};

// The rows whose link does not hold against `members` (indexed by record number): the
// record is past the end of the table or holds another member. A member deleted in the
// program (its record marked, still there) keeps its rows.
std::vector<LinkProblem> CheckLinks(const std::vector<SeasonRow>& rows, const std::vector<MemberFacts>& members);

// Re-links every row whose link does not hold: to the one live member with the same
// fingerprint, or, when none has it, to the member the row names if two of the three parts
// still agree (a corrected name or birth date; the row takes the new fingerprint). Rows
// matching nobody or several members are left and returned.
struct RelinkResult {
  int relinked = 0;  // moved to another record number
  int renamed = 0;   // same record, fingerprint brought up to date
  std::vector<LinkProblem> unmatched;
};
RelinkResult Relink(const std::filesystem::path& folder);

// One member's seasons, oldest first, and the rows naming the member that do not match it.
// The season the member record is in shows the record's fees, papers and licence.
struct MemberHistory {
  std::vector<SeasonRow> seasons;
  std::vector<LinkProblem> problems;
};
MemberHistory HistoryOf(const std::vector<SeasonRow>& rows, const std::vector<MemberFacts>& members, int32_t recNo);

// Per season: the rows behind each count (indices into the rows given).
struct SeasonSummary {
  int season = 0;
  std::vector<size_t> members, added, renewed, lapsed;  // members = new + renewed
  std::map<std::string, std::vector<size_t>> bySex, byCategory;  // of the members, keys in table bytes
};
// Oldest season first.
std::vector<SeasonSummary> Summaries(const std::vector<SeasonRow>& rows);

// The register's files in `folder` that exist, table files first (for backups and checks).
std::vector<std::filesystem::path> RegisterFiles(const std::filesystem::path& folder);
// Every register file a data folder may hold, whether present or not.
std::vector<std::filesystem::path> AllRegisterFiles(const std::filesystem::path& folder);

// Empties the register (every row, and an interrupted re-registration's journal), as emptying
// the member table asks. Does nothing when there is no register.
void EmptyRegister(const std::filesystem::path& folder);

}  // namespace club
