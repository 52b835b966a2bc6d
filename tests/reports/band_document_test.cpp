// The band walk on its own: rows that fill a page exactly stay on it, and a page whose layout
// fails halfway is laid out whole when asked again.
#include "pages/band_document.h"

#include <gtest/gtest.h>

#include "reports/member_list_fixture.h"

namespace {

using namespace member_list;
using pages::Band;
using pages::BandDocument;
using pages::BandLayout;

// Rows of `rowMm` showing the surname, and nothing else on the page.
BandLayout SurnameRows(double rowMm, std::function<void()> beforeEachRow = {}) {
  BandLayout layout;
  layout.detail = [=](data::DataSet* record) {
    if (beforeEachRow) beforeEachRow();
    Band row{rowMm, {}};
    if (record) {
      pages::TextItem surname;
      surname.box = {0, 0, 50, rowMm};
      surname.text = record->FieldByName("NOM").AsString();
      row.items.push_back(surname);
    }
    return row;
  };
  return layout;
}

std::vector<std::string> Surnames(const Page& page) {
  std::vector<std::string> names;
  for (const TextItem* text : Texts(page)) names.push_back(text->text);
  return names;
}

TEST_F(MemberList, RowsThatFillThePageExactlyStayOnIt) {
  AddNumbered(9);  // sixteen members
  // Under a 36.8 mm header and a 12.7 mm title and above a 26.5 mm footer, fifteen rows of
  // 13.4 mm fill the page to the hundredth; added up in binary they overshoot it by 6e-14 mm.
  BandLayout layout = SurnameRows(13.4);
  layout.pageHeader.heightMm = 36.8;
  layout.title.heightMm = 12.7;
  layout.pageFooter.heightMm = 26.5;
  BandDocument document(std::move(layout), Dbf1(), "t");
  EXPECT_EQ(Surnames(document.PageAt(0)).size(), 15u);
  EXPECT_EQ(document.PageCount(), 2);
}

TEST_F(MemberList, APageThatFailsHalfwayIsLaidOutWholeWhenAskedAgain) {
  int rows = 0;
  int failAt = 0;  // the row that fails, once
  BandDocument document(SurnameRows(100, [&] {
                          if (++rows == failAt) throw std::runtime_error("lecture impossible");
                        }),
                        Dbf1(), "t");  // two rows a page
  const std::vector<std::string> pages[] = {{"DUPONT", "DUPONT"}, {"DUPONT", "DURAND"}};
  for (int page : {0, 1}) {
    SCOPED_TRACE(page);
    failAt = rows + 2;
    EXPECT_THROW(document.PageAt(page), std::runtime_error);
    EXPECT_EQ(document.KnownPageCount(), page);
    EXPECT_EQ(Surnames(document.PageAt(page)), pages[page]);
  }
  EXPECT_EQ(document.PageCount(), 4);
  EXPECT_EQ(Surnames(document.PageAt(3)), (std::vector<std::string>{"PETIT"}));
}

}  // namespace
