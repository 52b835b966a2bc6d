// The member list laid out over a real member table: bands, columns, captions the filter
// commands set, page breaks, the empty selection, the closed view and the lazy walk.
#include "reports/member_list.h"

#include <gtest/gtest.h>

#include "data/data_source.h"
#include "reports/member_list_fixture.h"

namespace {

using namespace member_list;

// Edits the first member, lays out the list and checks the texts at each column's left edge, then
// the rules and the two captions. The headings are expected at 10 + 36.8 + 12.7 + 6.3 = 65.8 mm
// and the first values at 75.9 + 1.1 = 77.0 mm.
TEST_F(MemberList, EveryHeadingAndValueStandsInItsColumn) {
  Dbf1().First();
  Dbf1().Edit();
  Dbf1().FieldByName("NAISSANCE").SetAsString("14/07/1995");
  Dbf1().FieldByName("ACTUEL").SetAsString("52,5");
  // ACTUEL and POIDS get different values so that the row shows which one it prints: the weight
  // column must hold 52,5, from ACTUEL.
  Dbf1().FieldByName("POIDS").SetAsString("48");
  Dbf1().Post();
  Dbf1().First();
  auto document = Lay();
  const Page page = document->PageAt(0);

  const double headingTop = kMargin + kPageHeader + kTitle + 6.3;
  const double firstValueTop = kMargin + kPageHeader + kTitle + kColumnHeader + 1.1;
  const auto rows = Rows(page);
  ASSERT_EQ(rows.size(), Everybody().size());
  EXPECT_EQ(rows[0], (std::vector<std::string>{"DUPONT", "Jean", "14/07/1995", "2007", "Pupilles", "52,5",
                                               "Vertes bleues"}));
  for (const Column& column : kColumns) {
    SCOPED_TRACE(column.heading);
    int headings = 0;
    for (const TextItem* text : Texts(page)) {
      // Texts elsewhere, such as the captions, are passed over. A heading that had moved would be
      // passed over too, and the count of 1 below would then fail.
      if (text->box.left != column.left) continue;
      EXPECT_DOUBLE_EQ(text->box.width, column.width);
      EXPECT_DOUBLE_EQ(text->box.height, 4.5);
      EXPECT_EQ(text->align, column.align);
      EXPECT_EQ(text->font.family, "Arial");
      EXPECT_EQ(text->font.points, 10);
      if (text->font.bold) {
        ++headings;
        EXPECT_EQ(text->text, column.heading);
        EXPECT_NEAR(text->box.top, headingTop, 1e-9);
      } else {
        // Values may stand only whole detail bands below the first: the second row's top is 77.0 +
        // 6.6 = 83.6 mm, which gives 1.
        const double row = (text->box.top - firstValueTop) / kDetail;
        EXPECT_NEAR(row, std::round(row), 1e-9) << text->text;
      }
    }
    EXPECT_EQ(headings, 1);
  }
  // A rule on the right of every column but the last, beside each heading and each value.
  EXPECT_EQ(VerticalRules(page).size(), 6 * (1 + Everybody().size()));
  for (const ShapeItem* rule : VerticalRules(page)) {
    bool onAnEdge = false;
    // Ceinture is the only right-aligned column, so the alignment test is what leaves out the last
    // one. Nom's rule stands at 19.0 + 35.7 = 54.7 mm.
    for (const Column& column : kColumns)
      onAnEdge |= column.align == Align::kLeft && std::abs(rule->box.left - (column.left + column.width)) < 1e-9;
    EXPECT_TRUE(onAnEdge) << rule->box.left;
    EXPECT_DOUBLE_EQ(rule->box.height, 4.5);
    EXPECT_EQ(rule->pen, pages::kBlack);
  }

  EXPECT_EQ(Count(page, "Liste des adhérents"), 1);
  // The season caption in the page header, the selection caption on the paper itself.
  const struct {
    const char* name;
    const char* text;
    pages::BoxMm box;
    double points;
  } expected[] = {
      {"ReportLabel28", "TOUTES SAISONS", {54.5, 20.1, 136.3, 14.8}, 36},
      {"ReportLabel36", " TOUTES CEINTURES", {80.4, 36.0, 110.3, 7.4}, 18},
  };
  for (const auto& caption : expected) {
    const TextItem* shown = Named(page, caption.name);
    ASSERT_NE(shown, nullptr) << caption.name;
    EXPECT_EQ(shown->text, caption.text);
    EXPECT_EQ(shown->box, caption.box);
    EXPECT_EQ(shown->font.points, caption.points);
    EXPECT_EQ(shown->align, Align::kRight);
    EXPECT_EQ(shown->colour, pages::kHeadingGrey);
  }
}

TEST_F(MemberList, TheCaptionsAreTheOnesTheFilterCommandsLeft) {
  AddNumbered(60);  // three pages: each carries the captions
  struct Case {
    const char* command;
    std::function<void()> run;
    const char* season;
    const char* selection;
  } cases[] = {
      {"belt filter: yellow", [&] { filters.BeltFilter(2, boxes); }, "TOUTES SAISONS", "CEINTURES JAUNES"},
      {"remove filter", [&] { filters.RemoveFilter(); }, "TOUTES SAISONS", "CEINTURES JAUNES"},
      {"season 2007", [&] { filters.YearFilter("2007"); }, "SAISON 2007 - 2008", " TOUTES CEINTURES"},
      {"category filter", [&] { filters.CategoryFilter(2, boxes); }, "TOUTES SAISONS", "CATEGORIES PUPILLES"},
      {"initialise", [&] { filters.Initialise(); }, "TOUTES SAISONS", " TOUTES CEINTURES"},
  };
  // The cases share one fixture and run in order, so each starts from the captions the one before
  // it left. That is how RemoveFilter is seen to keep CEINTURES JAUNES. Initialise has to stay
  // last for the check after the loop to hold.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    c.run();
    auto document = Lay();
    const auto pages = AllPages(*document);
    for (const Page& page : pages) {
      ASSERT_NE(Named(page, "ReportLabel28"), nullptr);
      EXPECT_EQ(Named(page, "ReportLabel28")->text, c.season);
      EXPECT_EQ(Named(page, "ReportLabel36")->text, c.selection);
    }
  }
  EXPECT_EQ(captions.ReportLabel36(), " TOUTES CEINTURES");  // printing set none of them
}

