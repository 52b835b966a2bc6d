// A small member table on disk with its dataset and data source, and a shown window to hold
// the widgets under test (the offscreen platform gives it focus).
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <memory>

#include "data/data_source.h"
#include "dbf/dataset/dbf_dataset.h"
#include "dbf/dbf_test_support.h"
#include "support/temp_dir.h"

namespace widgets_test {

inline dbf::DbfFieldDefs MemberDefs() {
  dbf::DbfFieldDefs defs;
  defs.Add("NOM", 'C', 30);
  defs.Add("PRENOM", 'C', 30);
  defs.Add("CODE", 'C', 5);
  defs.Add("TAILLE", 'N', 4);
  defs.Add("SEXE", 'C', 50);
  defs.Add("PHOTOS", 'C', 50);
  defs.Add("CATEGORIE", 'C', 245);
  defs.Add("NUMERO", 'C', 50);
  defs.Add("CONTACTS", 'M', 10);
  defs.Add("IMAGEKAR", 'B', 10);
  return defs;
}

struct WidgetFixture : testing::Test {
  WidgetFixture() {
    dbf_test::CreateTable(dir / "Tatamix.dbf", MemberDefs()).reset();
    view.SetFilePath(dir.path().string());
    view.SetTableName("Tatamix.dbf");
  }

  // Appends members (surname, first name) and opens the view on the first.
  void Open(std::initializer_list<std::pair<const char*, const char*>> members = {}) {
    view.Open();
    for (auto [nom, prenom] : members) {
      view.Append();
      view.FieldByName("NOM").SetAsString(nom);
      view.FieldByName("PRENOM").SetAsString(prenom);
      view.Post();
    }
    view.First();
  }

  // Shows the window and gives `widget` the focus.
  void Focus(QWidget* widget) {
    if (!window.isVisible()) {
      window.resize(600, 400);
      window.show();
      window.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    widget->show();
    widget->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(widget->hasFocus());
  }

  std::string Field(const char* name) { return view.FieldByName(name).AsString(); }

  testing_support::TempDir dir;
  dbf::DbfDataset view;
  data::DataSource source{&view};
  QWidget window;
};

}  // namespace widgets_test
