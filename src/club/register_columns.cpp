/*
 * Builds export columns whose values come from the club register instead of the member's own
 * fields. RegisterColumns sorts the wanted names into three groups (grades, seasons, money), reads
 * the tables of the groups asked for, and returns functions that take a record number and give a
 * cell. The tables are read while the columns are made; the functions then work from maps and
 * payments held by shared pointers, so they stay usable after the call returns and do not see
 * later changes to the files.
 */
#include "club/register_columns.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "club/grade_register.h"
#include "club/member_link.h"
#include "club/payment_balance.h"
#include "club/season_register.h"

namespace club {
namespace {

bool Wants(const std::vector<std::string>& names, const char* name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// "20270104" gives 2027, 1 and 4. The digit test comes first because std::stoi throws on text that
// does not start with a number; anything but eight digits gives an empty cell.
exports::SheetCell DateCell(const std::string& yyyymmdd) {
  if (yyyymmdd.size() != 8 || yyyymmdd.find_first_not_of("0123456789") != std::string::npos) return exports::SheetCell::Empty();
  return exports::SheetCell::Date(std::stoi(yyyymmdd.substr(0, 4)), std::stoi(yyyymmdd.substr(4, 2)),
                                  std::stoi(yyyymmdd.substr(6, 2)));
}

// Amounts are kept in whole cents and divided only for display: 12550 becomes 125.5.
exports::SheetCell Euros(int64_t cents) { return exports::SheetCell::Number(static_cast<double>(cents) / 100.0, 2); }

}  // namespace

const std::vector<std::string>& RegisterColumnNames() {
  static const std::vector<std::string> names = {"GRADE", "GRADE_LE", "SAISONS", "DU", "REGLE", "RESTE"};
  return names;
}

std::vector<members::ComputedColumn> RegisterColumns(const std::filesystem::path& folder,
                                                     const std::vector<std::string>& names) {
  std::vector<members::ComputedColumn> columns;
  const bool grades = Wants(names, "GRADE") || Wants(names, "GRADE_LE");
  const bool seasons = Wants(names, "SAISONS");
  const bool money = Wants(names, "DU") || Wants(names, "REGLE") || Wants(names, "RESTE");
  // Leaves before the member table is opened, so an export without register columns does not
  // depend on it.
  if (!grades && !seasons && !money) return columns;
  auto facts = std::make_shared<std::vector<MemberFacts>>(MemberTable(folder, false).ReadAll());

  if (grades) {
    // The highest grade of each member whose link holds.
    auto best = std::make_shared<std::map<int32_t, GradeRow>>();
    if (GradeRegister::Exists(folder)) {
      for (const GradeRow& row : GradeRegister(folder, false, false).Rows()) {
        // facts is indexed by record number, so the bounds are checked before the lookup below.
        if (row.grade < 0 || row.member <= 0 || static_cast<size_t>(row.member) >= facts->size()) continue;
        const MemberFacts& m = (*facts)[static_cast<size_t>(row.member)];
        if (!m.live || m.fingerprint != row.fingerprint) continue;
        auto [it, added] = best->try_emplace(row.member, row);
        // A higher grade wins; for the same grade the earlier date does, so of two rows dated
        // 20240610 and 20250610 the first is kept for GRADE_LE.
        if (!added && (row.grade > it->second.grade || (row.grade == it->second.grade && row.obtained < it->second.obtained)))
          it->second = row;
      }
    }
    columns.push_back({"GRADE", [best](int32_t recNo) {
                         auto it = best->find(recNo);
                         return it == best->end() ? exports::SheetCell::Empty() : exports::SheetCell::Text(GradeName(it->second.grade));
                       }});
    columns.push_back({"GRADE_LE", [best](int32_t recNo) {
                         auto it = best->find(recNo);
                         return it == best->end() ? exports::SheetCell::Empty() : DateCell(it->second.obtained);
                       }});
  }
  if (seasons) {
    // A set of seasons per member: rows for 2025 and 2026 and a record that itself carries 2026
    // make two seasons, not three.
    auto counted = std::make_shared<std::map<int32_t, std::set<int>>>();
    if (SeasonRegister::Exists(folder)) {
      for (const SeasonRow& row : SeasonRegister(folder, false, false).Rows()) {
        if (row.status == Status::kLapsed || row.member <= 0 || static_cast<size_t>(row.member) >= facts->size()) continue;
        if ((*facts)[static_cast<size_t>(row.member)].fingerprint != row.fingerprint) continue;
        (*counted)[row.member].insert(row.season);
      }
    }
    for (const MemberFacts& m : *facts)
      if (m.live && m.season > 0) (*counted)[m.recNo].insert(m.season);
    columns.push_back({"SAISONS", [counted](int32_t recNo) {
                         auto it = counted->find(recNo);
                         // A member with no season shows 0, while a member with no grade has an
                         // empty cell.
                         return exports::SheetCell::Number(it == counted->end() ? 0.0 : static_cast<double>(it->second.size()), 0);
                       }});
  }
  if (money) {
    auto payments = std::make_shared<ClubPayments>(ReadClubPayments(folder));
    // Worked out once, so the three amounts of all the exported members refer to the same season.
    const int season = CurrentSeason(*payments);
    auto balance = [payments, season](int32_t recNo) { return BalanceOf(*payments, recNo, season); };
    columns.push_back({"DU", [balance](int32_t recNo) { return Euros(balance(recNo).due); }});
    columns.push_back({"REGLE", [balance](int32_t recNo) { return Euros(balance(recNo).paid); }});
    columns.push_back({"RESTE", [balance](int32_t recNo) { return Euros(balance(recNo).Owed()); }});
  }
  return columns;
}

}  // namespace club
