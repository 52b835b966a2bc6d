// The windows of the season's papers: a member's documents added with a scan through the file
// picker (or refused with the reason), deleted, the member's practice; the rules edited in
// their grid and saved, a bad cell named by its row; who lacks what, filtered, with letters,
// e-mail addresses and a double-click opening the member; the count at start-up.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>
#include <fstream>

#include "app/document_windows.h"
#include "app/main_window.h"
#include "app/page_controles.h"
#include "app/status_bar.h"
#include "club/club_fixture.h"
#include "club/document_register.h"
#include "main_window_start.h"
#include "modal.h"
#include "platform/regional.h"
#include "support/find.h"
#include "support/temp_dir.h"
#include "ui/error_handler.h"
#include "ui/scripted_dialogs.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using support::Find;

class DocumentWindows : public ::testing::Test {
 protected:
  // Ten adults of 2026 (born 1961 … 1970), every photos box ticked.
  void SetUp() override { club_test::MakeClub(folder_, 10, 2026); }
  // Writes one field straight into the member's record. The tests write UTF-8 and the table is
  // given code page 850, so without the conversion a value such as "Vétérans" would be stored with
  // the wrong bytes.
  void SetMember(int32_t recNo, const char* field, const std::string& utf8) {
    club::MemberTable table(folder_, true);
    table.Update(recNo, [&](uint8_t* record) {
      table.SetText(record, field, platform::FromUtf8(850, utf8));
      return true;
    });
  }
  // Makes a file for the picker to choose, beside the club's folder and not in it. The stream is a
  // temporary, closed at the end of its statement, so the bytes are on disk when the path is
  // returned; binary mode keeps them as given.
  fs::path File(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Gives an empty text when no box has been shown, since back() on an empty list would be
  // undefined behaviour.
  QString LastBox() const { return dialogs_.boxes().empty() ? QString() : dialogs_.boxes().back().text; }
  testing_support::TempDir dir_;
  // Initialised from dir_, so it must stay declared after it.
  fs::path folder_ = dir_ / "data";
  ui::ScriptedDialogs dialogs_;
};

TEST_F(DocumentWindows, AMembersDocumentAddedWithItsScanThenDeleted) {
  // The date given stands for today: the date field proposes it as 15/09/2026, and the season
  // shown is 2026.
  MemberDocumentsWindow window(folder_, dialogs_, 3, "20260915");
  EXPECT_EQ(Find<QLabel>(&window, "Label1")->text(), "MEMBRE0003 Élodie — SAISON 2026 - 2027");
  EXPECT_EQ(Find<QSpinBox>(&window, "EditSAISON")->value(), 2026);
  EXPECT_EQ(Find<QLineEdit>(&window, "EditDATE")->text(), "15/09/2026");

  // A file that is no scan is refused at once, with the reason.
  dialogs_.PickNext(QString::fromStdString(File("notes.pdf", "pas un PDF").string()));
  Find<QPushButton>(&window, "ButtonFICHIER")->click();
  EXPECT_EQ(LastBox(), "La pièce n'est pas enregistrée : Le fichier n'est ni un PDF ni une image (JPEG, PNG).");
  EXPECT_EQ(Find<QLabel>(&window, "LabelFICHIER")->text(), "(aucun fichier)");

  auto* kind = Find<QComboBox>(&window, "EditPIECE");
  // Chosen by the key kept with the entry, not by its label, so that rewording the label doesn't
  // break the test.
  kind->setCurrentIndex(kind->findData(QStringLiteral("certificat")));
  Find<QLineEdit>(&window, "EditNOTE")->setText("Dr Lefèvre");
  dialogs_.PickNext(QString::fromStdString(File("certificat.pdf", "%PDF-1.7 scan").string()));
  Find<QPushButton>(&window, "ButtonFICHIER")->click();
  EXPECT_EQ(Find<QLabel>(&window, "LabelFICHIER")->text(), "certificat.pdf");
  Find<QPushButton>(&window, "ButtonAjouter")->click();
  EXPECT_TRUE(window.Changed());
  auto* list = Find<QTreeWidget>(&window, "ListePieces");
  ASSERT_EQ(list->topLevelItemCount(), 1);
  EXPECT_EQ(list->topLevelItem(0)->text(1), "Certificat médical");
  EXPECT_EQ(list->topLevelItem(0)->text(2), "15/09/2026");
  // The scan is stored under a name of its own, here member 3, season 2026, the kind and the
  // number 1, with the extension kept; the name of the file picked is not used.
  EXPECT_EQ(list->topLevelItem(0)->text(3), "3-2026-certificat-1.pdf");
  EXPECT_EQ(list->topLevelItem(0)->text(4), "Dr Lefèvre");
  EXPECT_TRUE(club::MemberTable(folder_, false).ReadAll()[3].documents[1]) << "the certificate box ticked";

  // A double-click opens the scan with the desktop's program.
  list->setCurrentItem(list->topLevelItem(0));
  // The signal is sent directly, which spares the test from working out where the row is on the
  // screen.
  emit list->itemDoubleClicked(list->topLevelItem(0), 0);
  ASSERT_EQ(dialogs_.openedUrls().size(), 1u);
  // What opens is the copy in the club's Pieces folder, not the file that was picked.
  EXPECT_EQ(dialogs_.openedUrls()[0].toLocalFile().toStdString(), (folder_ / "Pieces" / "3-2026-certificat-1.pdf").string());

  // Written in the right form, but February has no 31st: the date must exist as well as look like
  // one. The list keeps its single row.
  Find<QLineEdit>(&window, "EditDATE")->setText("31/02/2026");
  Find<QPushButton>(&window, "ButtonAjouter")->click();
  EXPECT_EQ(LastBox(), "La date doit s'écrire jj/mm/aaaa.         ");
  EXPECT_EQ(list->topLevelItemCount(), 1);

  Find<QCheckBox>(&window, "CheckCOMPETITEUR")->setChecked(true);
  Find<QLineEdit>(&window, "EditDISCIPLINES")->setText("contact");
  Find<QPushButton>(&window, "ButtonPRATIQUE")->click();
  // Read back from the folder, so it shows that the practice was stored and not merely ticked in
  // the window.
  EXPECT_TRUE(club::ReadClubPapers(folder_).practice[3].front().competitor);

  dialogs_.AnswerNext(true);
  Find<QPushButton>(&window, "ButtonSupprimer")->click();
  // Shows that the deletion did ask: had no question come up, the queued yes would still be
  // waiting.
  EXPECT_TRUE(dialogs_.Exhausted());
  EXPECT_EQ(list->topLevelItemCount(), 0);
  // The scan goes with its row, so that no file is left behind without a document to belong to.
  EXPECT_EQ(club::DocumentFiles(folder_), std::vector<std::string>{});
}

TEST_F(DocumentWindows, TheRulesAreEditedInTheirGridAndABadCellIsNamed) {
  // This date is not only for display: it is written into the rules when they are saved, and is
  // checked below as 2026-10-01.
  DocumentRulesWindow window(folder_, dialogs_, "20261001");
  // The club has no rules file of its own yet, so the window falls back on those of the program
  // and says so.
  EXPECT_EQ(Find<QLabel>(&window, "Label1")->text(), "Règles livrées avec le programme, écrites le 02/01/2027.");
  auto* grid = Find<QTableWidget>(&window, "GrilleRegles");
  ASSERT_EQ(grid->rowCount(), 6);
  EXPECT_EQ(grid->item(1, 0)->text(), "certificat");
  EXPECT_EQ(grid->item(1, 4)->text(), "1 an");

  // Row 1 of the grid is the second line for the user, which is why the message names "Ligne 2".
  grid->item(1, 4)->setText("six mois");
  Find<QPushButton>(&window, "ButtonEnregistrer")->click();
  EXPECT_EQ(LastBox(), "Ligne 2 de la grille : \"six mois\" is not a validity (saison, N mois, N ans; N from 1)");
  // A refused save leaves no file at all; otherwise the next start would read half-made rules in
  // place of those of the program.
  EXPECT_FALSE(fs::exists(folder_ / club::kDocumentRulesFile));

  // The club's stricter rule: every member, six months.
  grid->item(1, 2)->setText("tous");
  // Emptying the cell lifts the limit to certain disciplines, which is checked below as an empty
  // list in the saved rule.
  grid->item(1, 3)->setText("");
  grid->item(1, 4)->setText("6 mois");
  Find<QPushButton>(&window, "ButtonEnregistrer")->click();
  EXPECT_TRUE(window.Saved());
  std::string error;
  const club::DocumentRules saved = club::LoadDocumentRules(folder_, &error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(saved.written, "2026-10-01");
  // An ASSERT, since the next two checks go through the pointer.
  ASSERT_NE(saved.Find("certificat"), nullptr);
  EXPECT_EQ(saved.Find("certificat")->months, 6);
  EXPECT_TRUE(saved.Find("certificat")->disciplines.empty());

  // A second window on the same folder finds the file just saved: its heading names the club's
  // rules and the day of the first window, not its own 20261002.
  DocumentRulesWindow again(folder_, dialogs_, "20261002");
  EXPECT_EQ(Find<QLabel>(&again, "Label1")->text(), "Règles du club (Pieces.regles), écrites le 01/10/2026.");
}

TEST_F(DocumentWindows, WhoLacksWhatWithLettersAddressesAndTheMemberBehindARow) {
  // Members 2, 4 and 5 lose their photos and the other seven stay complete. The list is read by
  // position below: row 0 is member 2, row 1 member 4 and row 2 member 5.
  SetMember(2, "PHOTOS", "Faux");
  SetMember(4, "PHOTOS", "Faux");
  SetMember(5, "PHOTOS", "Faux");
  SetMember(5, "CATEGORIE", "Vétérans");
  SetMember(2, "MAIL", "famille.two@exemple.fr");
  SetMember(4, "MAIL", " Famille.Two@exemple.fr ");  // the same family, written otherwise
  // Makes member 4 a competitor, who then lacks a certificate as well as photos. This is why that
  // row names two papers, and why the competitors' filter keeps it alone.
  club::SetPractice(folder_, 4, 2026, true, "contact");
  QPrinter printer;
  // Starts at 0, which is not the number expected, so a callback that was not called shows in the
  // last check.
  int32_t opened = 0;
  MissingDocumentsWindow window(folder_, dialogs_, "20261001", printer, [&](int32_t recNo) { opened = recNo; });
  auto* list = Find<QTreeWidget>(&window, "ListeManquants");
  ASSERT_EQ(list->topLevelItemCount(), 3);
  EXPECT_EQ(Find<QLabel>(&window, "Label1")->text(), "SAISON 2026 - 2027 : 3 dossiers incomplets");
  EXPECT_EQ(list->topLevelItem(1)->text(0), "MEMBRE0004 Jérôme");
  EXPECT_EQ(list->topLevelItem(1)->text(2),
            "Certificat médical (aucune) ; Photos d'identité (aucune pour la saison 2026 - 2027)");

  Find<QCheckBox>(&window, "FiltreCompetiteurs")->setChecked(true);
  EXPECT_EQ(list->topLevelItemCount(), 1);
  // Taken off before the next filter is tried, so that what remains in the list is the work of one
  // filter.
  Find<QCheckBox>(&window, "FiltreCompetiteurs")->setChecked(false);
  auto* category = Find<QComboBox>(&window, "FiltreCategorie");
  category->setCurrentIndex(category->findText("Vétérans"));
  ASSERT_EQ(list->topLevelItemCount(), 1);
  EXPECT_EQ(list->topLevelItem(0)->text(0), "MEMBRE0005 Élodie");
  category->setCurrentIndex(0);
  Find<QCheckBox>(&window, "FiltreMineurs")->setChecked(true);
  EXPECT_EQ(list->topLevelItemCount(), 0) << "every member is an adult";
  Find<QPushButton>(&window, "ButtonLettres")->click();
  EXPECT_EQ(LastBox(), "Aucun dossier incomplet : il n'y a pas de lettre de rappel à imprimer.         ");
  EXPECT_TRUE(dialogs_.previews().empty()) << "no blank page";
  Find<QCheckBox>(&window, "FiltreMineurs")->setChecked(false);

  // No selection: every member listed. One address once, none for those without.
  Find<QPushButton>(&window, "ButtonCopier")->click();
  // Three members give one address: 2 and 4 have the same once spaces and capitals are set aside,
  // and 5 has none.
  EXPECT_EQ(QApplication::clipboard()->text(), "famille.two@exemple.fr");
  EXPECT_EQ(LastBox(), "1 adresse copiée.         ");
  Find<QPushButton>(&window, "ButtonMessage")->click();
  ASSERT_EQ(dialogs_.openedUrls().size(), 1u);
  EXPECT_EQ(dialogs_.openedUrls()[0].toString(), "mailto:?bcc=famille.two@exemple.fr");
  // Once a row is selected, the button works on the selection and no longer on the whole list, so
  // member 5 alone leaves nothing to copy.
  list->topLevelItem(2)->setSelected(true);  // member 5: no address
  Find<QPushButton>(&window, "ButtonCopier")->click();
  EXPECT_EQ(LastBox(), "Aucune adresse électronique parmi ces membres.         ");

  // Cleared first, because setSelected may add to a selection, and the letters are wanted for
  // member 4 alone.
  list->clearSelection();
  list->topLevelItem(1)->setSelected(true);
  Find<QPushButton>(&window, "ButtonLettres")->click();
  ASSERT_EQ(dialogs_.previews().size(), 1u);
  const std::vector<std::string> texts = dialogs_.previews()[0].Texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Jérôme MEMBRE0004"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Certificat médical : aucune"), texts.end());
  EXPECT_EQ(dialogs_.previews()[0].printer, &printer);

