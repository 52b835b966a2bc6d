// The Club menu's member import and export of chosen columns, and the postal code help of the
// member page, driven as a user drives them.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <fstream>

#include "app/member_exchange_windows.h"
#include "app/status_bar.h"
#include "app/user_settings.h"
#include "club/club_fixture.h"
#include "club/member_link.h"
#include "main_window_start.h"
#include "support/find.h"
#include "support/temp_dir.h"
#include "ui/db_combo_box.h"
#include "ui/db_edit.h"
#include "ui/error_handler.h"
#include "ui/scripted_dialogs.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using support::Find;

// Reads in binary mode so that the byte order mark and each \r\n reach the comparison exactly as
// written; text mode may translate line ends on some platforms.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The declaration order matters: folder_ is built from dir_, so dir_ has to come first, and it is
// also destroyed after everything declared below it.
class MemberExchange : public ::testing::Test {
 protected:
  // Three members in season 2026, which is where MEMBRE0001 to MEMBRE0003 and the 2026 values in
  // the expected results come from.
  void SetUp() override { club_test::MakeClub(folder_, 3, 2026); }
  // Opens the member table afresh on each call, so it reports what was written to the folder and
  // not what a window holds. Records that are not live are skipped, and surnames are converted
  // from the table's code page to UTF-8 to compare with plain literals.
  std::vector<std::string> Surnames() {
    club::MemberTable table(folder_, false);
    std::vector<std::string> names;
    for (const club::MemberFacts& m : table.ReadAll())
      if (m.live) names.push_back(platform::ToUtf8(table.CodePage(), m.fingerprint.surname));
    return names;
  }
  testing_support::TempDir dir_;
  fs::path folder_ = dir_ / "data";
  ui::ScriptedDialogs dialogs_;
};

// One line for each outcome: DUPONT is new, MEMBRE0001 repeats the name and birth date of record
// 1, and DURAND has an impossible date, 31 February. Only the first may reach the table.
TEST_F(MemberExchange, TheImportWindowShowsEachRowsOutcomeThenImportsThem) {
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before the window opens it.
  std::ofstream(dir_ / "inscrits.csv") << "Nom;Prénom;Né le;Portable;Remarque\n"
                                          "DUPONT;Élodie;14/03/2012;0612345678;x\n"
                                          "MEMBRE0001;Élodie;15/03/1961;;\n"
                                          "DURAND;Zoé;31/02/2010;;\n";
  ImportWindow window(folder_, dialogs_);
  // Answers are queued before the click that needs them, because click() runs the handler at once
  // and the file is asked for inside it.
  dialogs_.PickNext(QString::fromStdString((dir_ / "inscrits.csv").string()));
  Find<QPushButton>(&window, "ButtonFichier")->click();
  // The count leaves out the header: four lines in the file, three of data.
  EXPECT_EQ(Find<QLabel>(&window, "LabelFichier")->text(), "inscrits.csv : 3 lignes, CSV en UTF-8, séparateur « ; »");
  EXPECT_EQ(Find<QComboBox>(&window, "ChampColonne1")->currentText(), "NOM");
  EXPECT_EQ(Find<QComboBox>(&window, "ChampColonne3")->currentText(), "NAISSANCE");
  EXPECT_EQ(Find<QComboBox>(&window, "ChampColonne4")->currentText(), "PHONE");
  EXPECT_EQ(Find<QComboBox>(&window, "ChampColonne5")->currentIndex(), 0) << "an unknown header goes nowhere";
  // Row 1 of the table holds the first data line, not the header.
  EXPECT_EQ(Find<QTableWidget>(&window, "TableColonnes")->item(1, 0)->text(), "DUPONT");

  Find<QPushButton>(&window, "ButtonVerifier")->click();
  auto* results = Find<QTreeWidget>(&window, "ListeResultats");
  // An ASSERT, since topLevelItem gives null for a missing row and the next lines dereference it.
  // Results stand in file order, which is why rows 0 to 2 can be checked by position.
  ASSERT_EQ(results->topLevelItemCount(), 3);
  EXPECT_EQ(results->topLevelItem(0)->text(1), "à créer");
  EXPECT_EQ(results->topLevelItem(1)->text(1), "doublon laissé");
  EXPECT_EQ(results->topLevelItem(1)->text(2), "même nom, prénom et date de naissance que la fiche 1");
  EXPECT_EQ(results->topLevelItem(2)->text(1), "refusée");
  EXPECT_EQ(Find<QLabel>(&window, "LabelResume")->text(), "1 à créer, 0 à mettre à jour, 1 doublons laissés, 1 refusées");

  // Duplicates added instead: the plan follows the choice.
  Find<QComboBox>(&window, "ComboDoublons")->setCurrentIndex(2);
  // The outcome changes with the combo alone; ButtonVerifier is not clicked again.
  EXPECT_EQ(results->topLevelItem(1)->text(1), "doublon ajouté");
  // Back to leaving duplicates out before importing. With choice 2 still set, a second MEMBRE0001
  // would be planned and the surname list below would not match.
  Find<QComboBox>(&window, "ComboDoublons")->setCurrentIndex(0);

  // One yes for the question asked on import. Exhausted() then proves that both this answer and
  // the file picked earlier were really asked for.
  dialogs_.AnswerNext(true);
  Find<QPushButton>(&window, "ButtonImporter")->click();
  EXPECT_TRUE(dialogs_.Exhausted());
  EXPECT_TRUE(window.Written());
  EXPECT_EQ(Surnames(), (std::vector<std::string>{"MEMBRE0001", "MEMBRE0002", "MEMBRE0003", "DUPONT"}));
  ASSERT_FALSE(dialogs_.boxes().empty());
  EXPECT_EQ(dialogs_.boxes().back().text.trimmed(), "1 adhérents créés, 0 mis à jour.");
}

