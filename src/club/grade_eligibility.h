// What the rules look at for a whole club, read once: the member records, their grade rows
// and their seasons licensed; and every member's next grade on an exam date from it (the
// exam window's list, `tatamix-admin grade eligible`).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "club/grade_rules.h"

namespace club {

struct ClubFacts {
  std::vector<MemberFacts> members;            // by record number (entry 0 unused)
  std::vector<std::vector<GradeRow>> grades;   // by record number, oldest first, links that hold
  std::vector<std::vector<int>> seasons;       // by record number: seasons new or renewed
  std::vector<std::vector<std::string>> attended;  // by record number: days of each class attended
  int codePage = 0;
};

// Reads the member table and the two registers of `folder` (either may be missing). Throws
// ClubError.
ClubFacts ReadClubFacts(const std::filesystem::path& folder);
Candidate CandidateOf(const ClubFacts& club, int32_t recNo);

struct MemberEligibility {
  int32_t member = 0;
  Eligibility result;
};
// Every live member, in record order.
std::vector<MemberEligibility> EvaluateClub(const ClubFacts& club, const GradeRules& rules, std::string_view examDate);

// The member's age category in the season of `examDate` (UTF-8): by the age table from the
// birth year, the record's own where the table gives none (no birth date, Vétérans).
std::string CategoryAtExam(const MemberFacts& member, int codePage, std::string_view examDate);

}  // namespace club
