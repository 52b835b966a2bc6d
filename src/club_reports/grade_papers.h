// The grade register's papers: the candidate list of an exam (one line per candidate, one
// line under it per unmet rule, as many pages as it takes), the one-page grade certificate
// of a member, and the one-page "Livret de grades" (the member's grades, oldest first). Each
// carries the club's letterhead; texts are UTF-8.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "club/grade_eligibility.h"
#include "club_reports/letterhead.h"
#include "pages/document.h"
#include "reports/report_pictures.h"

namespace club_reports {

struct CandidateLine {
  int32_t member = 0;
  std::string name;                // "DUPONT Jean"
  std::string birth;               // "12/03/1990" or ""
  std::string category;            // at the exam's season
  std::string current;             // the grade held, or "aucun"
  std::string next;                // the grade sat
  std::string units;               // "unités 2 sur 4" toward a dan, or ""
  std::vector<std::string> unmet;  // in French, one per rule
};

// The lines of members `chosen` (record numbers, in that order; those without a next grade
// are left out) out of `evaluated` (EvaluateClub on `examDate`).
std::vector<CandidateLine> CandidateLines(const club::ClubFacts& club,
                                          const std::vector<club::MemberEligibility>& evaluated,
                                          const std::vector<int32_t>& chosen, std::string_view examDate);

// `examDate` is "yyyymmdd".
std::unique_ptr<pages::Document> LayCandidateList(const ClubDetails& club, const reports::ReportPictures& pictures,
                                                  std::string_view examDate, const std::vector<CandidateLine>& lines);

// What the certificate and the book say of the member (UTF-8).
struct GradeHolder {
  std::string name;                    // "Jean DUPONT"
  std::string birth;                   // "12/03/1990" or ""
  std::string belt;                    // the record's belt
  std::vector<club::GradeRow> grades;  // oldest first, texts in the table's code page
  int codePage = 0;
};

// The holder of member record `recNo` of `folder`: its record and its grade rows whose link
// holds. Throws club::ClubError for a record that is not there or deleted.
GradeHolder ReadGradeHolder(const std::filesystem::path& folder, int32_t recNo);

// The certificate of `row` (one of holder.grades) and the book, dated `todayYmd` at their foot.
std::unique_ptr<pages::Document> LayGradeCertificate(const ClubDetails& club, const reports::ReportPictures& pictures,
                                                     const GradeHolder& holder, const club::GradeRow& row,
                                                     const std::string& todayYmd);
std::unique_ptr<pages::Document> LayGradeBook(const ClubDetails& club, const reports::ReportPictures& pictures,
                                              const GradeHolder& holder, const std::string& todayYmd);

}  // namespace club_reports
