// Rows of the season register to and from their record images, the link check against the
// member records, re-linking, and the counts of the season window and `season list`.
#include "club/season_register.h"

#include <algorithm>
#include <unordered_map>

#include "club/age_category.h"
#include "club/class_members.h"
#include "club/class_register.h"
#include "club/document_register.h"
#include "club/family_register.h"
#include "club/grade_register.h"
#include "club/payment_register.h"
#include "club/presence_register.h"
#include "club/register_tables.h"
#include "club/rollover.h"
#include "platform/codepage.h"
#include "platform/file.h"

namespace club {
namespace {

namespace fs = std::filesystem;

// The SeasonRegister constructor finds its columns by these names, some of them through kFeeFields
// and kDocumentFields, so a renamed column must change there too. Both index keys have fixed
// widths, which makes text order match number order: member 42 in 2026 gives eight spaces, "42",
// then "2026" in the first, and the season in front in the second.
const CompanionSchema kSeasonSchema = {
    kSeasonTableFile,
    LinkedFields({
        {"SAISON", 'N', 4, 0, "the season's first year: 2026 for SAISON 2026 - 2027"},
        {"STATUT", 'C', 1, 0, "N new, R renewed, L lapsed (did not come back)"},
        {"INSCRIT", 'D', 8, 0, "registration date (blank when unknown)"},
        {"NUMLICENCE", 'C', 50, 0, "licence number that season"},
        {"SEXE", 'C', 50, 0, "sex"},
        {"CATEGORIE", 'C', 50, 0, "age category at registration"},
        {"CEINTURE", 'C', 50, 0, "belt at registration"},
        {"COTENFANT", 'N', 10, 2, "child membership fee, euros"},
        {"COTADULTE", 'N', 10, 2, "adult membership fee, euros"},
        {"LICENCE", 'N', 10, 2, "federal licence fee, euros"},
        {"FORFAIT", 'N', 10, 2, "league flat fee, euros"},
        {"PASSEPORT", 'N', 10, 2, "sports passport fee, euros"},
        {"REDUCTION", 'N', 10, 2, "reduction, euros"},
        {"TOTAL", 'N', 10, 2, "amount due, euros"},
        {"PHOTOS", 'L', 1, 0, "two identity photos handed in"},
        {"CERTIFICAT", 'L', 1, 0, "medical certificate handed in"},
        {"AUTORISAT1", 'L', 1, 0, "parental authorisation handed in"},
        {"AUTORISAT2", 'L', 1, 0, "competition authorisation handed in"},
        {"MUTUELLE", 'L', 1, 0, "complementary insurance taken"},
    }),
    {
        {"MEMBRE", "STR(MEMBRE,10)+STR(SAISON,4)"},
        {"SAISON", "STR(SAISON,4)+STR(MEMBRE,10)"},
    },
};

}  // namespace

const CompanionSchema& SeasonSchema() { return kSeasonSchema; }

// The last return serves a value outside the enum, and agrees with Decode, which reads an unknown
// status as new.
const char* StatusWord(Status status) {
  switch (status) {
    case Status::kNew: return "new";
    case Status::kRenewed: return "renewed";
    case Status::kLapsed: return "lapsed";
  }
  return "new";
}

// The literals are UTF-8 and the caption is handed out in ANSI, which matters for the accented
// one. The leading space is part of the caption.
std::string StatusCaption(Status status) {
  switch (status) {
    case Status::kNew: return platform::Utf8ToAnsi(" Nouveau");
    case Status::kRenewed: return platform::Utf8ToAnsi(" Renouvelé");
    case Status::kLapsed: return platform::Utf8ToAnsi(" Parti");
  }
  return {};
}

std::string LinkProblem::Describe(int codePage) const {
  std::string text = std::string(kSeasonTableFile) + ": row " + std::to_string(row.row) + " (" +
                     SeasonName(row.season) + ") is " + row.fingerprint.Describe(codePage) + " but member record " +
                     std::to_string(row.member);
  // Tested first because CheckLinks fills `found` only when the member record is there.
  if (memberMissing) return text + " is gone";
  return text + " is " + found.Describe(codePage);
}

// Column positions, looked up once by the constructor so that Decode and Encode need no search by
// name for each record.
struct SeasonRegister::Fields {
  LinkColumns link;
  int season, status, registered, licence, sex, category, belt;
  std::array<int, kFeeCount> fees;
  std::array<int, kDocumentCount> documents;
};

// `create` and `write` go straight to the table's Open; the columns are resolved only once it has
// succeeded.
SeasonRegister::SeasonRegister(const fs::path& folder, bool create, bool write)
    : table_(CompanionTable::Open(folder, kSeasonSchema, create, write)) {
  auto f = std::make_shared<Fields>();
  CompanionTable& t = *table_;
  f->link = LinkColumns::Of(t);
  f->season = t.Field("SAISON");
  f->status = t.Field("STATUT");
  f->registered = t.Field("INSCRIT");
  f->licence = t.Field("NUMLICENCE");
  f->sex = t.Field("SEXE");
  f->category = t.Field("CATEGORIE");
  f->belt = t.Field("CEINTURE");
  // A fee's place in kFeeFields is also its place in SeasonRow::fees, so reordering that list
  // changes what each slot means. The documents below work the same way.
  for (int i = 0; i < kFeeCount; ++i) f->fees[i] = t.Field(kFeeFields[i]);
  for (int i = 0; i < kDocumentCount; ++i) f->documents[i] = t.Field(kDocumentFields[i]);
  fields_ = f;
}

bool SeasonRegister::Exists(const fs::path& folder) { return CompanionTable::Exists(folder, kSeasonSchema); }

// With `counts` the row stops at the fields Summaries needs. Such a row must not go to Rewrite:
// Encode writes every field, so the stored licence, belt, date, fees and papers would be replaced
// by empty values.
SeasonRow SeasonRegister::Decode(int32_t recNo, const uint8_t* record, bool counts) const {
  const Fields& f = *fields_;
  const CompanionTable& t = *table_;
  SeasonRow r;
  r.row = recNo;
  r.member = f.link.Member(t, record);
  r.fingerprint = f.link.Print(t, record);
  r.season = t.Whole(record, f.season);
  const std::string status = t.Text(record, f.status);
  // Only "R" and "L" are recognised; a blank or unknown letter reads as new.
  r.status = status == "R" ? Status::kRenewed : status == "L" ? Status::kLapsed : Status::kNew;
  r.sex = t.Text(record, f.sex);
  r.category = t.Text(record, f.category);
  if (counts) return r;
  r.registered = t.Text(record, f.registered);
  r.licence = t.Text(record, f.licence);
  r.belt = t.Text(record, f.belt);
  for (int i = 0; i < kFeeCount; ++i) r.fees[i] = t.Number(record, f.fees[i]);
  for (int i = 0; i < kDocumentCount; ++i) r.documents[i] = t.Logical(record, f.documents[i]);
  return r;
}

// Writes the whole row, so `r` has to be complete, not just the part that changed.
void SeasonRegister::Encode(const SeasonRow& r, uint8_t* record) const {
  const Fields& f = *fields_;
  const CompanionTable& t = *table_;
  f.link.Set(t, record, r.member, r.fingerprint);
  t.SetNumber(record, f.season, r.season);
  // The character value of Status is what gets stored, and must stay the letter Decode compares
  // with.
  t.SetText(record, f.status, std::string(1, static_cast<char>(r.status)));
  t.SetDate(record, f.registered, r.registered);
  t.SetText(record, f.licence, r.licence);
  t.SetText(record, f.sex, r.sex);
  t.SetText(record, f.category, r.category);
  t.SetText(record, f.belt, r.belt);
  for (int i = 0; i < kFeeCount; ++i) t.SetNumber(record, f.fees[i], r.fees[i]);
  for (int i = 0; i < kDocumentCount; ++i) t.SetLogical(record, f.documents[i], r.documents[i]);
}

std::vector<SeasonRow> SeasonRegister::Rows(bool counts) {
  std::vector<SeasonRow> rows;
  // A negative count is raised to 0 first, as the cast to size_t would turn it into a huge size.
  rows.reserve(static_cast<size_t>(std::max(0, table_->Count())));
  table_->ForEach([&](int32_t recNo, const uint8_t* record) { rows.push_back(Decode(recNo, record, counts)); });
  return rows;
}

// Sets `row.row` to the new record's number, which a later Rewrite of the same row relies on.
void SeasonRegister::Append(SeasonRow& row) {
  std::vector<uint8_t> record = table_->NewRecord();
  Encode(row, record.data());
  row.row = table_->Append(record);
}

// `row.row` must be the number given by Rows or Append, since it alone picks the record that is
// overwritten.
void SeasonRegister::Rewrite(const SeasonRow& row) {
  table_->Update(row.row, [&](uint8_t* record) { Encode(row, record); });
}

// Reports each row whose member record is absent or bears another fingerprint, in the order of
// `rows`. `members` must be indexed by record number, as ReadAll returns it.
std::vector<LinkProblem> CheckLinks(const std::vector<SeasonRow>& rows, const std::vector<MemberFacts>& members) {
  std::vector<LinkProblem> problems;
  for (const SeasonRow& row : rows) {
    // A member deleted in the program keeps its record, and its history with it.
    const bool inTable = row.member >= 1 && static_cast<size_t>(row.member) < members.size() &&
                         members[row.member].recNo == row.member;
    // Full equality is asked for here, stricter than FormerMembers, which accepts an agreement of
    // 2.
    if (inTable && members[row.member].fingerprint == row.fingerprint) continue;
    LinkProblem p;
    p.row = row;
    p.memberMissing = !inTable;
    if (!p.memberMissing) p.found = members[row.member].fingerprint;
    problems.push_back(std::move(p));
  }
  return problems;
}

// Repairs a broken link in one of two ways: the row gets another record number when its person is
// found elsewhere, or takes the record's fingerprint when the person seems to be the same with a
// detail changed. A doubtful case is not written but returned in `unmatched`. If the person of a
// row pointing at record 12 is now the only match at record 9, the row is set to 9.
RelinkResult Relink(const fs::path& folder) {
  RelinkResult result;
  if (!SeasonRegister::Exists(folder)) return result;
  MemberTable members(folder, false);
  SeasonRegister reg(folder, false, true);
  const std::vector<MemberFacts> facts = members.ReadAll();
  std::vector<LinkProblem> problems = CheckLinks(reg.Rows(), facts);
  if (problems.empty()) return result;
  struct Key {
    std::size_t operator()(const Fingerprint& f) const {
      // The separator keeps "AB" + "C" and "A" + "BC" from being joined into the same text.
      return std::hash<std::string>()(f.surname + '\x1F' + f.firstName + '\x1F' + f.birth);
    }
  };
  // Holds live members only, and a list for each fingerprint, so that two members with the same
  // names and birth date show up as ambiguous.
  std::unordered_map<Fingerprint, std::vector<int32_t>, Key> byFingerprint;
  for (const MemberFacts& m : facts)
    if (m.live) byFingerprint[m.fingerprint].push_back(m.recNo);
  for (LinkProblem& p : problems) {
    auto found = byFingerprint.find(p.row.fingerprint);
    // A copy, because `p` may still be moved whole into `unmatched`.
    SeasonRow row = p.row;
    // With two or more candidates nothing tells which one the row belongs to, so it is left
    // unmatched.
    if (found != byFingerprint.end() && found->second.size() == 1) {
      row.member = found->second.front();
      reg.Rewrite(row);
      ++result.relinked;
    } else if (found == byFingerprint.end() && !p.memberMissing && p.found.Agreement(row.fingerprint) == 2 &&
               byFingerprint[p.found].size() == 1) {
      // Reached when nobody live bears the row's fingerprint, while the record it points at agrees
      // to 2 and is the only live one with its own. The number stays and the fingerprint follows
      // the member record.
      row.fingerprint = p.found;
      reg.Rewrite(row);
      ++result.renamed;
    } else {
      result.unmatched.push_back(std::move(p));
    }
  }
  return result;
}

// Splits the rows bearing this record number in two: those that match the member go to `seasons`,
// the others are reported in `problems` and kept out of the history.
MemberHistory HistoryOf(const std::vector<SeasonRow>& rows, const std::vector<MemberFacts>& members, int32_t recNo) {
  MemberHistory history;
  std::vector<SeasonRow> mine;
  for (const SeasonRow& row : rows)
    if (row.member == recNo) mine.push_back(row);
  std::vector<LinkProblem> problems = CheckLinks(mine, members);
  for (const SeasonRow& row : mine) {
    // Problems hold copies of the rows, so the two are matched by row number.
    bool broken = std::any_of(problems.begin(), problems.end(), [&](const LinkProblem& p) { return p.row.row == row.row; });
    if (!broken) history.seasons.push_back(row);
  }
  // Being stable, the sort keeps two rows of the same season in the order they came in.
  std::stable_sort(history.seasons.begin(), history.seasons.end(),
                   [](const SeasonRow& a, const SeasonRow& b) { return a.season < b.season; });
  // The season under way is still being paid and handed in: its fees, papers and licence are
  // the member record's, as the " Dossiers" page shows them (the row takes them when the
  // season is closed by the next re-registration).
  if (recNo >= 1 && static_cast<size_t>(recNo) < members.size() && members[recNo].recNo == recNo) {
    const MemberFacts& m = members[recNo];
    // Only the copies in `history` change; nothing is written to the register.
    for (SeasonRow& row : history.seasons) {
      if (row.season != m.season || row.status == Status::kLapsed) continue;
      row.fees = m.fees;
      row.documents = m.documents;
      row.licence = m.licence;
    }
  }
  history.problems = std::move(problems);
  return history;
}

// The lists hold positions in `rows`, not copies, so they are good only as long as the caller
// keeps that vector unchanged. Rows read with `counts` set are enough.
std::vector<SeasonSummary> Summaries(const std::vector<SeasonRow>& rows) {
  std::map<int, SeasonSummary> bySeason;
  for (size_t i = 0; i < rows.size(); ++i) {
    const SeasonRow& row = rows[i];
    SeasonSummary& s = bySeason[row.season];
    s.season = row.season;
    switch (row.status) {
      // This continue belongs to the loop, so a lapsed row skips the totals below: 3 new, 5
      // renewed and 2 lapsed rows give 8 members.
      case Status::kLapsed: s.lapsed.push_back(i); continue;
      case Status::kNew: s.added.push_back(i); break;
      case Status::kRenewed: s.renewed.push_back(i); break;
    }
    s.members.push_back(i);
    s.bySex[row.sex].push_back(i);
    s.byCategory[row.category].push_back(i);
  }
  std::vector<SeasonSummary> out;
  out.reserve(bySeason.size());
  // The map is ordered by its key, so the summaries come out from the earliest season to the
  // latest.
  for (auto& [season, summary] : bySeason) out.push_back(std::move(summary));
  return out;
}

// Gives the paths whether or not the files exist, and includes the scanned documents and the
// re-registration journal. The schemas are named one by one, so a table added to the register
// needs a line here.
std::vector<fs::path> AllRegisterFiles(const fs::path& folder) {
  std::vector<fs::path> files = kSeasonSchema.Files(folder);
  for (const fs::path& file : GradeSchema().Files(folder)) files.push_back(file);
  for (const fs::path& file : DocumentSchema().Files(folder)) files.push_back(file);
  for (const fs::path& file : PracticeSchema().Files(folder)) files.push_back(file);
  // DocumentFiles gives names relative to the data folder, hence the join.
  for (const std::string& scan : DocumentFiles(folder)) files.push_back(folder / scan);
  for (const fs::path& file : PaymentSchema().Files(folder)) files.push_back(file);
  for (const fs::path& file : FamilySchema().Files(folder)) files.push_back(file);
  for (const fs::path& file : ClassSchema().Files(folder)) files.push_back(file);
  for (const fs::path& file : PresenceSchema().Files(folder)) files.push_back(file);
  for (const fs::path& file : ClassMemberSchema().Files(folder)) files.push_back(file);
  files.push_back(RolloverJournalPath(folder));
  return files;
}

// Keeps the order of AllRegisterFiles and drops what is not on disk.
std::vector<fs::path> RegisterFiles(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const fs::path& file : AllRegisterFiles(folder))
    if (platform::FileExists(file)) files.push_back(file);
  return files;
}

// Tables come first, then the scanned documents, then the journal; a failure on the way leaves the
// later ones as they were.
void EmptyRegister(const fs::path& folder) {
  for (const CompanionSchema* schema : ExistingRegisterTables(folder))
    CompanionTable::Open(folder, *schema, false, true)->Empty();
  EmptyDocumentFolder(folder);
  // A journal left behind would make the next PlanRollover resume a plan whose record numbers
  // belong to the emptied register.
  const fs::path journal = RolloverJournalPath(folder);
  try {
    platform::DeleteFile(journal);
  } catch (const std::exception& e) {
    throw ClubError(journal.string() + " cannot be removed (" + e.what() + "); remove it by hand");
  }
}

}  // namespace club
