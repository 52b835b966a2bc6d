// The age-category and belt sheets as tables of items. The age sheet's years are offsets from
// the year it is printed for; the belt sheet is fixed text.
#include "reports/reference_sheets.h"

#include <string>

#include "pages/fixed_document.h"
#include "platform/codepage.h"
#include "reports/sheet_layout.h"

namespace reports {

using namespace pages;  // the page model these reports fill
namespace {

using sheet::kLineHeight;
using sheet::Text;

// Kept nonzero because a 0 ends the column in AddAgeTable, and negative so that it can't be
// mistaken for a count of years.
constexpr int kAvant = -1;  // the cell reads "Avant": that year and every earlier one

// One category, its birth years listed from top to bottom. A null heading marks an unused slot and
// ends the table.
struct AgeColumn {
  const char* heading;
  double left;
  double width;
  int offsets[4];  // years before the printing year; 0 ends the column
};

// Positions are in millimetres from the top left of the band. The columns share `cellTops`, so the
// nth year of each category sits on the same line. The used columns must come first, since
// AddAgeTable stops at the first null heading.
struct AgeTable {
  double headingTop;
  double cellTops[4];
  AgeColumn columns[7];
};

constexpr double kColumnWidth = 22.5;

// Printed for 2024, Poussins reads 2015, 2016, 2017, 2018 and Séniors reads 2003, then "Avant".
// The offsets run from 6 to 21 with no gap or overlap between categories, so moving one boundary
// means changing the neighbouring column too.
constexpr AgeTable kIndividuals{53.7,
                                {65.6, 70.9, 76.2, 81.5},
                                {{"Poussins", 10.6, kColumnWidth, {9, 8, 7, 6}},
                                 {"Pupilles", 34.9, kColumnWidth, {11, 10, 0, 0}},
                                 {"Benjamins", 59.3, kColumnWidth, {13, 12, 0, 0}},
                                 {"Minimes", 83.6, kColumnWidth, {15, 14, 0, 0}},
                                 {"Cadets", 108.0, kColumnWidth, {17, 16, 0, 0}},
                                 {"Juniors", 132.3, kColumnWidth, {20, 19, 18, 0}},
                                 {"Séniors", 156.6, kColumnWidth, {21, kAvant, 0, 0}}}};

// Teams group the same ages more broadly: for 2024, Avenir covers 2011 to 2014, and the last
// column takes 2006 and earlier. That column is about two ordinary columns wide, and the null
// headings fill the slots left over.
constexpr AgeTable kTeams{115.9,
                          {127.6, 132.9, 138.2, 143.5},
                          {{"Poussins", 10.6, kColumnWidth, {9, 8, 7, 6}},
                           {"Avenir", 34.9, kColumnWidth, {13, 12, 11, 10}},
                           {"Espoirs", 59.3, kColumnWidth, {17, 16, 15, 14}},
                           {"Juniors - Séniors", 83.6, 46.3, {18, kAvant, 0, 0}},
                           {nullptr, 0, 0, {0, 0, 0, 0}},
                           {nullptr, 0, 0, {0, 0, 0, 0}},
                           {nullptr, 0, 0, {0, 0, 0, 0}}}};

// The frame has to enclose all four cell lines. For the individuals it runs from 62.7 to 91.3, and
// the last line ends at 86.8. Moving `cellTops` or `headingTop` alone breaks that fit.
constexpr double kBoxBelowHeading = 9.0;
constexpr double kBoxHeight = 28.6;
constexpr double kThinPen = 0.26;

ShapeItem VerticalLine(double left, double top, double height) {
  ShapeItem line;
  line.box = {left, top, 0, height};
  line.penMm = kThinPen;
  return line;
}

// Appends, column by column, the heading between two short upright lines, then the frame, then the
// years inside it.
void AddAgeTable(std::vector<Item>& band, const AgeTable& table, int year) {
  for (const AgeColumn& column : table.columns) {
    if (!column.heading) break;
    band.push_back(
        Text({column.left, table.headingTop, column.width, kLineHeight}, column.heading, 10, Align::kCentre, true));
    band.push_back(VerticalLine(column.left, table.headingTop, kLineHeight));
    band.push_back(VerticalLine(column.left + column.width, table.headingTop, kLineHeight));
    ShapeItem frame;
    frame.box = {column.left, table.headingTop + kBoxBelowHeading, column.width, kBoxHeight};
    frame.penMm = kThinPen;
    band.push_back(frame);
    // The bound is tested before the offset is read: a full column such as 9, 8, 7, 6 has no
    // closing 0, and only the count of four stops it.
    for (int cell = 0; cell < 4 && column.offsets[cell] != 0; ++cell) {
      const int offset = column.offsets[cell];
      // The marker is tested before the subtraction; otherwise its -1 would print the year after
      // `year`.
      band.push_back(Text({column.left, table.cellTops[cell], column.width, kLineHeight},
                          offset == kAvant ? "Avant" : std::to_string(year - offset), 10, Align::kCentre));
    }
  }
}

// Left edge and width match those of sheet::Rule, which centres the heading between the ends of
// the rules above and below it.
void AddHeading(std::vector<Item>& band, double top, const char* text) {
  band.push_back(Text({9.0, top, 171.7, 9.0}, text, 22, Align::kCentre, false, kHeadingGrey));
}

// Belt and grade are printed as two boxes at the same `top`, in millimetres from the top of the
// band.
struct BeltRow {
  double top;
  const char* belt;
  const char* grade;
};

// The jump from 113.0 to 141.3 leaves room for the "Dans" heading and its two rules, which
// LayBeltSheet places at fixed heights. A row added to either group must stay clear of them and of
// the closing rule at 198.2.
constexpr BeltRow kBelts[] = {
    {53.7, "Ceinture blanche", "6ème kyu"},     {60.1, "Ceinture blanche jaune", "6ème kyu"},
    {66.4, "Ceinture jaune", "5ème kyu"},       {72.8, "Ceinture jaune orange", "5ème kyu"},
    {79.1, "Ceinture orange", "4ème kyu"},      {85.5, "Ceinture orange verte", "4ème kyu"},
    {91.8, "Ceinture verte", "3ème kyu"},       {98.2, "Ceinture verte bleue", "3ème kyu"},
    {104.5, "Ceinture bleue", "2ème kyu"},      {113.0, "Ceinture marron", "1er kyu"},
    {141.3, "Ceinture noire", "1er dan"},       {147.6, "Ceinture noire", "2ème dan"},
    {156.1, "Ceinture noire", "3ème dan"},      {162.5, "Ceinture noire", "4ème dan"},
    {168.8, "Ceinture noire", "5ème dan"},      {175.2, "Ceinture noire", "6ème dan"},
    {181.5, "Ceinture noire", "7ème dan"},      {187.9, "Ceinture noire", "8ème dan"},
};

// The band must be complete by now, as its items are placed on the page here. `name` goes into the
// document's facts and isn't drawn.
std::unique_ptr<Document> OnePageDocument(const std::vector<Item>& band, std::string name) {
  std::vector<Page> pages{sheet::OnePage(band)};
  auto document = std::make_unique<FixedDocument>(std::move(pages));
  document->SetFacts({.name = std::move(name), .author = {}, .kept = false});
  return document;
}

}  // namespace

// `year` drives both the caption and the cells: 2024 gives "SAISON 2023 - 2024" and a first
// Poussins cell of 2015. The heights are absolute, so making one table taller means moving
// everything below it by hand.
std::unique_ptr<Document> LayAgeSheet(int year, const ReportPictures& pictures) {
  std::vector<Item> band;
  sheet::AddFrame(band, pictures);
  band.push_back(Text({52.9, 10.1, 127.8, 14.8}, "Catégories d' âge", 36, Align::kRight, false, kHeadingGrey));
  // The season named is the one that ends in `year`.
  const std::string season = sheet::SeasonCaption(std::to_string(year - 1), year);
  band.push_back(Text({82.5, 25.4, 97.6, 7.4}, season, 18, Align::kRight, false, kHeadingGrey, "ReportLabel1"));
  band.push_back(sheet::Rule(36.8));
  AddHeading(band, 38.1, "Individuels");
  band.push_back(sheet::Rule(47.9));
  AddAgeTable(band, kIndividuals, year);
  band.push_back(sheet::Rule(99.0));
  AddHeading(band, 100.3, "Equipes");
  band.push_back(sheet::Rule(110.1));
  AddAgeTable(band, kTeams, year);
  band.push_back(sheet::Rule(160.9));
  // The caption holds only ASCII letters, digits and signs, so the conversion leaves it equal to
  // the text printed on the page.
  return OnePageDocument(band, sheet::DocumentName("Catégories d' âge", platform::AnsiToUtf8(season)));
}

std::unique_ptr<Document> LayBeltSheet(const ReportPictures& pictures) {
  std::vector<Item> band;
  sheet::AddFrame(band, pictures);
  band.push_back(Text({52.9, 10.1, 127.8, 14.8}, "Ceintures de karaté", 36, Align::kRight, false, kHeadingGrey));
  band.push_back(Text({127.0, 25.4, 53.2, 7.4}, "Grades officiels", 18, Align::kRight, false, kHeadingGrey));
  band.push_back(sheet::Rule(36.8));
  AddHeading(band, 38.1, "Kyus");
  band.push_back(sheet::Rule(47.9));
  // This rule closes the kyus; the one at 135.5 opens the dans, with the heading between them.
  band.push_back(sheet::Rule(124.4));
  AddHeading(band, 125.7, "Dans");
  band.push_back(sheet::Rule(135.5));
  band.push_back(sheet::Rule(198.2));
  for (const BeltRow& row : kBelts) {
    // Right-aligned belts end at 68.0 and left-aligned grades start at 114.3, so the two columns
    // face each other across an even gap.
    band.push_back(Text({10.6, row.top, 57.4, kLineHeight}, row.belt, 12, Align::kRight));
    band.push_back(Text({114.3, row.top, 57.4, kLineHeight}, row.grade, 12, Align::kLeft));
  }
  return OnePageDocument(band, "Ceintures de karaté");
}

}  // namespace reports
