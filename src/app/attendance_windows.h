// The windows of cards, labels, the photo board and attendance: the print choices of the
// club's papers (" Cartes de membre", " Étiquettes d'adresses", " Trombinoscope",
// " Feuille de présence"), the classes (" Cours"), and the check-in window where a scanner
// types a card's code and Enter (" Pointage des présences"). The rules are club's and
// club_reports'; these only place boxes.
#pragma once

#include <QDialog>
#include <filesystem>
#include <functional>
#include <memory>

#include "club/check_in.h"
#include "club/class_register.h"
#include "club_reports/club_papers_print.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimeEdit;
class QTreeWidget;

namespace ui {
class Dialogs;
}

namespace app {

// What to print and how: the selection or the member shown, and the paper's options.
class PaperChoicesWindow : public QDialog {
 public:
  // `paper` decides which options show; `folder` gives the classes of the attendance sheet.
  PaperChoicesWindow(club_reports::ClubPaper paper, const std::filesystem::path& folder, QWidget* parent = nullptr);
  club_reports::PaperOptions Options() const;
  bool CurrentOnly() const;

 private:
  club_reports::ClubPaper paper_;
  QRadioButton* RadioMembre = nullptr;
  QRadioButton* RadioSelection = nullptr;
  QRadioButton* RadioDix = nullptr;
  QRadioButton* RadioUne = nullptr;
  QRadioButton* Radio3x7 = nullptr;
  QRadioButton* Radio2x7 = nullptr;
  QSpinBox* EditDEBUT = nullptr;
  QSpinBox* EditCOLONNES = nullptr;
  QSpinBox* EditLIGNES = nullptr;
  QComboBox* ComboCOURS = nullptr;
  QSpinBox* EditANNEE = nullptr;
  QSpinBox* EditMOIS = nullptr;
  QPushButton* ButtonApercu = nullptr;
  QPushButton* ButtonFermer = nullptr;
};

// The classes: the list, and the boxes of the one selected; Ajouter makes a class of the
// boxes, Enregistrer rewrites the selected one, Supprimer removes it. Errors go to `dialogs`.
class ClassesWindow : public QDialog {
 public:
  // `currentMember` gives the record number of the member the main window shows (0: none),
  // whom Inscrire enrols in the selected class.
  ClassesWindow(std::filesystem::path folder, ui::Dialogs& dialogs, std::function<int32_t()> currentMember,
                QWidget* parent = nullptr);

 private:
  void Reload(int32_t select);
  void ShowSelected();
  void ShowEnrolled();
  void EnrolCurrent();
  void DropSelected();
  club::ClassRow FromBoxes() const;
  void AddClass();
  void SaveClass();
  void RemoveClass();

  std::filesystem::path folder_;
  ui::Dialogs& dialogs_;
  std::vector<club::ClassRow> rows_;
  QTreeWidget* ListeCours;
  QLineEdit* EditNOM;
  QComboBox* ComboJOUR;
  QLineEdit* EditHEURE;
  QSpinBox* EditDUREE;
  QLineEdit* EditCATEGORIES;
  QPushButton* ButtonAjouter;
  QPushButton* ButtonEnregistrer;
  QPushButton* ButtonSupprimer;
  QTreeWidget* ListeInscrits;
  QPushButton* ButtonInscrire;
  QPushButton* ButtonDesinscrire;
  QPushButton* ButtonFermer;
  std::function<int32_t()> currentMember_;
};

// Check-in at the door: the class (today's first), a box taking what the scanner types, the
// answer to the last input in large type (green: present; orange: present with a warning;
// red: refused), and today's presences of the class.
class CheckInWindow : public QDialog {
 public:
  // `today` "yyyymmdd" and `now` "HH:MM" give the day and time ticked; tests fix them.
  CheckInWindow(std::filesystem::path folder, ui::Dialogs& dialogs, std::function<std::string()> today,
                std::function<std::string()> now, QWidget* parent = nullptr);
  ~CheckInWindow() override;

 private:
  void CheckIn();
  void ShowToday();

  std::filesystem::path folder_;
  ui::Dialogs& dialogs_;
  std::function<std::string()> today_, now_;
  std::unique_ptr<club::CheckInDesk> desk_;
  QComboBox* ComboCOURS;
  QLineEdit* EditCODE;
  QLabel* LabelREPONSE;
  QLabel* LabelALERTES;
  QTreeWidget* ListePresents;
  QPushButton* ButtonFermer;
};

}  // namespace app