TEST_F(MemberList, CaptionsHandedAsValuesPrintOnEveryPageWhateverTheSessionsBecome) {
  AddNumbered(60);
  // Passes a pair of values where Lay passes the fixture's own `captions`.
  auto document = reports::LayMemberList(Dbf1(), {"SAISON 2006 - 2007", "CEINTURES NOIRES"}, pictures);
  captions.SetReportLabel28("SAISON 2008 - 2009");  // the session changes before the walk
  const auto pages = AllPages(*document);
  ASSERT_EQ(pages.size(), 3u);
  for (const Page& page : pages) {
    EXPECT_EQ(Named(page, "ReportLabel28")->text, "SAISON 2006 - 2007");
    EXPECT_EQ(Named(page, "ReportLabel36")->text, "CEINTURES NOIRES");
  }
  // A closed view prints no selection and tells the caller, whose own caption stays as it is.
  views->Close();
  int emptied = 0;
  // The callback tells a caller who holds only values that the selection was emptied. With Lay it
  // is the session's own caption that is emptied, as the closed view test below shows.
  auto closed = reports::LayMemberList(Dbf1(), {"S", "CEINTURES NOIRES"}, pictures, [&] { ++emptied; });
  EXPECT_EQ(Named(closed->PageAt(0), "ReportLabel36")->text, "");
  EXPECT_EQ(emptied, 1);
  EXPECT_EQ(captions.ReportLabel36(), " TOUTES CEINTURES");
}

TEST_F(MemberList, SixtyMembersBreakWhereTheBandHeightsPutIt) {
  AddNumbered(60 - static_cast<int>(Everybody().size()));
  auto document = Lay();
  const auto pages = AllPages(*document);
  // 27 rows fit on the first page, (260.5 - 75.9) / 6.6 = 27.97, and 29 on the others, which have
  // no title, (260.5 - 63.2) / 6.6 = 29.89. Sixty members therefore give 27, 29 and 4.
  std::vector<int> expected{kRowsOnFirstPage};
  for (int left = 60 - kRowsOnFirstPage; left > 0; left -= kRowsOnOtherPages)
    expected.push_back(std::min(left, kRowsOnOtherPages));
  ASSERT_EQ(pages.size(), expected.size());
  ASSERT_GT(pages.size(), 1u);

  std::vector<std::string> listed;
  for (size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    const Page& page = pages[i];
    const auto rows = Rows(page);
    EXPECT_EQ(static_cast<int>(rows.size()), expected[i]);
    for (const auto& row : rows) listed.push_back(row[0]);
    EXPECT_EQ(Count(page, "Liste des adhérents"), i == 0 ? 1 : 0);
    for (const Column& column : kColumns) EXPECT_EQ(Count(page, column.heading), 1) << column.heading;
    // Rows run from under the column header and the last ends above the footer.
    const double firstTop = kMargin + kPageHeader + (i == 0 ? kTitle : 0) + kColumnHeader + 1.1;
    // The lowest value marks the last row. On page one its top is 77.0 + 26 × 6.6 = 248.6 mm and
    // its band ends at 254.1, above the footer at 260.5; a 28th row would end at 260.7.
    double lowest = 0;
    for (const TextItem* text : Texts(page))
      if (!text->font.bold && text->font.points == 10) lowest = std::max(lowest, text->box.top);
    EXPECT_NEAR(lowest, firstTop + (expected[i] - 1) * kDetail, 1e-9);
    EXPECT_LE(lowest - 1.1 + kDetail, kFooterTop + 1e-9);
  }
  ASSERT_EQ(listed.size(), 60u);
  // AddNumbered pads its numbers to three digits, so plain string order is also number order:
  // ZMEMBRE009 comes before ZMEMBRE010.
  EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
  EXPECT_EQ(listed.front(), "DUPONT");
}

