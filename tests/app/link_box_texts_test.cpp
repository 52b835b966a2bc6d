// The member modules' calculations and sheet over real boxes bound to a member table.
#include <gtest/gtest.h>

#include "app/link_box_texts.h"
#include "members/calculations.h"
#include "members/member_sheet.h"
#include "ui/db_edit.h"
#include "ui/db_memo.h"
#include "ui/widgets_fixture.h"

namespace app {
namespace {

struct LinkBoxTextsTest : widgets_test::WidgetFixture {
  ui::DbEdit* Edit(const char* field) {
    auto* box = new ui::DbEdit(&window);
    box->SetDataSource(&source);
    box->SetDataField(field);
    return box;
  }
};

TEST_F(LinkBoxTextsTest, CalculationsAndSheetWorkOnTheBoxes) {
  Open({{"DUPONT", "Jean"}});
  ui::DbEdit* taille = Edit("TAILLE");
  ui::DbEdit* code = Edit("CODE");  // stands in for the ideal weight box
  ui::DbMemo contacts(&window);
  contacts.SetDataSource(&source);
  contacts.SetDataField("CONTACTS");
  LinkBoxTexts boxes;
  boxes.Add("NOM", Edit("NOM")->Link());
  boxes.Add("TAILLE", taille->Link());
  boxes.Add("POIDS", code->Link());
  boxes.Add("CONTACTS", contacts.Link());
  view.Edit();
  members::ComputeIdealWeight(boxes);
  EXPECT_EQ(taille->text(), "000");
  EXPECT_EQ(code->text(), "0");
  boxes.SetText("TAILLE", "170");
  members::ComputeIdealWeight(boxes);
  EXPECT_EQ(code->text(), "62,85");  // cut to the five characters of the stand-in field
  boxes.SetText("CONTACTS", "un\r\ndeux");
  EXPECT_EQ(contacts.toPlainText(), "un\ndeux");
  std::string sheet = members::BuildMemberSheet(boxes);
  EXPECT_EQ(sheet.substr(0, 14), "Nom : DUPONT\r\n");
  EXPECT_NE(sheet.find("Contacts : un\r\ndeux\r\n\r\n"), std::string::npos);
  EXPECT_NE(sheet.find("Taille : 170 cm"), std::string::npos);
  view.Post();
  EXPECT_EQ(view.FieldByName("TAILLE").AsInteger(), 170);
  EXPECT_EQ(Field("CONTACTS"), "un\r\ndeux");
}

}  // namespace
}  // namespace app
