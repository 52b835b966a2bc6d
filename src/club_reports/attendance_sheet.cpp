// The sheet on A4 landscape inside 10 mm margins: heading (club's name 12 pt bold; the paper,
// the class, its day and time, the month, 11 pt), then the table from 30 mm: a header row of
// 8 mm (Nom, each date as dd/MM, Total), then 7 mm rows; the name column 80 mm, the dates
// sharing what is left of 277 mm less a 16 mm total column, at most 30 mm each.
#include "club_reports/attendance_sheet.h"

#include <algorithm>
#include <map>

#include "club/attendance_texts.h"
#include "club/class_members.h"
#include "club/grade_rules.h"
#include "club/member_link.h"
#include "club/presence_register.h"
#include "club_reports/grid_document.h"
#include "platform/codepage.h"
#include "platform/locale.h"
#include "reports/sheet_layout.h"

namespace club_reports {
namespace {

namespace texts = club::attendance_texts;
constexpr double kLeft = 10, kTableTop = 30, kHeaderHeight = 8, kRowHeight = 7, kNameWidth = 80, kTotalWidth = 16;
constexpr int kRowsPerPage = 23;  // (210 - 10 - 30 - 8) / 7

// Padding keeps each part at a fixed offset: 1 June of year 25 gives 250601, then "00250601". The
// header row cuts day and month out at offsets 6 and 4.
std::string Ymd(int y, int m, int d) {
  std::string text = std::to_string(y * 10000 + m * 100 + d);
  while (text.size() < 8) text.insert(text.begin(), '0');
  return text;
}

// Used on both sides when class names are compared, so that a difference of case alone does not
// lose a presence.
std::string Upper(const std::string& utf8) { return platform::AnsiUpperCase(platform::Utf8ToAnsi(utf8)); }

// The dates share 277 - 80 - 16 = 181 mm. Four or five of them would get 45.25 or 36.2 mm, so the
// 30 mm cap applies; no dates give 0 and avoid a division by zero.
double DateWidth(size_t dates) {
  if (dates == 0) return 0;
  return std::min(30.0, (277 - kNameWidth - kTotalWidth) / static_cast<double>(dates));
}

pages::ShapeItem Box(pages::BoxMm box, bool filled = false) {
  return pages::ShapeItem{box, 0.2, pages::kBlack, filled, pages::Rgb{230, 230, 230}};
}

}  // namespace

// Builds the lines in two passes over one map: first the members the class takes, with blank
// boxes, then the recorded presences, which tick boxes and may add members the first pass left
// out.
AttendanceSheet ReadAttendanceSheet(const std::filesystem::path& folder, const club::ClassRow& lesson, int year,
                                    int month) {
  AttendanceSheet sheet;
  sheet.lesson = lesson;
  sheet.year = year;
  sheet.month = month;
  // Every month is tried up to 31; IsDate drops days such as 30 February before their weekday is
  // asked for. The dates come out in ascending order.
  for (int day = 1; day <= 31; ++day) {
    const std::string date = Ymd(year, month, day);
    if (club::IsDate(date) && club::WeekdayOf(date) == lesson.weekday) sheet.dates.push_back(date);
  }
  club::MemberTable table(folder, false);
  const int cp = table.CodePage();
  // Indexed by record number below: all[n] is taken as the member of record n, and index 0 is not
  // used.
  const std::vector<club::MemberFacts> all = table.ReadAll();
  // The first of the month decides the season for the whole sheet.
  const int season = club::SeasonOfDate(Ymd(year, month, 1));
  std::vector<club::Enrolment> enrolled;
  if (club::ClassMembers::Exists(folder)) enrolled = club::ClassMembers(folder, false, false).Of(lesson.name);
  // Keyed by record number, so a member who is both taken by the class and ticked in it still gets
  // one line.
  std::map<int32_t, std::vector<bool>> ticks;
  for (const club::MemberFacts& m : all)
    if (m.live && m.recNo > 0 && m.season == season &&
        club::ClassTakes(lesson, enrolled, m, platform::ToUtf8(cp, m.category)))
      ticks[m.recNo].assign(sheet.dates.size(), false);
  // Without dates there is no box to tick, so the register is not opened. The check also lets an
  // empty line below mean a member just added.
  if (club::PresenceRegister::Exists(folder) && !sheet.dates.empty()) {
    club::PresenceRegister reg(folder, false, false);
    const std::string wanted = Upper(lesson.name);
    for (const club::PresenceRow& row : reg.Between(Ymd(year, month, 1), Ymd(year, month, 31))) {
      if (Upper(row.className) != wanted) continue;
      // A record number alone does not prove who was present: the row counts only if it lies
      // within the table and the fingerprint stored with it still matches that record.
      if (row.member < 1 || static_cast<size_t>(row.member) >= all.size() ||
          all[row.member].fingerprint != row.fingerprint)
        continue;
      // A presence on a day that is not one of the sheet's dates has no column. It is skipped
      // before the map is touched, so it does not add a line either.
      auto at = std::find(sheet.dates.begin(), sheet.dates.end(), row.day);
      if (at == sheet.dates.end()) continue;
      // Indexing the map creates an empty line for someone outside the class's own members; it is
      // given its blank boxes before one is ticked.
      auto& line = ticks[row.member];
      if (line.empty()) line.assign(sheet.dates.size(), false);
      line[static_cast<size_t>(at - sheet.dates.begin())] = true;
    }
  }
  for (auto& [recNo, ticked] : ticks) {
    const club::Fingerprint& f = all[recNo].fingerprint;
    sheet.lines.push_back({recNo, platform::ToUtf8(cp, f.surname) + " " + platform::ToUtf8(cp, f.firstName), ticked});
  }
  // The lines arrive in record order, and the stable sort keeps that order between members of the
  // same name.
  std::stable_sort(sheet.lines.begin(), sheet.lines.end(), [](const AttendanceLine& a, const AttendanceLine& b) {
    return platform::AnsiCompare(platform::Utf8ToAnsi(a.name), platform::Utf8ToAnsi(b.name), true) < 0;
  });
  return sheet;
}

std::unique_ptr<pages::Document> LayAttendanceSheet(AttendanceSheet sheet, const ClubDetails& club) {
  Grid grid;
  grid.setup = {297, 210, 10};
  grid.left = kLeft;
  // The rows start right under the header, which the page callback draws; the grid itself knows
  // only the member rows.
  grid.top = kTableTop + kHeaderHeight;
  grid.columns = 1;
  grid.rows = kRowsPerPage;
  grid.cellWidth = 277;
  // Pitch and height are equal, so the rows touch and their borders form one table.
  grid.cellHeight = grid.pitchY = kRowHeight;
  // Both callbacks run after this function has returned, so they share ownership of the data.
  // `sheet` is moved from here and must not be read again.
  auto shared = std::make_shared<AttendanceSheet>(std::move(sheet));
  const double dateWidth = DateWidth(shared->dates.size());
  // Five dates of 30 mm put the total column at 80 + 150 = 230 mm from the table's left edge.
  const double totalLeft = kNameWidth + dateWidth * static_cast<double>(shared->dates.size());
  using reports::sheet::Text;
  auto document = std::make_unique<GridDocument>(
      grid, static_cast<int>(shared->lines.size()), 0,
      [shared, dateWidth, totalLeft](std::vector<pages::Item>& items, int index) {
        // Positions in this callback count from the corner of the row's cell; the page callback
        // below works in page positions and adds kLeft itself.
        const AttendanceLine& line = shared->lines[static_cast<size_t>(index)];
        items.push_back(Box({0, 0, kNameWidth, kRowHeight}));
        items.push_back(Text({1.5, 0.9, kNameWidth - 3, 5.3}, line.name, 10, pages::Align::kLeft));
        int total = 0;
        for (size_t d = 0; d < line.ticked.size(); ++d) {
          const double x = kNameWidth + dateWidth * static_cast<double>(d);
          items.push_back(Box({x, 0, dateWidth, kRowHeight}));
          if (line.ticked[d]) {
            ++total;
            items.push_back(Text({x, 0.9, dateWidth, 5.3}, "X", 10, pages::Align::kCentre, true));
          }
        }
        items.push_back(Box({totalLeft, 0, kTotalWidth, kRowHeight}));
        // A total of zero leaves the box empty.
        if (total > 0) items.push_back(Text({totalLeft, 0.9, kTotalWidth, 5.3}, std::to_string(total), 10, pages::Align::kCentre));
      },
      [shared, club, dateWidth, totalLeft](pages::Page& page, int pageIndex) {
        const AttendanceSheet& s = *shared;
        // Rounded up: 24 lines give (24 + 22) / 23 = 2 pages. An empty sheet still counts as one.
        const int pages = std::max(1, (static_cast<int>(s.lines.size()) + kRowsPerPage - 1) / kRowsPerPage);
        page.items.push_back(Text({10, 10, 200, 6}, club.name, 12, pages::Align::kLeft, true, pages::kHeadingGrey));
        // Weekday and month count from 1 and the name tables from 0; clamping keeps an odd value
        // inside the tables.
        const std::string about = std::string(texts::kAttendanceDocument) + " · " + s.lesson.name + " · " +
                                  texts::kWeekdays[std::clamp(s.lesson.weekday, 1, 7) - 1] + " " + s.lesson.time +
                                  " · " + texts::kMonths[std::clamp(s.month, 1, 12) - 1] + " " + std::to_string(s.year);
        page.items.push_back(Text({10, 17, 240, 6}, about, 11, pages::Align::kLeft));
        page.items.push_back(Text({250, 17, 37, 6}, std::to_string(pageIndex + 1) + " / " + std::to_string(pages), 9,
                                  pages::Align::kRight));
        const double top = kTableTop;
        page.items.push_back(Box({kLeft, top, kNameWidth, kHeaderHeight}, true));
        page.items.push_back(Text({kLeft + 1.5, top + 1.4, kNameWidth - 3, 5.3}, "Nom", 10, pages::Align::kLeft, true));
        for (size_t d = 0; d < s.dates.size(); ++d) {
          const double x = kLeft + kNameWidth + dateWidth * static_cast<double>(d);
          page.items.push_back(Box({x, top, dateWidth, kHeaderHeight}, true));
          const std::string& date = s.dates[d];
          page.items.push_back(Text({x, top + 1.4, dateWidth, 5.3}, date.substr(6, 2) + "/" + date.substr(4, 2), 10,
                                    pages::Align::kCentre, true));
        }
        page.items.push_back(Box({kLeft + totalLeft, top, kTotalWidth, kHeaderHeight}, true));
        page.items.push_back(Text({kLeft + totalLeft, top + 1.4, kTotalWidth, 5.3}, "Total", 10, pages::Align::kCentre, true));
      });
  document->SetFacts({reports::sheet::DocumentName(texts::kAttendanceDocument, shared->lesson.name), {}, false});
  return document;
}

}  // namespace club_reports
