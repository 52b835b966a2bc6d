/*
 * Loads a club's members, grades, seasons and presences into vectors that share one index, the
 * record number, then judges members from that copy without going back to the disk. ReadClubFacts
 * must run first; CandidateOf gathers one member's entries, and EvaluateClub passes them to the
 * grade rules for each live member. Register rows whose fingerprint no longer matches the member
 * record are left out, so they count for nobody.
 */
#include "club/grade_eligibility.h"

#include <algorithm>

#include "club/age_category.h"
#include "club/presence_register.h"
#include "club/season_register.h"
#include "platform/codepage.h"

namespace club {

ClubFacts ReadClubFacts(const std::filesystem::path& folder) {
  ClubFacts c;
  {
    // The inner block closes the member table before the registers are opened; only the copied
    // facts are kept.
    MemberTable table(folder, false);
    c.codePage = table.CodePage();
    c.members = table.ReadAll();
  }
  c.grades.resize(c.members.size());
  c.seasons.resize(c.members.size());
  c.attended.resize(c.members.size());
  // A record number alone is not proof of identity, so the slot must be filled and the fingerprint
  // equal. This check also keeps the indexing of the vectors below in range.
  auto holds = [&](int32_t member, const Fingerprint& f) {
    return member >= 1 && static_cast<size_t>(member) < c.members.size() && c.members[member].recNo == member &&
           c.members[member].fingerprint == f;
  };
  if (GradeRegister::Exists(folder)) {
    GradeRegister reg(folder, false, false);
    for (GradeRow& row : reg.Rows())
      if (row.grade >= 0 && holds(row.member, row.fingerprint)) c.grades[row.member].push_back(std::move(row));
    for (auto& rows : c.grades)
      std::stable_sort(rows.begin(), rows.end(), [](const GradeRow& a, const GradeRow& b) {
        // Dates are YYYYMMDD text, so comparing them as text puts them in time order. Grades of
        // one day go from lowest to highest.
        return a.obtained != b.obtained ? a.obtained < b.obtained : a.grade < b.grade;
      });
  }
  if (SeasonRegister::Exists(folder)) {
    SeasonRegister reg(folder, false, false);
    for (const SeasonRow& row : reg.Rows(true))
      if (row.status != Status::kLapsed && holds(row.member, row.fingerprint)) c.seasons[row.member].push_back(row.season);
  }
  if (PresenceRegister::Exists(folder)) {
    PresenceRegister reg(folder, false, false);
    for (PresenceRow& row : reg.Rows())
      if (holds(row.member, row.fingerprint)) c.attended[row.member].push_back(std::move(row.day));
  }
  return c;
}

// recNo must be a valid index of c.members; it is not checked here.
Candidate CandidateOf(const ClubFacts& c, int32_t recNo) {
  const MemberFacts& m = c.members[recNo];
  Candidate who;
  who.birth = m.fingerprint.birth;
  who.belt = m.belt;
  who.grades = c.grades[recNo];
  who.seasons = c.seasons[recNo];
  who.licensed = !m.licence.empty();
  who.recordSeason = m.season;
  who.documents = m.documents;
  who.attended = c.attended[recNo];
  return who;
}

std::vector<MemberEligibility> EvaluateClub(const ClubFacts& c, const GradeRules& rules, std::string_view examDate) {
  std::vector<MemberEligibility> out;
  out.reserve(c.members.size());
  for (int32_t recNo = 1; recNo < static_cast<int32_t>(c.members.size()); ++recNo)
    if (c.members[recNo].live) out.push_back({recNo, Evaluate(CandidateOf(c, recNo), rules, examDate)});
  return out;
}

std::string CategoryAtExam(const MemberFacts& m, int codePage, std::string_view examDate) {
  const std::string& birth = m.fingerprint.birth;
  // Year 0 stands for a missing or unreadable birth date.
  const int year = IsDate(birth) ? std::stoi(birth.substr(0, 4)) : 0;
  std::string current = platform::ToUtf8(codePage, m.category);
  // Strips the field's padding. For an all-blank category the search gives npos, npos + 1 wraps to
  // 0, and the whole text is erased.
  current.erase(current.find_last_not_of(' ') + 1);
  return platform::AnsiToUtf8(
      CategoryForSeason(year, SeasonOfDate(examDate), platform::Utf8ToAnsi(current)));
}

}  // namespace club
