// The club register's windows: " Nouvelle saison" (last season's members ticked, the preview
// of the new season, Valider writing it in one go), " Saisons du club" (per-season counts and
// the members behind each, a double-click opening the member), and the " Saisons" page of the
// main window (the current member's history). The rules are club's; these only place boxes.
#pragma once

#include <QDialog>
#include <filesystem>
#include <functional>
#include <optional>

#include "club/rollover.h"
#include "club/season_register.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace ui {
class Dialogs;
}

namespace app {

class NewSeasonWindow : public QDialog {
 public:
  // `defaultYear`: the new season's first year proposed (an interrupted one's wins).
  NewSeasonWindow(std::filesystem::path folder, ui::Dialogs& dialogs, int defaultYear, QWidget* parent = nullptr);
  // True once a season was written (the caller refreshes its views).
  bool Written() const { return written_; }

 private:
  void Preview();
  void CountTicks();
  void Validate();

  std::filesystem::path folder_;
  ui::Dialogs& dialogs_;
  std::optional<club::RolloverPlan> plan_;
  bool written_ = false;
  bool filling_ = false;
  QSpinBox* EditANNEE;
  QTreeWidget* ListeMembres;
  QRadioButton* GarderCotisations;
  QRadioButton* RemettreCotisations;
  QLabel* Apercu;
  QProgressBar* Progression;
  QPushButton* ButtonValider;
  QPushButton* ButtonAnnuler;
};

class ClubSeasonsWindow : public QDialog {
 public:
  // `openMember` shows member record RECNO in the main window.
  ClubSeasonsWindow(const std::filesystem::path& folder, std::function<void(int32_t)> openMember,
                    QWidget* parent = nullptr);

 private:
  void FillGroup(QTreeWidgetItem* group);

  std::vector<club::SeasonRow> rows_;
  std::vector<std::vector<size_t>> groups_;  // the rows behind each group item, by its index
  int codePage_ = 0;
  std::function<void(int32_t)> openMember_;
  QLabel* Label1;
  QTreeWidget* ListeSaisons;
};

// The " Saisons" page's list: the history of member `recNo` of `folder` (cleared for 0);
// rows that are another member's are left out and named in the list's last line.
void ShowSeasonHistory(QTreeWidget& list, const std::filesystem::path& folder, int32_t recNo);
// The list the page holds, with its columns.
QTreeWidget* NewSeasonHistoryList(QWidget* page);

}  // namespace app
