// The grade windows: " Grades de l'adhérent" (the current member's grade rows: add, change,
// delete, the belt of the record following; the certificate and the Livret de grades),
// " Règles des grades" (the club's rules per grade, saved as Grades.regles) and
// " Passages de grade" (every member's next grade on an exam date and why not, filters, ticks,
// the candidate list, the results recorded for the ticked ones in one go). The rules and the
// writes are the club layer's; these place boxes and ask.
#pragma once

#include <QDialog>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "club/grade_eligibility.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace ui {
class Dialogs;
}

namespace app {

// What the grade windows share: the data folder, the boxes, the printer and today.
struct GradeWindowContext {
  std::filesystem::path folder;
  ui::Dialogs& dialogs;
  QPrinter& printer;
  std::string today;  // "yyyymmdd"
};

class MemberGradesWindow : public QDialog {
 public:
  MemberGradesWindow(GradeWindowContext context, int32_t recNo, QWidget* parent = nullptr);
  // True once a row was written (the caller refreshes the member record's boxes).
  bool Changed() const { return changed_; }

 private:
  void Reload();
  void ShowSelected();
  // The row the boxes describe; nullopt (after saying why) when the date is not one.
  std::optional<club::GradeRow> FromBoxes();
  // Asks when the rules of `row`'s grade are unmet on its date; notes them in the row.
  bool AcceptRules(club::GradeRow& row);
  void Add();
  void Change();
  void Delete();
  void PrintBook();
  void PrintCertificate();
  const club::GradeRow* Selected() const;

  GradeWindowContext context_;
  int32_t recNo_;
  int codePage_ = 0;
  std::vector<club::GradeRow> rows_;
  bool changed_ = false;
  QLabel* LabelNom;
  QLabel* LabelCeinture;
  QTreeWidget* ListeGrades;
  QComboBox* EditGRADE;
  QLineEdit* EditOBTENU;
  QLineEdit* EditEXAMEN;
  QLineEdit* EditEXAMINATEU;
  QSpinBox* EditUNITES;
  QLineEdit* EditNOTE;
  QPushButton* ButtonAjouter;
  QPushButton* ButtonModifier;
  QPushButton* ButtonSupprimer;
  QPushButton* ButtonDiplome;
  QPushButton* ButtonLivret;
  QPushButton* ButtonFermer;
};

class GradeRulesWindow : public QDialog {
 public:
  GradeRulesWindow(GradeWindowContext context, QWidget* parent = nullptr);

 private:
  void Show(const club::GradeRules& rules);
  void Save();
  void Restore();

  GradeWindowContext context_;
  QLabel* LabelPratique;
  QLabel* LabelErreur;
  QTableWidget* GrilleRegles;
  QPushButton* ButtonEnregistrer;
  QPushButton* ButtonRetablir;
  QPushButton* ButtonFermer;
};

class GradeExamWindow : public QDialog {
 public:
  // `openMember` shows member record RECNO in the main window.
  GradeExamWindow(GradeWindowContext context, std::function<void(int32_t)> openMember, QWidget* parent = nullptr);
  // True once results were recorded (the caller refreshes its views).
  bool Recorded() const { return recorded_; }

 private:
  // Reads the club once and lists every member for the date in the box.
  void Evaluate();
  void ApplyFilters();
  void CountTicks();
  std::vector<int32_t> Ticked() const;
  void PrintCandidates();
  void RecordResults();

  GradeWindowContext context_;
  std::function<void(int32_t)> openMember_;
  std::string examDate_;  // "yyyymmdd" of the list shown
  club::ClubFacts facts_;
  std::vector<club::MemberEligibility> evaluated_;
  bool recorded_ = false;
  QLineEdit* EditDATE;
  QComboBox* FiltreGrade;
  QComboBox* FiltreCategorie;
  QCheckBox* SeulementAdmissibles;
  QLineEdit* EditEXAMEN;
  QLineEdit* EditEXAMINATEU;
  QLabel* LabelErreur;  // a club rules file that does not read
  QTreeWidget* ListeCandidats;
  QLabel* LabelCompte;
  QProgressBar* Progression;
  QPushButton* ButtonImprimer;
  QPushButton* ButtonEnregistrer;
  QPushButton* ButtonFermer;
};

}  // namespace app
