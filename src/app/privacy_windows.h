// The personal-data windows: " Anciens adhérents" (the former members past the club's keeping
// time, N seasons kept in the data folder's Conservation.txt, the ticked ones erased after one
// question). The rules are club's (retention.h, erasure.h); the window only places boxes.
#pragma once

#include <QDialog>
#include <filesystem>
#include <vector>

#include "club/retention.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace ui {
class Dialogs;
}

namespace app {

class FormerMembersWindow : public QDialog {
 public:
  // `currentSeason`: the season under way (from the program's clock).
  FormerMembersWindow(std::filesystem::path folder, ui::Dialogs& dialogs, int currentSeason, QWidget* parent = nullptr);
  // True once a member was erased (the caller refreshes its views).
  bool Erased() const { return erased_; }

 private:
  void Fill();
  void KeepSeasons(int seasons);
  void EraseTicked();

  std::filesystem::path folder_;
  ui::Dialogs& dialogs_;
  int currentSeason_;
  int codePage_ = 0;
  std::vector<club::FormerMember> former_;
  bool erased_ = false;
  QLabel* Label1;
  QSpinBox* EditSAISONS;
  QTreeWidget* ListeAnciens;
  QProgressBar* Progression;
  QPushButton* ButtonEffacer;
  QPushButton* ButtonFermer;
};

}  // namespace app
