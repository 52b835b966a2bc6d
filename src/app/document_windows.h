// The windows of the season's papers: " Pièces du membre" (the member's documents, one added
// with its scan through the file picker, one deleted, whether the member competes),
// " Règles des documents" (the rules in a grid, saved as the club's), and " Pièces manquantes"
// (who lacks what, filtered, a double-click opening the member, the reminder letters and the
// e-mail addresses of the selection). The rules are the club layer's; these only place boxes.
#pragma once

#include <QDialog>
#include <QString>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "club/document_register.h"
#include "club/document_rules.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTreeWidget;

namespace ui {
class Dialogs;
}

namespace app {

class MemberDocumentsWindow : public QDialog {
 public:
  // Member record `recNo` of `folder`; `today` "yyyymmdd" proposes the date.
  MemberDocumentsWindow(std::filesystem::path folder, ui::Dialogs& dialogs, int32_t recNo, std::string today,
                        QWidget* parent = nullptr);
  // True once a document was recorded or deleted (the caller shows the member record again).
  bool Changed() const { return changed_; }

 private:
  void Fill();
  void PickScan();
  void Add();
  void Delete();
  void SavePractice();
  void OpenScan();

  std::filesystem::path folder_;
  ui::Dialogs& dialogs_;
  int32_t recNo_;
  std::string today_;
  club::DocumentRules rules_;
  QString scan_;
  bool changed_ = false;
  QLabel* Label1;
  QTreeWidget* ListePieces;
  QComboBox* EditPIECE;
  QLineEdit* EditDATE;
  QSpinBox* EditSAISON;
  QLineEdit* EditNOTE;
  QLabel* LabelFICHIER;
  QPushButton* ButtonFICHIER;
  QPushButton* ButtonAjouter;
  QPushButton* ButtonSupprimer;
  QCheckBox* CheckCOMPETITEUR;
  QLineEdit* EditDISCIPLINES;
  QPushButton* ButtonPRATIQUE;
};

class DocumentRulesWindow : public QDialog {
 public:
  DocumentRulesWindow(std::filesystem::path folder, ui::Dialogs& dialogs, std::string today, QWidget* parent = nullptr);
  bool Saved() const { return saved_; }

 private:
  void Show(const club::DocumentRules& rules);
  void Save();

  std::filesystem::path folder_;
  ui::Dialogs& dialogs_;
  std::string today_;
  bool saved_ = false;
  QLabel* Label1;
  QTableWidget* GrilleRegles;
};

class MissingDocumentsWindow : public QDialog {
 public:
  // The members of the season `today` ("yyyymmdd") falls in. `openMember` shows member record
  // RECNO on the " Dossiers" page; the letters are previewed on `printer`.
  MissingDocumentsWindow(const std::filesystem::path& folder, ui::Dialogs& dialogs, std::string today,
                         QPrinter& printer, std::function<void(int32_t)> openMember, QWidget* parent = nullptr);

  // The members the list shows, or those selected in it when any are.
  std::vector<int32_t> Chosen() const;

 private:
  void Evaluate();
  void Fill();
  void PrintLetters();
  void CopyEmails();
  void MailEmails();

  std::filesystem::path folder_;
  ui::Dialogs& dialogs_;
  std::string today_;
  int season_ = 0;
  QPrinter& printer_;
  std::function<void(int32_t)> openMember_;
  club::DocumentRules rules_;
  club::ClubPapers papers_;
  std::vector<club::MemberPapers> missing_;
  QLabel* Label1;
  QSpinBox* EditJOURS;
  QCheckBox* FiltreMineurs;
  QCheckBox* FiltreCompetiteurs;
  QComboBox* FiltreCategorie;
  QTreeWidget* ListeManquants;
  QPushButton* ButtonLettres;
  QPushButton* ButtonCopier;
  QPushButton* ButtonMessage;
};

// "12 dossiers incomplets" for the season of `today` in `folder`, or "" when none is or the
// club keeps no documents register.
QString IncompleteFilesText(const std::filesystem::path& folder, const std::string& today);

}  // namespace app
