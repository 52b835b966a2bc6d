// The figures: one pass over the member records (facts, town, nationality, the selection's
// filter), one over the season register, one over the grade register, one over the payments;
// then each season's members are sorted into the breakdowns.
#include "club/club_figures.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>

#include <unicode/coll.h>
#include <unicode/unistr.h>

#include "club/companion_table.h"
#include "club/grade_register.h"
#include "club/member_link.h"
#include "club/payment_register.h"
#include "club/season_register.h"
#include "club/statistics_texts.h"
#include "dbf/dataset/dbf_dataset.h"
#include "members/member_schema.h"
#include "members/pick_lists.h"
#include "platform/codepage.h"
#include "platform/locale.h"
#include "platform/regional.h"
#include "platform/text.h"

namespace club {
namespace {

namespace fs = std::filesystem;
namespace t = stats_texts;

// What one member record gives the figures.
struct Record {
  // Slot 0 and records that were never read keep their defaults, so code that uses `facts` tests
  // its recNo first.
  MemberFacts facts;
  std::string town, nation;  // UTF-8, trimmed
  bool selected = false;
};

// A member's place in one season: where its sex, category, belt and fees come from.
struct Place {
  // Set only when a season register row made the place. Without it `status` means nothing, and new
  // or renewed is worked out from the season before.
  bool fromRow = false;
  Status status = Status::kNew;
  // Left undecoded here; ReadFigures and MakePyramid convert them with the member table's code
  // page, whether they came from a register row or from the record.
  std::string sex, category, belt;  // table bytes
  int64_t fees[kFeeCount] = {};
};

// The cast cuts toward zero, so half a cent is added away from zero first: 0.29 * 100 may be held
// as 28.999…, which becomes 29.499… and then 29, and -0.29 gives -29 the same way.
int64_t Cents(double euros) { return static_cast<int64_t>(euros * 100 + (euros < 0 ? -0.5 : 0.5)); }

// The selection's filter compiled for the member table's records; nullptr for everyone.
struct Selection {
  // Declared before `filter`, so the filter compiled from this view is destroyed first.
  std::unique_ptr<dbf::DbfDataset> view;
  std::unique_ptr<dbf::RecordFilter> filter;
};

// A blank text opens nothing and returns both pointers null, which ReadRecords takes as everyone
// selected. A table that cannot be opened is a ClubError, a text that does not compile a
// FilterError, so callers can tell a mistyped filter from a damaged folder.
Selection Select(const fs::path& folder, const std::string& text) {
  Selection s;
  if (platform::Trim(text).empty()) return s;
  s.view = std::make_unique<dbf::DbfDataset>();
  s.view->SetFilePath(folder.string());
  s.view->SetTableName(members::kMemberTableFile);
  s.view->SetReadOnly(true);
  try {
    s.view->Open();
  } catch (const std::exception& e) {
    throw ClubError((folder / members::kMemberTableFile).string() + ": " + e.what() + "; run tatamix-admin check");
  }
  if (!s.view->Active())
    throw ClubError((folder / members::kMemberTableFile).string() + " is not a usable table; run tatamix-admin check");
  try {
    s.filter = s.view->CompileFilter(text);
  } catch (const std::exception& e) {
    // The parser's message is in the ANSI code page, while FilterError promises UTF-8.
    throw FilterError(platform::AnsiToUtf8(e.what()));
  }
  return s;
}

// The result is indexed by record number, which the registers' rows use to refer to members.
// `codePage` is an output: the table's code page, needed later to decode the bytes kept in the
// facts and places. The filter is compiled before the read, so a bad one fails early.
std::vector<Record> ReadRecords(const fs::path& folder, const std::string& filterText, int& codePage) {
  Selection selection = Select(folder, filterText);
  MemberTable table(folder, false);
  codePage = table.CodePage();
  dbf::DbfFile& file = table.File();
  const int town = file.FieldIndex("VILLE");
  const int nation = file.FieldIndex("NATION");
  if (town < 0 || nation < 0)
    throw ClubError((folder / members::kMemberTableFile).string() +
                    " has no field VILLE or NATION; it is not a member table (tatamix-admin check)");
  const int32_t count = file.RecordCount();
  const int32_t size = file.RecordSize();
  // One slot more than there are records, so that records[n] is record n and slot 0 stays empty.
  std::vector<Record> records(static_cast<size_t>(std::max(0, count)) + 1);
  constexpr int32_t kBatch = 256;
  std::vector<uint8_t> batch(static_cast<size_t>(size) * kBatch);
  // Moves on by what was really read, not by the batch size. With 600 records the full batches
  // start at 1 and 257, and the last one at 513 asks for 88. A read that returns nothing ends the
  // loop; the remaining slots keep their defaults and Holds rejects them.
  for (int32_t first = 1; first <= count;) {
    const int32_t read = file.ReadRecords(first, std::min(kBatch, count - first + 1), batch.data());
    if (read <= 0) break;
    for (int32_t i = 0; i < read; ++i) {
      const uint8_t* record = batch.data() + static_cast<size_t>(i) * size;
      Record& r = records[static_cast<size_t>(first + i)];
      r.facts = table.Facts(first + i, record);
      r.town = platform::Trim(platform::ToUtf8(codePage, file.FieldBytes(town, record)));
      r.nation = platform::Trim(platform::ToUtf8(codePage, file.FieldBytes(nation, record)));
      // The filter was compiled on a separate view of the same table file, so it can judge the raw
      // record bytes read here.
      r.selected = !selection.filter || selection.filter->Accepts(record);
    }
    first += read;
  }
  return records;
}

// Whether `row` names the member record it gives, with the record's fingerprint.
bool Holds(const std::vector<Record>& records, int32_t member, const Fingerprint& print) {
  // The range comes first because `member` is a number stored in a register and may lie outside
  // the vector. The recNo test rejects slots that were not filled, and the fingerprint rejects a
  // record number that now belongs to someone else.
  return member >= 1 && static_cast<size_t>(member) < records.size() && records[member].facts.recNo == member &&
         records[member].facts.fingerprint == print;
}

// The items of a pick list as UTF-8, trimmed: the order their lines take.
std::vector<std::string> PickOrder(const char* field) {
  // Stays empty when the field has no pick list; Group then orders the lines by count alone.
  std::vector<std::string> order;
  if (const members::PickList* list = members::FindPickList(field))
    for (const std::string& item : list->items) order.push_back(platform::Trim(platform::AnsiToUtf8(item)));
  return order;
}

// Lines for the labels of `members` in `order` first, then the others by count (most first,
// then alphabetically), "non renseigné" last; lines of `order` without members are kept
// when `keepEmpty`.
Breakdown Group(const std::vector<std::pair<std::string, int32_t>>& labelled, const std::vector<std::string>& order,
                bool keepEmpty) {
  std::map<std::string, std::vector<int32_t>> byLabel;
  std::vector<int32_t> notGiven;
  for (const auto& [label, member] : labelled) {
    if (label.empty()) notGiven.push_back(member);
    else byLabel[label].push_back(member);
  }
  Breakdown b;
  // Counts entries, blank labels included. For the grades an entry is one grade passed, so a
  // member with two of them counts twice.
  b.total = static_cast<int>(labelled.size());
  for (const std::string& label : order) {
    auto found = byLabel.find(label);
    if (found == byLabel.end()) {
      if (keepEmpty) b.lines.push_back({label, {}});
      continue;
    }
    b.lines.push_back({label, std::move(found->second)});
    // Erasing what `order` has used leaves in byLabel just the labels outside the list, which form
    // `rest`.
    byLabel.erase(found);
  }
  std::vector<FigureLine> rest;
  for (auto& [label, members] : byLabel) rest.push_back({label, std::move(members)});
  std::stable_sort(rest.begin(), rest.end(), [](const FigureLine& a, const FigureLine& b) {
    // For example, two unlisted labels with 7 and 3 members come in that order whatever their
    // names; the alphabet decides between equal counts.
    if (a.Count() != b.Count()) return a.Count() > b.Count();
    return platform::AnsiCompare(platform::Utf8ToAnsi(a.label), platform::Utf8ToAnsi(b.label), true) < 0;
  });
  for (FigureLine& line : rest) b.lines.push_back(std::move(line));
  if (!notGiven.empty()) b.lines.push_back({t::kNotGiven, std::move(notGiven)});
  // Grades arrive in register order, so the record numbers are put in ascending order here.
  for (FigureLine& line : b.lines) std::sort(line.members.begin(), line.members.end());
  return b;
}

// Towns: grouped by TownKey, shown in the spelling most members have (the first met on a tie),
// the 15 largest, then "autres", then "non renseigné".
Breakdown GroupTowns(const std::vector<int32_t>& members, const std::vector<Record>& records) {
  struct Town {
    std::vector<int32_t> members;
    std::map<std::string, int> spellings;
    std::vector<std::string> met;  // spellings in the order first met
  };
  std::unordered_map<std::string, Town> byKey;
  // The map has no order of its own; this list keeps the towns in the order first met, so the
  // result does not depend on hashing.
  std::vector<std::string> keys;
  std::vector<int32_t> notGiven;
  for (int32_t m : members) {
    const std::string& town = records[m].town;
    const std::string key = TownKey(town);
    if (key.empty()) {
      notGiven.push_back(m);
      continue;
    }
    auto [it, added] = byKey.try_emplace(key);
    if (added) keys.push_back(key);
    Town& entry = it->second;
    entry.members.push_back(m);
    // The count before the increment is 0 just once per spelling, so `met` holds no spelling
    // twice.
    if (entry.spellings[town]++ == 0) entry.met.push_back(town);
  }
  std::vector<FigureLine> lines;
  for (const std::string& key : keys) {
    Town& town = byKey[key];
    std::string shown = town.met.front();
    // A strict comparison keeps the earlier spelling on a tie: "MONTARGIS" met first with 2
    // members stays against "Montargis" with 2, and gives way if the latter has 3.
    for (const std::string& spelling : town.met)
      if (town.spellings[spelling] > town.spellings[shown]) shown = spelling;
    lines.push_back({shown, std::move(town.members)});
  }
  std::stable_sort(lines.begin(), lines.end(), [](const FigureLine& a, const FigureLine& b) {
    if (a.Count() != b.Count()) return a.Count() > b.Count();
    return platform::AnsiCompare(platform::Utf8ToAnsi(a.label), platform::Utf8ToAnsi(b.label), true) < 0;
  });
  Breakdown b;
  b.total = static_cast<int>(members.size());
  FigureLine others{t::kOtherTowns, {}};
  for (size_t i = 0; i < lines.size(); ++i) {
    // With 18 towns, the first 15 after sorting keep their own line and the members of the last
    // three are merged into one.
    if (i < static_cast<size_t>(kTopTowns)) b.lines.push_back(std::move(lines[i]));
    else others.members.insert(others.members.end(), lines[i].members.begin(), lines[i].members.end());
  }
  if (!others.members.empty()) b.lines.push_back(std::move(others));
  if (!notGiven.empty()) b.lines.push_back({t::kNotGiven, std::move(notGiven)});
  // Needed above all for the merged line, which strings several towns' lists together.
  for (FigureLine& line : b.lines) std::sort(line.members.begin(), line.members.end());
  return b;
}

// The year of a stored birth date "yyyymmdd", 0 when it is blank or not a date.
int BirthYear(const std::string& birth) {
  // Length and digits are checked before std::stoi, which would throw on letters or blanks.
  if (birth.size() != 8) return 0;
  for (char c : birth)
    if (c < '0' || c > '9') return 0;
  const int year = std::stoi(birth.substr(0, 4));
  const int month = std::stoi(birth.substr(4, 2));
  const int day = std::stoi(birth.substr(6, 2));
  return platform::IsValidDate(year, month, day) ? year : 0;
}

constexpr int kBandYears = 5;
// Divided by kBandYears this gives the index of the open last band, 80 / 5 = 16, so it must stay a
// multiple of it.
constexpr int kOldestBandAge = 80;

// The columns are the labels of `bySex`, so that breakdown must be made first. `places` must hold
// each of `members`, since at() throws for a missing one.
Pyramid MakePyramid(const std::vector<int32_t>& members, const std::vector<Record>& records,
                    const std::map<int32_t, Place>& places, int season, const Breakdown& bySex, int codePage) {
  Pyramid p;
  for (const FigureLine& line : bySex.lines) p.sexes.push_back(line.label);
  for (int age = 0; age < kOldestBandAge; age += kBandYears)
    p.bands.push_back({std::to_string(age) + "-" + std::to_string(age + kBandYears - 1), {}});
  p.bands.push_back({t::kOldestBand, {}});
  p.bands.push_back({t::kNotGiven, {}});
  for (PyramidBand& band : p.bands) band.bySex.resize(p.sexes.size());
  for (int32_t m : members) {
    const int year = BirthYear(records[m].facts.fingerprint.birth);
    // In season 2024 a member born in 2015 counts as 2025 - 2015 = 10, and 10 / 5 = 2 is the band
    // "10-14". An age of 93 gives 18, held to 16, the oldest band.
    const int age = season + 1 - year;
    // Starts on the last band, the one for no birth date; an unusable date (year 0) or a birth
    // after the season's second year stays there.
    size_t band = p.bands.size() - 1;
    if (year > 0 && age >= 0) band = static_cast<size_t>(std::min(age / kBandYears, kOldestBandAge / kBandYears));
    std::string sex = platform::Trim(platform::ToUtf8(codePage, places.at(m).sex));
    if (sex.empty()) sex = t::kNotGiven;
    // Succeeds because the sex is decoded, trimmed and replaced when blank just as for the labels
    // of `bySex`; changing one side alone would drop members from the pyramid.
    const auto column = std::find(p.sexes.begin(), p.sexes.end(), sex);
    if (column != p.sexes.end()) p.bands[band].bySex[static_cast<size_t>(column - p.sexes.begin())].push_back(m);
  }
  return p;
}

}  // namespace

int ShareTenths(int count, int total) {
  if (total <= 0) return 0;
  // Adding half the divisor before dividing rounds half up: 1 of 3 gives (2000 + 3) / 6 = 333, or
  // 33.3 %, and 2 of 3 gives 4003 / 6 = 667. The products are 64-bit so large counts do not
  // overflow.
  return static_cast<int>((static_cast<int64_t>(count) * 1000 * 2 + total) / (2 * static_cast<int64_t>(total)));
}

std::string TownKey(std::string_view utf8) {
  const std::string town = platform::Trim(utf8);
  if (town.empty()) return {};
  // Built once, at the first call. The locale's collator is const, so a clone takes the settings.
  static const std::unique_ptr<icu::Collator> collator = [] {
    std::unique_ptr<icu::Collator> c;
    if (const icu::Collator* french = platform::LocaleCollator(platform::kUserDefaultLocale)) c.reset(french->clone());
    if (c) {
      UErrorCode status = U_ZERO_ERROR;
      // Primary strength ignores case and accents; shifted handling makes spaces and hyphens
      // ignorable too.
      c->setStrength(icu::Collator::PRIMARY);
      c->setAttribute(UCOL_ALTERNATE_HANDLING, UCOL_SHIFTED, status);
    }
    return c;
  }();
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(town);
  if (!collator) {  // no French collation: case folded at least
    std::string folded;
    icu::UnicodeString(text).foldCase().toUTF8String(folded);
    return folded;
  }
  std::string key(64, '\0');
  // getSortKey returns the length it needs, closing zero included, even when the buffer is too
  // small; a long name therefore takes a second call with a larger buffer.
  int32_t length = collator->getSortKey(text, reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
  if (length > static_cast<int32_t>(key.size())) {
    key.resize(static_cast<size_t>(length));
    length = collator->getSortKey(text, reinterpret_cast<uint8_t*>(key.data()), length);
  }
  key.resize(static_cast<size_t>(std::max(0, length - 1)));  // the key's closing zero
  if (key.size() <= 1) return {};  // only punctuation: no town
  return key;
}

// The member records are read first because each register row is checked against them. Places come
// from the season register and are then overlaid by the live records; everything after works from
// those places and the selection.
Figures ReadFigures(const fs::path& folder, const FiguresRequest& request) {
  int codePage = 0;
  const std::vector<Record> records = ReadRecords(folder, request.filter, codePage);

  // Every season's members, each with its place.
  std::map<int, std::map<int32_t, Place>> seasons;
  std::map<int, std::set<int32_t>> lapsedRows;
  // Raised before the selection is tested, so the default season is the same whatever the filter.
  int latest = 0;
  if (SeasonRegister::Exists(folder)) {
    SeasonRegister reg(folder, false, false);
    reg.Table().ForEach([&](int32_t recNo, const uint8_t* image) {
      const SeasonRow row = reg.Decode(recNo, image);
      if (!Holds(records, row.member, row.fingerprint)) return;
      // A deleted member whose record is in 2024 keeps its rows of 2023 and earlier; the row of
      // 2024 is passed over.
      const MemberFacts& m = records[row.member].facts;
      // A member deleted in the program keeps its past seasons, not the one its record is in.
      if (!m.live && m.season > 0 && row.season >= m.season) return;
      if (row.status != Status::kLapsed) latest = std::max(latest, row.season);
      if (!records[row.member].selected) return;
      if (row.status == Status::kLapsed) {
        lapsedRows[row.season].insert(row.member);
        return;
      }
      // Keyed by member, so a second row for the same season overwrites the first instead of
      // counting the member twice.
      Place& place = seasons[row.season][row.member];
      place.fromRow = true;
      place.status = row.status;
      place.sex = row.sex;
      place.category = row.category;
      place.belt = row.belt;
      for (int i = 0; i < kFeeCount; ++i) place.fees[i] = Cents(row.fees[i]);
    });
  }
  for (const Record& r : records) {
    const MemberFacts& m = r.facts;
    if (m.recNo == 0 || !m.live) continue;
    latest = std::max(latest, m.season);
    if (m.season <= 0 || !r.selected) continue;
    // Finds the place a register row made, if any: sex, category, belt and fees are replaced by
    // the record's, while fromRow and status remain the row's. Running this before the register
    // pass would let old values win.
    Place& place = seasons[m.season][m.recNo];
    place.sex = m.sex;
    place.category = m.category;
    place.belt = m.belt;
    for (int i = 0; i < kFeeCount; ++i) place.fees[i] = Cents(m.fees[i]);
  }

  Figures f;
  f.season = request.season;
  if (f.season == 0) {
    if (latest > 0) f.season = latest;
    else {
      const platform::Date today = platform::DecodeDate(platform::Today());
      // With no season known, the year turns in September: October 2024 and March 2025 both give
      // 2024.
      f.season = today.month >= 9 ? today.year : today.year - 1;
    }
  }
  // An empty map that outlives the call, so membersOf can return a reference without adding an
  // empty season.
  static const std::map<int32_t, Place> kNobody;
  auto membersOf = [&](int season) -> const std::map<int32_t, Place>& {
    auto found = seasons.find(season);
    return found == seasons.end() ? kNobody : found->second;
  };
  struct Movement {
    std::vector<int32_t> added, renewed, lapsed;
  };
  // New and renewed split the season's members. Lapsed joins the register's lapsed rows with the
  // members of the season before, then drops whoever is a member now; the set removes duplicates
  // and keeps record numbers ascending.
  auto movement = [&](int season) {
    Movement mv;
    const auto& now = membersOf(season);
    const auto& before = membersOf(season - 1);
    for (const auto& [member, place] : now) {
      const bool renewed = place.fromRow ? place.status == Status::kRenewed : before.count(member) > 0;
      (renewed ? mv.renewed : mv.added).push_back(member);
    }
    std::set<int32_t> lapsed;
    if (auto rows = lapsedRows.find(season); rows != lapsedRows.end()) lapsed = rows->second;
    for (const auto& [member, place] : before) lapsed.insert(member);
    for (int32_t member : lapsed)
      if (!now.count(member)) mv.lapsed.push_back(member);
    return mv;
  };

  const std::map<int32_t, Place>& places = membersOf(f.season);
  for (const auto& [member, place] : places) f.members.push_back(member);
  Movement mv = movement(f.season);
  f.added = std::move(mv.added);
  f.renewed = std::move(mv.renewed);
  f.lapsed = std::move(mv.lapsed);
  // Season 2024 with a count of 10 runs from 2015 to 2024; a count of 0 or less still gives the
  // chosen season.
  for (int season = f.season - std::max(1, request.seasonCount) + 1; season <= f.season; ++season) {
    const Movement m = movement(season);
    f.seasons.push_back({season, static_cast<int>(membersOf(season).size()), static_cast<int>(m.added.size()),
                         static_cast<int>(m.renewed.size()), static_cast<int>(m.lapsed.size())});
  }

  auto text = [&](const std::string& bytes) { return platform::Trim(platform::ToUtf8(codePage, bytes)); };
  std::vector<std::pair<std::string, int32_t>> sex, category, belt, nation;
  for (const auto& [member, place] : places) {
    sex.emplace_back(text(place.sex), member);
    category.emplace_back(text(place.category), member);
    belt.emplace_back(text(place.belt), member);
    nation.emplace_back(records[member].nation, member);
  }
  f.bySex = Group(sex, PickOrder("SEXE"), true);
  f.byCategory = Group(category, PickOrder("CATEGORIE"), true);
  std::vector<std::string> belts;
  for (int grade = 0; grade < kBeltCount; ++grade) belts.emplace_back(GradeName(grade));
  f.byBelt = Group(belt, belts, true);
  f.byNationality = Group(nation, {}, false);
  f.byTown = GroupTowns(f.members, records);
  // Comes after `bySex`, whose labels become the pyramid's columns.
  f.pyramid = MakePyramid(f.members, records, places, f.season, f.bySex, codePage);

  f.fees.members = static_cast<int>(places.size());
  f.fees.cents.assign(kFeeCount, 0);
  for (const auto& [member, place] : places)
    for (int i = 0; i < kFeeCount; ++i) f.fees.cents[i] += place.fees[i];

  // What was received for the season: the payment register's complete rows (a split payment
  // stopped midway counts for nobody).
  if (PaymentRegister::Exists(folder)) {
    int64_t collected = 0;
    for (const PaymentRow& row : PaymentRegister(folder, false, false).Rows().rows)
      if (row.season == f.season && Holds(records, row.member, row.fingerprint) && records[row.member].selected)
        collected += row.cents;
    // Set even when the sum is 0, so "nothing received" stays distinct from a club without a
    // payment register.
    f.fees.collected = collected;
  }

  // Grades obtained from 1 September to 31 August, by the selection's members.
  std::vector<std::pair<std::string, int32_t>> passed;
  if (GradeRegister::Exists(folder)) {
    GradeRegister reg(folder, false, false);
    const std::string from = std::to_string(f.season) + "0901";
    const std::string to = std::to_string(f.season + 1) + "0831";
    reg.Table().ForEach([&](int32_t recNo, const uint8_t* image) {
      const GradeRow row = reg.Decode(recNo, image);
      // Dates are "yyyymmdd" text, so comparing strings compares dates: season 2024 runs from
      // "20240901" to "20250831". A blank date sorts before `from` and is left out.
      if (row.grade < 0 || row.obtained < from || row.obtained > to) return;
      // Being a member of the season is not required here, so a grade can name someone absent from
      // f.members.
      if (!Holds(records, row.member, row.fingerprint) || !records[row.member].selected) return;
      passed.emplace_back(GradeName(row.grade), row.member);
    });
  }
  std::vector<std::string> grades;
  for (int grade = 0; grade < kGradeCount; ++grade) grades.emplace_back(GradeName(grade));
  f.grades = Group(passed, grades, false);

  // Presences of the season by the selection's members, per class.
  if (PresenceRegister::Exists(folder)) {
    // Members outside the selection keep empty facts rather than being removed, so the index is
    // still the record number.
    std::vector<MemberFacts> selected(records.size());
    for (size_t m = 0; m < records.size(); ++m)
      if (records[m].selected) selected[m] = records[m].facts;
    f.attendance = CountAttendance(PresenceRegister(folder, false, false).Rows(), selected,
                                   std::to_string(f.season) + "0901", std::to_string(f.season + 1) + "0831");
  }

  f.names.resize(records.size());
  auto name = [&](int32_t m) {
    // A member may stand in several lists; the name is converted the first time only.
    if (f.names[m].empty())
      f.names[m] = platform::ToUtf8(codePage, records[m].facts.fingerprint.surname) + " " +
                   platform::ToUtf8(codePage, records[m].facts.fingerprint.firstName);
  };
  for (int32_t m : f.members) name(m);
  // Lapsed members, and those named by grades or presences, may not be in f.members, so each list
  // is gone through.
  for (int32_t m : f.lapsed) name(m);
  for (const FigureLine& line : f.grades.lines)
    for (int32_t m : line.members) name(m);
  if (f.attendance)
    for (const ClassAttendance& c : *f.attendance)
      for (int32_t m : c.who) name(m);
  return f;
}

}  // namespace club
