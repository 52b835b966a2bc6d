// The age-category sheet for the last day of one year and the first of the next, and the
// belt sheet, as printed.
#include <gtest/gtest.h>

#include <regex>

#include "reports/report_fixture.h"

namespace {

using namespace report_test;
using pdf_boxes::ExpectInBox;

// Prints the age-category and belt sheets and checks where each text lands, using table positions
// that InBand moves by the margins. The age sheet is compared with two tables written for 2007,
// and another year is reached by shifting the birth years in them. The belt sheet is compared with
// a fixed list of rows, and a last test prints it twice and compares the bytes with the creation
// date cut out.
constexpr double kLine = 5.3;
// Neighbouring columns start 24.3 or 24.4 apart, so boxes 22.5 wide leave just under 2 between
// them. The teams table uses the first four.
constexpr double kLefts[] = {10.6, 34.9, 59.3, 83.6, 108.0, 132.3, 156.6};

// Cells run from top to bottom. ExpectTable has four cell positions, so a column may hold at most
// four.
struct Column {
  const char* heading;
  std::vector<std::string> cells;  // as the worked example gives them for y = 2007
};

// The worked example for y = 2007.
const std::vector<Column> kIndividuals2007 = {
    {"Poussins", {"1998", "1999", "2000", "2001"}}, {"Pupilles", {"1996", "1997"}},
    {"Benjamins", {"1994", "1995"}},                {"Minimes", {"1992", "1993"}},
    {"Cadets", {"1990", "1991"}},                   {"Juniors", {"1987", "1988", "1989"}},
    {"Séniors", {"1986", "Avant"}}};
const std::vector<Column> kTeams2007 = {{"Poussins", {"1998", "1999", "2000", "2001"}},
                                        {"Avenir", {"1994", "1995", "1996", "1997"}},
                                        {"Espoirs", {"1990", "1991", "1992", "1993"}},
                                        {"Juniors - Séniors", {"1989", "Avant"}}};

// "Avant" is not a number and std::stoi would throw on it, so it passes through unchanged. With
// -1, "2001" becomes "2000".
std::string Shift(const std::string& cell, int years) {
  return cell == "Avant" ? cell : std::to_string(std::stoi(cell) + years);
}

class AgeSheetPdf : public PrintedReport {
 protected:
  void ExpectTable(const pdf_boxes::Page& page, const std::vector<Column>& columns, double headingTop,
                   const double (&cellTops)[4], int shift) {
    for (size_t c = 0; c < columns.size(); ++c) {
      // The last team column is about two ordinary columns wide. It is recognised by the address
      // of the table, so callers must pass kTeams2007 itself, not a copy.
      const double width = &columns == &kTeams2007 && c == 3 ? 46.3 : 22.5;
      ExpectInBox(page, InBand(columns[c].heading, kLefts[c], headingTop, width, kLine, 10, Align::kCentre));
      for (size_t i = 0; i < columns[c].cells.size(); ++i)
        ExpectInBox(page, InBand(Shift(columns[c].cells[i], shift), kLefts[c], cellTops[i], width, kLine, 10,
                                 Align::kCentre));
      // Nothing else in the framed box: the cells past the column's last stay empty.
      const double boxTop = headingTop + 9.0 + 10;
      // WordsIn takes page positions as left, top, right, bottom, so the margin of 10 is added by
      // hand. For the individuals the box runs from 72.7 to 101.3, around cells printed from 75.6
      // to 96.8. Counting words works because each cell is a single word.
      EXPECT_EQ(pdf_boxes::WordsIn(page, {kLefts[c] + 10, boxTop, kLefts[c] + 10 + width, boxTop + 28.6}).size(),
                columns[c].cells.size())
          << columns[c].heading;
    }
  }
};

TEST_F(AgeSheetPdf, LastDayOfTheYearAndFirstOfTheNext) {
  // Printed on 31 December 2006 the clock's year is 2006; on 1 January 2007 it is 2007.
  for (int year : {2006, 2007}) {
    SCOPED_TRACE(year);
    const auto page = OnlyPage(Print("ages", {"--year", std::to_string(year)}, "ages" + std::to_string(year)));
    ExpectInBox(page, InBand("Catégories d' âge", 52.9, 10.1, 127.8, 14.8, 36, Align::kRight));
    ExpectInBox(page, InBand("SAISON " + std::to_string(year - 1) + " - " + std::to_string(year), 82.5, 25.4, 97.6,
                             7.4, 18, Align::kRight));
    ExpectInBox(page, InBand("Individuels", 9.0, 38.1, 171.7, 9.0, 22, Align::kCentre));
    ExpectInBox(page, InBand("Equipes", 9.0, 100.3, 171.7, 9.0, 22, Align::kCentre));
    // The shift is -1 for 2006, so the Poussins' 1998 to 2001 are expected as 1997 to 2000; for
    // 2007 it is 0.
    ExpectTable(page, kIndividuals2007, 53.7, {65.6, 70.9, 76.2, 81.5}, year - 2007);
    ExpectTable(page, kTeams2007, 115.9, {127.6, 132.9, 138.2, 143.5}, year - 2007);
  }
}

class BeltSheetPdf : public PrintedReport {};

TEST_F(BeltSheetPdf, EveryRowInItsBoxes) {
  const auto page = OnlyPage(Print("belts"));
  ExpectInBox(page, InBand("Ceintures de karaté", 52.9, 10.1, 127.8, 14.8, 36, Align::kRight));
  ExpectInBox(page, InBand("Grades officiels", 127.0, 25.4, 53.2, 7.4, 18, Align::kRight));
  ExpectInBox(page, InBand("Kyus", 9.0, 38.1, 171.7, 9.0, 22, Align::kCentre));
  ExpectInBox(page, InBand("Dans", 9.0, 125.7, 171.7, 9.0, 22, Align::kCentre));
  // The tops are not evenly spaced: most rows are about 6.4 apart, but 8.5 separates 104.5 from
  // 113.0 and 147.6 from 156.1, so they cannot be worked out from the row number.
  const std::tuple<double, const char*, const char*> rows[] = {
      {53.7, "Ceinture blanche", "6ème kyu"},  {60.1, "Ceinture blanche jaune", "6ème kyu"},
      {66.4, "Ceinture jaune", "5ème kyu"},    {72.8, "Ceinture jaune orange", "5ème kyu"},
      {79.1, "Ceinture orange", "4ème kyu"},   {85.5, "Ceinture orange verte", "4ème kyu"},
      {91.8, "Ceinture verte", "3ème kyu"},    {98.2, "Ceinture verte bleue", "3ème kyu"},
      {104.5, "Ceinture bleue", "2ème kyu"},   {113.0, "Ceinture marron", "1er kyu"},
      {141.3, "Ceinture noire", "1er dan"},    {147.6, "Ceinture noire", "2ème dan"},
      {156.1, "Ceinture noire", "3ème dan"},   {162.5, "Ceinture noire", "4ème dan"},
      {168.8, "Ceinture noire", "5ème dan"},   {175.2, "Ceinture noire", "6ème dan"},
      {181.5, "Ceinture noire", "7ème dan"},   {187.9, "Ceinture noire", "8ème dan"}};
  for (const auto& [top, belt, grade] : rows) {
    ExpectInBox(page, InBand(belt, 10.6, top, 57.4, kLine, 12, Align::kRight));
    ExpectInBox(page, InBand(grade, 114.3, top, 57.4, kLine, 12, Align::kLeft));
  }
}

TEST_F(BeltSheetPdf, SameBytesOnEveryRunButTheCreationDate) {
  auto withoutDate = [](const std::filesystem::path& pdf) {
    static const std::regex kDate(R"(/CreationDate \(D:[0-9Z+'\-]*\))");
    return std::regex_replace(testing_support::ReadFile(pdf), kDate, "");
  };
  const std::string first = withoutDate(Print("belts", {}, "first"));
  const std::string second = withoutDate(Print("belts", {}, "second"));
  // ReadFile gives an empty string for a file it cannot open, and two of those would compare
  // equal.
  ASSERT_FALSE(first.empty());
  // Comparing inside EXPECT_TRUE keeps the bytes of both PDFs out of the failure message.
  EXPECT_TRUE(first == second) << "the two runs differ";
}

}  // namespace