  emit list->itemDoubleClicked(list->topLevelItem(1), 0);
  EXPECT_EQ(opened, 4);
}

TEST_F(DocumentWindows, TheMainWindowCountsIncompleteFilesAndOpensTheMemberOnItsPage) {
  // The papers are changed before the main window starts, because the count is made at start-up.
  // Member 7 is left as the one incomplete file.
  SetMember(7, "PHOTOS", "Faux");
  club::DocumentRow row;
  row.member = 1;
  row.kind = "photos";
  row.season = 2026;
  row.date = "20260910";
  club::RecordDocument(folder_, row, club::DefaultDocumentRules());
  ui::ErrorHandler errors{dialogs_};
  std::unique_ptr<Windows> windows;
  MainWindow* form = nullptr;
  // The day is fixed in October 2026, so that the season being counted doesn't change with the
  // date of the run.
  StartMainWindow(dialogs_, errors, folder_, windows, form, [] { return platform::EncodeDate(2026, 10, 1); });
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(Find<StatusBar>(form, "StatusBar1")->text(), "1 dossier incomplet");
  ASSERT_NE(Find<QAction>(form, "Piecesmanquantes1"), nullptr);
  ASSERT_NE(Find<QAction>(form, "Piecesdumembre1"), nullptr);
  ASSERT_NE(Find<QAction>(form, "Reglesdesdocuments1"), nullptr);

  // Set up before the menu entry is triggered, to act on the window when it opens. The
  // double-click inside must both show the page of the member and move the table to record 7,
  // which the last two lines check.
  app_testing::WhenModal([](QWidget* modal) {
    ASSERT_NE(modal, nullptr);
    EXPECT_EQ(modal->objectName(), "PiecesManquantesForm");
    auto* list = Find<QTreeWidget>(modal, "ListeManquants");
    ASSERT_EQ(list->topLevelItemCount(), 1);
    emit list->itemDoubleClicked(list->topLevelItem(0), 0);
  });
  Find<QAction>(form, "Piecesmanquantes1")->trigger();
  SettleEvents();
  EXPECT_EQ(Find<PageControles>(form, "PageControl1")->currentWidget(), Find<QWidget>(form, "TabSheet2"));
  EXPECT_EQ(form->Dbf1().PhysicalRecNo(), 7);
}

}  // namespace
}  // namespace app
