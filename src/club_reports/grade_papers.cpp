// The grade papers laid out as pages of items inside the 190 x 277 mm the margins leave. The
// candidate list breaks its pages between candidates (a candidate and its unmet rules stay on
// one page); the certificate and the book are one page each (a member holds at most one row
// per grade, so the book's 21 rows always fit).
#include "club_reports/grade_papers.h"

#include <algorithm>

#include "club/grade_rules.h"
#include "club/grade_texts.h"
#include "pages/fixed_document.h"
#include "platform/codepage.h"
#include "reports/sheet_layout.h"

namespace club_reports {
namespace {

using pages::Align;
using pages::Item;
using reports::sheet::Text;
namespace texts = club::grade_texts;

// The 190 mm width is shared by every paper here. The column tables below are sized to add up to
// exactly this, so widening one column means narrowing another.
constexpr double kWidth = 190;
constexpr double kHeight = 277;
// Only the candidate list reserves this strip: its rows stop at 271 mm, and the page number, 5 mm
// high, starts at 272.
constexpr double kFooter = 6;

// "20260314" becomes "14/03/2026". A text of any other length gives an empty string, which the
// certificate and the book test to leave out the birth line. The characters themselves are not
// checked.
std::string Date(std::string_view yyyymmdd) {
  if (yyyymmdd.size() != 8) return {};
  return std::string(yyyymmdd.substr(6, 2)) + "/" + std::string(yyyymmdd.substr(4, 2)) + "/" +
         std::string(yyyymmdd.substr(0, 4));
}

// Drops trailing blanks only. For an empty or all-blank text find_last_not_of gives npos, and npos
// + 1 wraps to 0, so the whole text is erased.
std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

pages::ShapeItem Rule(double top, double width = kWidth) {
  return pages::ShapeItem{{0, top, width, 0.3}, 0, pages::kGrey, true, pages::kGrey};
}

// Each band becomes one whole page, in order, so callers must have broken their pages before they
// come here.
std::unique_ptr<pages::Document> Document(std::vector<std::vector<Item>> bands, const std::string& name) {
  std::vector<pages::Page> pages;
  for (const std::vector<Item>& band : bands) pages.push_back(reports::sheet::OnePage(band));
  auto document = std::make_unique<pages::FixedDocument>(std::move(pages));
  document->SetFacts({.name = name, .author = {}, .kept = false});
  return document;
}

struct Column {
  const char* caption;
  double left, width;
};
// The widths run 62 + 22 + 28 + 28 + 30 + 20 = 190. LayCandidateList fills its cells by position,
// so a column added or moved here needs the same change in its cells array.
constexpr Column kCandidateColumns[] = {
    {"Nom", 0, 62},          {texts::kBorn, 62, 22},    {texts::kCategory, 84, 28}, {texts::kCurrent, 112, 28},
    {texts::kNext, 140, 30}, {texts::kResult, 170, 20},
};
constexpr double kRow = 5.3;
constexpr double kUnmetRow = 4.2;

}  // namespace

// Joins three lists on the record number: `chosen` gives the order, `evaluated` the eligibility,
// c.members the person. A number listed twice in `chosen` gives two lines.
std::vector<CandidateLine> CandidateLines(const club::ClubFacts& c,
                                          const std::vector<club::MemberEligibility>& evaluated,
                                          const std::vector<int32_t>& chosen, std::string_view examDate) {
  // Indexed by record number like c.members, so slot 0 stays unused. It holds pointers into
  // `evaluated`, which must not change while the lines are built; if a member is evaluated twice,
  // the later entry wins.
  std::vector<const club::MemberEligibility*> byMember(c.members.size(), nullptr);
  for (const club::MemberEligibility& e : evaluated)
    if (e.member > 0 && static_cast<size_t>(e.member) < byMember.size()) byMember[e.member] = &e;
  std::vector<CandidateLine> lines;
  for (int32_t recNo : chosen) {
    // The range tests must come before the lookup, as `chosen` may hold numbers outside the table
    // or members who were not evaluated. Those are skipped without an error.
    if (recNo < 1 || static_cast<size_t>(recNo) >= byMember.size() || !byMember[recNo]) continue;
    const club::Eligibility& e = byMember[recNo]->result;
    if (e.next < 0) continue;
    const club::MemberFacts& m = c.members[recNo];
    CandidateLine line;
    line.member = recNo;
    line.name = platform::ToUtf8(c.codePage, m.fingerprint.surname) + " " +
                platform::ToUtf8(c.codePage, m.fingerprint.firstName);
    line.birth = Date(m.fingerprint.birth);
    line.category = club::CategoryAtExam(m, c.codePage, examDate);
    line.current = e.current >= 0 ? club::GradeName(e.current) : texts::kNoGrade;
    line.next = club::GradeName(e.next);
    // Units are shown only toward a dan that asks for some. Otherwise the text stays empty and the
    // list prints no units line for the candidate.
    if (club::IsDan(e.next) && e.unitsNeeded > 0)
      line.units = club::FillIn(texts::kUnitsPassed, {std::to_string(e.unitsPassed), std::to_string(e.unitsNeeded)});
    for (const club::UnmetRule& u : e.unmet) line.unmet.push_back(u.shown);
    lines.push_back(std::move(line));
  }
  return lines;
}

// `y` is the running position on the last band, shared with the heading lambda, which resets it
// whenever it opens a page. The count printed under the title is that of all lines, not of the
// page.
std::unique_ptr<pages::Document> LayCandidateList(const ClubDetails& club, const reports::ReportPictures& pictures,
                                                  std::string_view examDate, const std::vector<CandidateLine>& lines) {
  const std::string when = club::FillIn(texts::kCandidatesOf, {Date(examDate)});
  std::vector<std::vector<Item>> bands;
  double y = 0;
  // Starts a page and leaves `y` at its first row. The first page carries the letterhead and a
  // large title; later ones have only a 12 pt title from the top, so their rows start at 6 + 8 +
  // 5.3 + 1 = 20.3 mm.
  auto heading = [&](bool first) {
    bands.emplace_back();
    std::vector<Item>& band = bands.back();
    y = first ? AddLetterhead(band, club, pictures) + 4 : 0;
    band.push_back(Text({0, y, kWidth, 9}, texts::kCandidatesTitle, first ? 18 : 12, Align::kCentre, true,
                        pages::kHeadingGrey, "Titre"));
    y += first ? 9 : 6;
    band.push_back(Text({0, y, kWidth, 6},
                        when + " \u2014 " + club::FillIn(texts::kCandidateCount, {std::to_string(lines.size())}), 11,
                        Align::kCentre, false, pages::kBlack, "Examen"));
    y += 8;
    for (const Column& column : kCandidateColumns)
      band.push_back(Text({column.left, y, column.width, kRow}, column.caption, 9, Align::kLeft, true));
    y += kRow;
    band.push_back(Rule(y));
    y += 1;
  };
  heading(true);
  for (const CandidateLine& line : lines) {
    // The lines printed under the candidate: the units first when there are any, then the unmet
    // rules in their given order.
    const std::vector<std::string> under = [&] {
      std::vector<std::string> all = line.unmet;
      if (!line.units.empty()) all.insert(all.begin(), line.units);
      return all;
    }();
    // Must equal what the steps below add to `y`; the 1.5 is the 0.5 before the rule and the 1
    // after it. With two lines under the name it is 5.3 + 8.4 + 1.5 = 15.2 mm, so such a candidate
    // moves to a new page once `y` is past 255.8.
    const double height = kRow + kUnmetRow * static_cast<double>(under.size()) + 1.5;
    if (y + height > kHeight - kFooter) heading(false);
    // Taken after the page break, since heading() may have added a band, which changes the last
    // one and can move the others in memory.
    std::vector<Item>& band = bands.back();
    // One cell per column, in the order of kCandidateColumns. The last is empty because the result
    // box stands there, 2 mm inside each side of the column from 170 to 190.
    const std::string cells[] = {line.name, line.birth, line.category, line.current, line.next, ""};
    for (size_t i = 0; i < std::size(kCandidateColumns); ++i)
      band.push_back(
          Text({kCandidateColumns[i].left, y, kCandidateColumns[i].width, kRow}, cells[i], 10, Align::kLeft));
    // The box the examiners tick or write the result in.
    band.push_back(pages::ShapeItem{{172, y + 0.4, 16, kRow - 0.8}, 0.26, pages::kBlack, false, pages::kWhite});
    y += kRow;
    for (const std::string& text : under) {
      band.push_back(Text({6, y, kWidth - 6, kUnmetRow}, text, 8, Align::kLeft, false, pages::kHeadingGrey));
      y += kUnmetRow;
    }
    y += 0.5;
    band.push_back(Rule(y));
    y += 1;
  }
  // The footers wait until every page exists, because each one prints the total. The first heading
  // is always laid, so a list without candidates still gives "Page 1 / 1".
  const size_t count = bands.size();
  for (size_t i = 0; i < count; ++i)
    bands[i].push_back(Text({0, kHeight - 5, kWidth, 5},
                            "Page " + std::to_string(i + 1) + " / " + std::to_string(count), 8, Align::kRight));
  return Document(std::move(bands), reports::sheet::DocumentName(texts::kCandidatesTitle, Date(examDate)));
}

// Reads the member from the table first, then the grades. All texts but those inside `grades` are
// converted to UTF-8 here; the grade rows keep the table's code page, so `codePage` has to travel
// with them.
GradeHolder ReadGradeHolder(const std::filesystem::path& folder, int32_t recNo) {
  GradeHolder holder;
  club::MemberTable members(folder, false);
  holder.codePage = members.CodePage();
  std::vector<uint8_t> record(static_cast<size_t>(members.File().RecordSize()));
  // A number below 1 is refused before the table is asked to read it.
  if (recNo < 1 || !members.File().ReadRecord(recNo, record.data()))
    throw club::ClubError("no member record " + std::to_string(recNo) + " in " + members.File().FileName().string());
  const club::MemberFacts facts = members.Facts(recNo, record.data());
  if (!facts.live) throw club::ClubError("member record " + std::to_string(recNo) + " is deleted");
  const int cp = holder.codePage;
  // Each part is trimmed before joining, so blanks at the end of the first name do not widen the
  // gap. The order is first name then surname, the reverse of the candidate list.
  holder.name = Trimmed(platform::ToUtf8(cp, facts.fingerprint.firstName)) + " " +
                Trimmed(platform::ToUtf8(cp, facts.fingerprint.surname));
  holder.birth = Date(facts.fingerprint.birth);
  holder.belt = Trimmed(platform::ToUtf8(cp, facts.belt));
  // A folder without a register is not an error: the grades stay empty and the book prints its
  // empty-book line.
  if (club::GradeRegister::Exists(folder))
    holder.grades = club::GradesOf(club::GradeRegister(folder, false, false).Rows(), facts);
  return holder;
}

// Every line has a fixed height on the page. An absent birth date, exam or examiners leaves its
// place blank and does not pull the rest up.
std::unique_ptr<pages::Document> LayGradeCertificate(const ClubDetails& club, const reports::ReportPictures& pictures,
                                                     const GradeHolder& holder, const club::GradeRow& row,
                                                     const std::string& todayYmd) {
  std::vector<Item> band;
  // A double frame round the page, inside which everything stands.
  band.push_back(pages::ShapeItem{{0, 0, kWidth, kHeight}, 0.8, pages::kHeadingGrey, false, pages::kWhite});
  band.push_back(pages::ShapeItem{{2, 2, kWidth - 4, kHeight - 4}, 0.26, pages::kHeadingGrey, false, pages::kWhite});
  // AddLetterhead starts its items at x = 0, so they are laid in a list of their own and shifted 6
  // mm right and down. At 178 mm wide they then end at 184, as far from the right edge as from the
  // left. The page `moved` only carries the shifted items.
  std::vector<Item> head;
  AddLetterhead(head, club, pictures, 0, kWidth - 12);  // inside the frame, 6 mm from it
  pages::Page moved;
  pages::PlaceItems(moved, head, 6, 6);
  band.insert(band.end(), moved.items.begin(), moved.items.end());
  // The box runs from 10 to 180 mm, so its middle is the page's middle, 95.
  const auto centred = [&](double top, double height, const std::string& text, double points, bool bold,
                           const char* name = "") {
    band.push_back(Text({10, top, kWidth - 20, height}, text, points, Align::kCentre, bold, pages::kBlack, name));
  };
  centred(70, 14, texts::kCertificateTitle, 32, true, "Titre");
  centred(100, 8, texts::kCertificateBody, 14, false);
  centred(112, 11, holder.name, 22, true, "Nom");
  if (!holder.birth.empty()) centred(124, 7, std::string(texts::kBorn) + " " + holder.birth, 12, false);
  centred(140, 8, texts::kCertificateGrade, 14, false);
  centred(152, 13, club::GradeName(row.grade), 26, true, "Grade");
  centred(168, 8, club::FillIn(texts::kCertificateOn, {Date(row.obtained)}), 14, false, "Date");
  const std::string exam = Trimmed(platform::ToUtf8(holder.codePage, row.exam));
  if (!exam.empty()) centred(180, 7, exam, 12, false, "Examen");
  const std::string examiners = Trimmed(platform::ToUtf8(holder.codePage, row.examiners));
  if (!examiners.empty()) centred(188, 7, std::string(texts::kExaminers) + " : " + examiners, 11, false);
  band.push_back(Text({14, 212, 120, 6}, DoneAtLine(club, todayYmd), 11, Align::kLeft));
  // The two signature boxes mirror each other: 14 to 84 mm and 106 to 176 mm, each 14 mm from its
  // edge of the page. Only the president's name is printed, as the club's details hold none for
  // the teacher.
  band.push_back(Text({14, 226, 70, 6}, texts::kTeacherSignature, 11, Align::kLeft, true));
  band.push_back(Text({106, 226, 70, 6}, texts::kPresidentSignature, 11, Align::kRight, true));
  if (!club.president.empty()) band.push_back(Text({106, 232, 70, 6}, club.president, 11, Align::kRight));
  return Document({band}, reports::sheet::DocumentName(texts::kCertificateTitle, holder.name));
}

// Flows down from the letterhead on a single page, without a page break. With the shortest
// letterhead, 29 mm, the rows start at 66.6 mm; 21 rows of 9.3 mm end at 261.9, above the foot
// line at 271. Any height added above or per row comes out of those 9 mm.
std::unique_ptr<pages::Document> LayGradeBook(const ClubDetails& club, const reports::ReportPictures& pictures,
                                              const GradeHolder& holder, const std::string& todayYmd) {
  std::vector<Item> band;
  double y = AddLetterhead(band, club, pictures) + 4;
  band.push_back(Text({0, y, kWidth, 10}, texts::kBookTitle, 22, Align::kCentre, true, pages::kHeadingGrey, "Titre"));
  y += 12;
  band.push_back(Text({0, y, kWidth, 7}, holder.name, 14, Align::kLeft, true, pages::kBlack, "Nom"));
  y += 7;
  // The dash belongs to the birth part, so without a birth date the line begins directly with the
  // belt.
  std::string facts =
      holder.birth.empty() ? std::string() : std::string(texts::kBorn) + " " + holder.birth + " \u2014 ";
  facts += club::FillIn(texts::kBookBelt, {holder.belt});
  band.push_back(Text({0, y, kWidth, kRow}, facts, 10, Align::kLeft));
  y += kRow + 3;
  // Again 190 mm in all: 32 + 22 + 48 + 42 + 14 + 32. The cells of each row below follow this
  // order.
  static constexpr Column kColumns[] = {
      {texts::kGrade, 0, 32},       {texts::kObtained, 32, 22}, {texts::kExam, 54, 48},
      {texts::kExaminers, 102, 42}, {texts::kUnits, 144, 14},   {texts::kNote, 158, 32},
  };
  for (const Column& column : kColumns)
    band.push_back(Text({column.left, y, column.width, kRow}, column.caption, 9, Align::kLeft, true));
  y += kRow;
  band.push_back(Rule(y));
  y += 1;
  if (holder.grades.empty()) {
    band.push_back(Text({0, y + 2, kWidth, kRow}, texts::kBookEmpty, 10, Align::kLeft));
  }
  const int cp = holder.codePage;
  constexpr double kBookRow = 8.8;  // two lines of 9 pt
  for (const club::GradeRow& row : holder.grades) {
    std::string note = Trimmed(platform::ToUtf8(cp, row.note));
    // The override shares the note's column. It follows the note after " ; ", or stands alone with
    // its label when the note is empty.
    const std::string override = Trimmed(platform::ToUtf8(cp, row.override));
    if (!override.empty()) note += (note.empty() ? "" : " ; ") + std::string(texts::kOverride) + " : " + override;
    // A dan shows its units even when they are 0; another grade shows them only when it has some,
    // so its cell is otherwise blank.
    const std::string cells[] = {club::GradeName(row.grade),
                                 Date(row.obtained),
                                 Trimmed(platform::ToUtf8(cp, row.exam)),
                                 Trimmed(platform::ToUtf8(cp, row.examiners)),
                                 club::IsDan(row.grade) || row.units > 0 ? std::to_string(row.units) : std::string(),
                                 note};
    // Each box is 1 mm narrower than its column, which keeps a full cell from touching the next
    // one. Only the grade, in the first column, is bold.
    for (size_t i = 0; i < std::size(kColumns); ++i)
      band.push_back(
          Text({kColumns[i].left, y + 0.5, kColumns[i].width - 1, kBookRow - 1}, cells[i], 9, Align::kLeft, i == 0));
    y += kBookRow;
    band.push_back(Rule(y));
    y += 0.5;
  }
  band.push_back(Text({0, kHeight - 6, kWidth, 5}, DoneAtLine(club, todayYmd), 8, Align::kRight));
  return Document({band}, reports::sheet::DocumentName(texts::kBookTitle, holder.name));
}

}  // namespace club_reports
