/*
 * Turns the command line's words for a club paper into checked options, then into a document to
 * preview or print. PaperNamed picks the paper, ReadPaperOptions checks the arguments against it
 * without reading the club's folder, and LayClubPaper reads the data and hands it to the layout of
 * that paper. Wrong input ends in a PaperError whose text names the option and what it takes.
 * LayClubPaper does not check the options again, so they should come from ReadPaperOptions for the
 * same paper.
 */
#include "club_reports/club_papers_print.h"

#include "club/class_register.h"
#include "club_reports/attendance_sheet.h"
#include "club_reports/member_cards.h"
#include "club_reports/photo_board.h"

namespace club_reports {
namespace {

// A whole number from `low` to `high` written with digits only; nullopt otherwise.
std::optional<int> Whole(const std::string& text, int low, int high) {
  // Six digits at most keep std::stoi from overflowing. Signs and spaces are refused, leading
  // zeros are not: "007" reads as 7.
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const int value = std::stoi(text);
  if (value < low || value > high) return std::nullopt;
  return value;
}

// An option given for a paper that does not use it is an error, not something quietly ignored.
void Refuse(const std::optional<std::string>& given, const char* option, const char* papers) {
  if (given) throw PaperError(std::string(option) + " is for --report " + papers);
}

}  // namespace

// Names must match exactly, lower case included.
ClubPaper PaperNamed(const std::string& name) {
  if (name == "cards") return ClubPaper::kCards;
  if (name == "labels") return ClubPaper::kLabels;
  if (name == "photos") return ClubPaper::kPhotos;
  if (name == "attendance") return ClubPaper::kAttendance;
  throw PaperError("unknown paper \"" + name + "\" (cards, labels, photos, attendance)");
}

PaperOptions ReadPaperOptions(ClubPaper paper, const PaperArguments& a) {
  PaperOptions o;
  // Options foreign to the paper are refused before any value is read, so the switch below deals
  // only with those that apply.
  if (paper != ClubPaper::kCards && paper != ClubPaper::kLabels) Refuse(a.sheet, "--sheet", "cards or labels");
  if (paper != ClubPaper::kLabels) Refuse(a.start, "--start", "labels");
  if (paper != ClubPaper::kPhotos) Refuse(a.grid, "--grid", "photos");
  if (paper != ClubPaper::kAttendance) {
    Refuse(a.className, "--class", "attendance");
    Refuse(a.month, "--month", "attendance");
  }
  switch (paper) {
    case ClubPaper::kCards:
      if (a.sheet && *a.sheet != "2x5" && *a.sheet != "1x1")
        throw PaperError("--sheet takes 2x5 (10 cards per A4 sheet) or 1x1 (one per page) for cards, not \"" + *a.sheet +
                         "\"");
      o.singleCards = a.sheet && *a.sheet == "1x1";
      break;
    case ClubPaper::kLabels: {
      if (a.sheet && *a.sheet != "3x7" && *a.sheet != "2x7")
        throw PaperError("--sheet takes 3x7 or 2x7 for labels, not \"" + *a.sheet + "\"");
      o.sheet = a.sheet && *a.sheet == "2x7" ? LabelSheet::k2x7 : LabelSheet::k3x7;
      // The sheet must be settled before the start, as it sets the limit: position 15 is accepted
      // on 3x7 (21 labels) and refused on 2x7 (14).
      const LabelGeometry& g = GeometryOf(o.sheet);
      if (a.start) {
        const std::optional<int> start = Whole(*a.start, 1, g.columns * g.rows);
        if (!start)
          throw PaperError("--start takes a label position from 1 to " + std::to_string(g.columns * g.rows) +
                           ", not \"" + *a.start + "\"");
        o.start = *start;
      }
      break;
    }
    case ClubPaper::kPhotos:
      if (a.grid) {
        // "4x5" splits into 4 and 5. Without an x both stay empty; the test matters for the rows,
        // since npos + 1 wraps to 0 and would read the whole text. "4x5x6" fails because "5x6" is
        // not all digits.
        const size_t x = a.grid->find('x');
        const std::optional<int> columns =
            x == std::string::npos ? std::nullopt : Whole(a.grid->substr(0, x), 1, kMaxBoardColumns);
        const std::optional<int> rows =
            x == std::string::npos ? std::nullopt : Whole(a.grid->substr(x + 1), 1, kMaxBoardRows);
        if (!columns || !rows)
          throw PaperError("--grid takes COLUMNSxROWS, 1 to " + std::to_string(kMaxBoardColumns) + " columns and 1 to " +
                           std::to_string(kMaxBoardRows) + " rows, not \"" + *a.grid + "\"");
        o.columns = *columns;
        o.rows = *rows;
      }
      break;
    case ClubPaper::kAttendance: {
      if (!a.className || !a.month) throw PaperError("an attendance sheet needs --class NAME and --month YYYY-MM");
      o.className = *a.className;
      const std::string& m = *a.month;
      // The length is tested first, so that m[4] and both cuts lie within the text. "2025-6" is
      // refused, as the month needs two digits.
      const std::optional<int> year = m.size() == 7 && m[4] == '-' ? Whole(m.substr(0, 4), 1, 9999) : std::nullopt;
      const std::optional<int> month = m.size() == 7 && m[4] == '-' ? Whole(m.substr(5, 2), 1, 12) : std::nullopt;
      if (!year || !month) throw PaperError("--month takes YYYY-MM, not \"" + m + "\"");
      o.year = *year;
      o.month = *month;
      break;
    }
  }
  return o;
}

std::unique_ptr<pages::Document> LayClubPaper(const PaperRequest& request, const reports::ReportPictures& pictures) {
  const ClubDetails club = ReadClubDetails(request.folder);
  const PaperOptions& o = request.options;
  // Attendance goes first and apart: it takes its members from the folder and the class, not from
  // the request's view.
  if (request.paper == ClubPaper::kAttendance) {
    if (!club::ClassRegister::Exists(request.folder))
      throw PaperError("no class yet in " + request.folder.string() + " (tatamix-admin class add makes one)");
    club::ClassRegister classes(request.folder, false, false);
    const std::optional<club::ClassRow> lesson = classes.Find(o.className);
    if (!lesson) throw PaperError("no class named \"" + o.className + "\" (tatamix-admin class list shows them)");
    return LayAttendanceSheet(ReadAttendanceSheet(request.folder, *lesson, o.year, o.month), club);
  }
  std::vector<PrintedMember> members;
  // Without a view the list stays empty and the layouts receive no members.
  if (request.view != nullptr) members = ReadPrintedMembers(*request.view, request.recordOf, request.folder, request.currentOnly);
  switch (request.paper) {
    case ClubPaper::kCards:
      return LayMemberCards(std::move(members), o.singleCards ? CardLayout::kSingle : CardLayout::kSheet, club, pictures);
    // Families are merged before the layout, so each one takes a single position on the sheet.
    case ClubPaper::kLabels: return LayAddressLabels(OneLabelPerFamily(std::move(members), request.folder), o.sheet, o.start);
    // Only photos get here, as attendance has already returned.
    default: return LayPhotoBoard(std::move(members), o.columns, o.rows, club);
  }
}

}  // namespace club_reports