TEST_F(MemberList, AnEmptySelectionPrintsOnePageWithARowOfRulesAndNoHeadings) {
  filters.CategoryFilter(5, boxes);  // nobody is a cadet
  ASSERT_TRUE(Dbf1().IsEmpty());
  auto document = Lay();
  EXPECT_EQ(document->PageCount(), 1);
  const Page page = document->PageAt(0);
  EXPECT_TRUE(Rows(page).empty());
  for (const Column& column : kColumns) EXPECT_EQ(Count(page, column.heading), 0);
  EXPECT_EQ(Count(page, "Liste des adhérents"), 1);
  EXPECT_EQ(Named(page, "ReportLabel28")->text, "TOUTES SAISONS");
  EXPECT_EQ(Named(page, "ReportLabel36")->text, "CATEGORIES ");
  const auto rules = VerticalRules(page);
  ASSERT_EQ(rules.size(), 6u);
  // The row starts right under the title, at 59.5 + 1.1 = 60.6 mm, because the column header band
  // takes no room here.
  for (const ShapeItem* rule : rules) EXPECT_NEAR(rule->box.top, kMargin + kPageHeader + kTitle + 1.1, 1e-9);
  EXPECT_THROW(document->PageAt(1), std::out_of_range);
}

// Unlike an empty selection, a closed view still prints the headings, hence twelve rules and not
// six. Lay hands over the session's `captions`, so the emptied selection outlives the document and
// shows in the next one too.
TEST_F(MemberList, AClosedViewEmptiesTheSelectionCaptionAndPrintsOneEmptyRow) {
  captions.SetReportLabel36("CEINTURES NOIRES");
  views->Close();
  auto document = Lay();
  EXPECT_EQ(document->PageCount(), 1);
  const Page page = document->PageAt(0);
  EXPECT_EQ(captions.ReportLabel36(), "");
  EXPECT_EQ(Named(page, "ReportLabel36")->text, "");
  EXPECT_TRUE(Rows(page).empty());
  EXPECT_EQ(VerticalRules(page).size(), 12u);  // under the headings, and the empty row's
  // It stays empty until a filter command sets it.
  auto again = Lay();
  EXPECT_EQ(Named(again->PageAt(0), "ReportLabel36")->text, "");
  views->Open();
  filters.BeltFilter(10, boxes);
  // The document and its page are temporaries, and Named returns a pointer into the page, so the
  // text has to be read within the same expression.
  EXPECT_EQ(Named(Lay()->PageAt(0), "ReportLabel36")->text, "CEINTURES NOIRES");
}

TEST_F(MemberList, PagesAreLaidOutAsTheViewIsWalked) {
  AddNumbered(300);  // eleven pages, more than the document keeps
  // Attached once the members are in, so that only moves made from here on are counted.
  data::DataSource source(&Dbf1());
  int changes = 0;
  source.OnDataChange = [&](data::DataSource&, data::Field*) { ++changes; };
  auto document = Lay();
  EXPECT_EQ(document->KnownPageCount(), 0);
  const Page first = document->PageAt(0);
  EXPECT_EQ(document->KnownPageCount(), 1);
  EXPECT_FALSE(document->Complete());
  // The view stands on the last member of the page, and the grid was told once.
  EXPECT_EQ(Current(), Rows(first).back()[0] + " " + Rows(first).back()[1]);
  EXPECT_EQ(changes, 1);

  // Asking for page five also lays pages two to four on the way, but nothing after it.
  const Page fifth = document->PageAt(4);
  EXPECT_EQ(document->KnownPageCount(), 5);
  const int count = document->PageCount();
  EXPECT_TRUE(document->Complete());
  // The club's seven and the 300 added make 307. Page one takes 27 and leaves 280; adding 28
  // before dividing by 29 rounds up, so the count is 1 + 308 / 29 = 11.
  EXPECT_EQ(count, 1 + (307 - kRowsOnFirstPage + kRowsOnOtherPages - 1) / kRowsOnOtherPages);
  EXPECT_EQ(Current(), "ZMEMBRE300 Claude");

  // Pages dropped since are laid out again the same, and the view returns to the end.
  EXPECT_EQ(Describe(document->PageAt(0)), Describe(first));
  EXPECT_EQ(Describe(document->PageAt(4)), Describe(fifth));
  EXPECT_EQ(Current(), "ZMEMBRE300 Claude");
  EXPECT_THROW(document->PageAt(count), std::out_of_range);
  EXPECT_THROW(document->PageAt(-1), std::out_of_range);
}

}  // namespace