// Covers the path from picked fields to ordered columns, saved set and written file, then opens a
// second window that shares only the settings object with the first.
TEST_F(MemberExchange, TheExportWindowWritesThePickedColumnsInTheirOrderAndKeepsTheSet) {
  UserSettings settings(dir_ / "Tatamix.conf");
  const fs::path out = dir_ / "sms.csv";
  {
    // The members are given as 3 then 1, and the file must keep that order rather than sort by
    // record number.
    ColumnExportWindow window(folder_, {3, 1}, dialogs_, &settings);
    EXPECT_EQ(Find<QLabel>(&window, "LabelLignes")->text(), "2 adhérents de la sélection");
    auto* fields = Find<QListWidget>(&window, "ListeChamps");
    for (const char* name : {"NOM", "CODE", "SAISON"}) {
      // front() needs a match, so each name must still be in the field list when its turn comes;
      // adding a column takes its field out of that list.
      fields->setCurrentItem(fields->findItems(name, Qt::MatchExactly).front());
      Find<QPushButton>(&window, "ButtonAjouter")->click();
    }
    auto* columns = Find<QListWidget>(&window, "ListeColonnes");
    // Row 2 is SAISON, the last added; moving it up swaps it with CODE.
    columns->setCurrentRow(2);
    Find<QPushButton>(&window, "ButtonMonter")->click();  // NOM, SAISON, CODE
    // Selected again explicitly, so the removal hits CODE wherever the move left the current row.
    columns->setCurrentRow(2);
    Find<QPushButton>(&window, "ButtonRetirer")->click();  // NOM, SAISON
    EXPECT_FALSE(fields->findItems("CODE", Qt::MatchExactly).isEmpty()) << "a column taken away is a field again";
    Find<QLineEdit>(&window, "EditNomJeu")->setText("Relance");
    // Saved only after the reordering and removal, so the set holds NOM, SAISON.
    Find<QPushButton>(&window, "ButtonEnregistrerJeu")->click();
    Find<QComboBox>(&window, "ComboFormat")->setCurrentIndex(2);
    dialogs_.PickNext(QString::fromStdString(out.string()));
    Find<QPushButton>(&window, "ButtonExporter")->click();
    EXPECT_TRUE(dialogs_.Exhausted());
  }
  // This format gives a UTF-8 byte order mark, commas and \r\n line ends, with member 3 ahead of
  // member 1.
  EXPECT_EQ(ReadAll(out), "\xEF\xBB\xBFNOM,SAISON\r\nMEMBRE0003,2026\r\nMEMBRE0001,2026\r\n");

  // Another time: the set is offered by name and gives its columns back.
  ColumnExportWindow again(folder_, {1}, dialogs_, &settings);
  auto* sets = Find<QComboBox>(&again, "ComboJeux");
  ASSERT_EQ(sets->count(), 2);
  EXPECT_EQ(sets->itemText(1), "Relance");
  sets->setCurrentIndex(1);
  // Qt emits activated only for a user's choice, not for setCurrentIndex, so the signal is raised
  // by hand to have the set applied.
  emit sets->activated(1);
  auto* columns = Find<QListWidget>(&again, "ListeColonnes");
  ASSERT_EQ(columns->count(), 2);
  EXPECT_EQ(columns->item(0)->text(), "NOM");
  EXPECT_EQ(columns->item(1)->text(), "SAISON");
}

