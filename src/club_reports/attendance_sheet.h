// The attendance sheet of a class for a month: the members down (those the class takes, of
// its age categories or enrolled by name, among the members of the month's season, and anyone
// ticked in it that month), the dates of
// the class's weekday across, a box per member and date to tick by hand; presences already
// recorded show a cross.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "club/class_register.h"
#include "club_reports/letterhead.h"
#include "pages/document.h"

namespace club_reports {

struct AttendanceLine {
  int32_t member = 0;
  std::string name;             // "DUPONT Jean", UTF-8
  std::vector<bool> ticked;     // per date
};

struct AttendanceSheet {
  club::ClassRow lesson;
  int year = 0, month = 0;
  std::vector<std::string> dates;  // "yyyymmdd" of the class's weekday in the month
  std::vector<AttendanceLine> lines;  // by name
};

// Reads what the sheet shows from `folder`. Throws club::ClubError.
AttendanceSheet ReadAttendanceSheet(const std::filesystem::path& folder, const club::ClassRow& lesson, int year,
                                    int month);

std::unique_ptr<pages::Document> LayAttendanceSheet(AttendanceSheet sheet, const ClubDetails& club);

}  // namespace club_reports
