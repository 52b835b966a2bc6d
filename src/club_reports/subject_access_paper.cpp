/*
 * Turns one member's holdings into a paginated document in a single pass, from the letterhead down
 * to the list of file names. LaySubjectAccessPaper decides the sequence, and Pages keeps the open
 * page and the height already used on it, so the order of its calls is the order on paper. Heights
 * are estimated by LinesOf from character counts before an item is placed, and that estimate
 * drives both the page breaks and the position of what follows.
 */
#include "club_reports/subject_access_paper.h"

#include <algorithm>

#include "club/privacy_texts.h"
#include "pages/fixed_document.h"
#include "pages/picture_pixels.h"
#include "platform/text.h"
#include "reports/sheet_layout.h"

namespace club_reports {
namespace {

namespace texts = club::privacy_texts;
using pages::Align;

constexpr double kWidth = 190;         // inside the margins
constexpr double kBottom = 277;        // the page's usable height
constexpr double kLabel = 32;          // the field names' column
constexpr double kCharsPerMm = 0.42;   // 10 pt Arial, a little generous so a wrapped text fits its box

std::string Fill(std::string text, std::initializer_list<std::string> values) {
  int n = 1;
  for (const std::string& value : values) {
    const std::string mark = "%" + std::to_string(n++);
    for (size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), value);
  }
  return text;
}

// Lines a text takes in a box `widthMm` wide: its own line breaks, and wrapping.
int LinesOf(const std::string& text, double widthMm, double points = 10) {
  // The character rate is for 10 pt, so it is scaled by 10 / points: over 190 mm that gives 79
  // characters at 10 pt and 88 at 9 pt. The floor of 10 keeps the divisor below from reaching zero
  // in a very narrow box.
  const size_t perLine = static_cast<size_t>(std::max(10.0, widthMm * kCharsPerMm * 10 / points));
  int lines = 0;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    size_t chars = 0;
    for (unsigned char c : line) chars += (c & 0xC0) != 0x80;  // UTF-8 characters
    // Rounds up, and an empty line still takes one: with 79 per line, 79 characters make 1 line,
    // 80 make 2 and 0 make 1.
    lines += static_cast<int>(std::max<size_t>(1, (chars + perLine - 1) / perLine));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// LinesOf breaks at '\n' only and would count a '\r' as a character, so texts with Windows line
// ends lose it before they are measured and drawn.
std::string WithoutCarriageReturns(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

// Lays items down the pages, starting a new page when the next one does not fit.
class Pages {
 public:
  explicit Pages(double top) : y_(top) { pages_.emplace_back(); }
  // To be called before Y() is read or an item placed, as it may move the cursor to the top of a
  // new page. With 270 mm used, a height of 7 still fits and 8 opens a page.
  void Need(double height) {
    if (y_ + height <= kBottom) return;
    pages_.emplace_back();
    y_ = 0;
  }
  void Add(pages::Item item) { pages_.back().items.push_back(std::move(item)); }
  void Text(double left, double width, const std::string& text, double points = 10, bool bold = false) {
    const double height = LinesOf(text, width, points) * reports::sheet::kLineHeight * points / 10;
    Need(height);
    Add(reports::sheet::Text({left, y_, width, height + 1}, text, points, Align::kLeft, bold));
    y_ += height + 0.8;
  }
  // A field: its name in the left column, its value beside it.
  void Field(const std::string& name, const std::string& value) {
    const double height = LinesOf(value, kWidth - kLabel) * reports::sheet::kLineHeight;
    Need(height);
    Add(reports::sheet::Text({0, y_, kLabel - 2, reports::sheet::kLineHeight}, name, 9, Align::kLeft, true));
    Add(reports::sheet::Text({kLabel, y_, kWidth - kLabel, height + 1}, value, 10, Align::kLeft));
    y_ += height + 0.6;
  }
  void Skip(double mm) { y_ += mm; }
  double Y() const { return y_; }
  std::vector<pages::Page> Take() { return std::move(pages_); }

 private:
  std::vector<pages::Page> pages_;
  double y_;
};

}  // namespace

std::unique_ptr<pages::Document> LaySubjectAccessPaper(const club::MemberHoldings& held, const ClubDetails& club,
                                                       const reports::ReportPictures& pictures,
                                                       const std::string& yyyymmdd) {
  std::vector<pages::Item> head;
  const double top = AddLetterhead(head, club, pictures) + 4;
  Pages out(top);
  // The letterhead's items already carry their positions, so they go in by Add(), which neither
  // checks the room nor moves the cursor; the cursor starts 4 mm below the height AddLetterhead
  // returned.
  for (pages::Item& item : head) out.Add(std::move(item));
  out.Text(0, kWidth, texts::kPaperTitle, 14, true);
  out.Text(0, kWidth, Fill(texts::kPaperMember, {held.Name(), std::to_string(held.member)}));
  out.Text(0, kWidth, DoneAtLine(club, yyyymmdd));
  out.Skip(3);

  if (!held.photo.empty()) {
    auto picture = std::make_shared<pages::Picture>();
    picture->bytes = held.photo;
    const pages::PicturePixels pixels = pages::DecodePicture(*picture);
    picture->widthPx = pixels.width;
    picture->heightPx = pixels.height;
    out.Text(0, kWidth, texts::kPaperPhoto, 11, true);
    // The room is reserved before out.Y() is read, so the picture lands at the top of the new page
    // when 42 mm are no longer free.
    out.Need(42);
    out.Add(pages::PictureItem{{0, out.Y(), 35, 40}, std::move(picture), pages::PictureFit::kNatural});
    out.Skip(43);
  }

  out.Text(0, kWidth, texts::kPaperRecord, 11, true);
  std::string empty;
  for (const club::HeldField& field : held.fields) {
    if (field.text.empty()) {
      empty += (empty.empty() ? "" : ", ") + field.name;
      continue;
    }
    out.Field(field.name, WithoutCarriageReturns(field.text));
  }
  if (!empty.empty()) out.Text(0, kWidth, Fill(texts::kPaperEmptyFields, {empty}), 9);
  out.Skip(3);

  if (held.tables.empty()) out.Text(0, kWidth, texts::kPaperNoRegister, 11, true);
  for (const club::HeldTable& table : held.tables) {
    out.Text(0, kWidth, Fill(texts::kPaperRegister, {table.file, std::to_string(table.rows.size())}), 11, true);
    for (const club::HeldRow& row : table.rows) {
      std::string line = Fill(texts::kPaperRow, {std::to_string(row.recNo)}) + " —";
      for (const club::HeldField& field : row.fields)
        if (!field.text.empty()) line += " " + field.name + " : " + WithoutCarriageReturns(field.text) + " ;";
      line.pop_back();
      out.Text(0, kWidth, line, 9);
    }
    out.Skip(2);
  }
  std::string files;
  for (const std::string& name : held.files) files += (files.empty() ? "" : ", ") + name;
  out.Text(0, kWidth, files.empty() ? std::string(texts::kPaperNoFiles) : Fill(texts::kPaperFiles, {files}), 11, true);

  // Take() moves the pages out, so nothing more can be laid through out from here on.
  auto document = std::make_unique<pages::FixedDocument>(out.Take(), Fill(texts::kPaperDocumentName, {held.Name()}));
  document->SetFacts({Fill(texts::kPaperDocumentName, {held.Name()}), club.name, true});
  return document;
}

}  // namespace club_reports