TEST_F(MemberExchange, APostalCodeOffersItsCommunesAndADisagreementIsShown) {
  association::CreateAssociationFile(folder_ / association::kAssociationTableFile);
  // Declared before windows, so the error handler is destroyed after the windows that were started
  // with it.
  ui::ErrorHandler errors{dialogs_};
  std::unique_ptr<Windows> windows;
  MainWindow* form = nullptr;
  StartMainWindow(dialogs_, errors, folder_, windows, form);
  ASSERT_NE(form, nullptr);
  auto* code = Find<ui::DbEdit>(form, "EditCODE");
  auto* town = Find<ui::DbComboBox>(form, "EditVILLE");

  // One commune: typed into the town box.
  code->setFocus();
  // Selecting everything makes the typed digits replace the old code instead of being added to it.
  code->selectAll();
  QTest::keyClicks(code, "97400");
  SettleEvents();
  EXPECT_EQ(town->currentText(), "SAINT-DENIS");

  // Several: a menu under the town box once the user comes to it, the one chosen typed in.
  code->selectAll();
  QTest::keyClicks(code, "45200");
  SettleEvents();
  // The focus is still in the code box here. findChild is used because it returns null for an
  // absent menu, which is the expected result.
  EXPECT_EQ(form->findChild<QMenu*>("PostalCodeTowns"), nullptr) << "no menu while the code is typed";
  town->setFocus();
  SettleEvents();
  auto* menu = form->findChild<QMenu*>("PostalCodeTowns");
  ASSERT_NE(menu, nullptr);
  QStringList offered;
  for (QAction* a : menu->actions()) offered << a->text();
  EXPECT_EQ(offered, (QStringList{"AMILLY", "MONTARGIS", "PAUCOURT"}));
  // Action 1 is MONTARGIS. A choice other than the first shows that the chosen entry is typed in,
  // not simply the top one.
  menu->actions()[1]->trigger();
  SettleEvents();
  EXPECT_EQ(town->currentText(), "MONTARGIS");

  // A code the town does not have: said in the status bar, kept as typed.
  town->TypeText("CHARTRES");
  // The same code as before, but now the town box holds CHARTRES, which is not among the three
  // communes of 45200, so a message is due and neither box may be changed.
  code->selectAll();
  QTest::keyClicks(code, "45200");
  SettleEvents();
  // Closes the menu if one was opened, so that no popup is left over the form.
  if (auto* again = form->findChild<QMenu*>("PostalCodeTowns")) again->close();
  EXPECT_EQ(Find<StatusBar>(form, "StatusBar1")->text(),
            " Le code postal 45200 n'est pas celui de CHARTRES (AMILLY, MONTARGIS, PAUCOURT)");
  EXPECT_EQ(code->text(), "45200");
  EXPECT_EQ(town->currentText(), "CHARTRES");
}

}  // namespace
}  // namespace app
