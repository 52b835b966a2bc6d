// The association window " Association": the club's one record of Tatamix.db on two pages,
// with the record commands Nouveau / Modifier / Valider / Annuler, Imprimer and Fermer. It is
// created once and hidden, not destroyed, when closed, so its state carries over.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "association/alp_table.h"
#include "data/data_source.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace ui {
class DbEdit;
class DbMemo;
}  // namespace ui

namespace app {

// How the window reports failures: the application's failure box with the message.
class AssociationWindowMessages {
 public:
  virtual ~AssociationWindowMessages() = default;
  virtual void ReportFailure(QWidget* parent, const QString& text) = 0;
};

class AssociationWindow : public QDialog {
  Q_OBJECT
 public:
  // Binds the sixteen fields of `table` (adding them as persistent fields and naming the table
  // "Tatamix.db" when not set up yet) and opens it. Throws ALPException with the engine's
  // message when the file is missing or unreadable. The season's first year is today's by
  // `clock` (date-time values; platform::Now when empty), read once here.
  AssociationWindow(association::ALPTable& table, AssociationWindowMessages& messages, const std::function<double()>& clock = {},
                    QWidget* parent = nullptr);
  ~AssociationWindow() override;

  // Printing the sheet: called by "Imprimer" with the text of the box EditEXAMEN, the season's
  // first year (taken from the clock's date when the window is created), once it reads as a whole
  // number. A failure it throws is reported as the window's others are.
  std::function<void(const std::string& seasonYearText)> OnPrint;

 protected:
  void reject() override;  // Escape and the close box: hide, as Fermer
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The record commands, as the buttons run them.
  void NewRecord();   // Nouveau
  void EditRecord();  // Modifier
  void SaveRecord();  // Valider
  void CancelEdit();  // Annuler
  void PrintSheet();  // Imprimer
  void HideWindow();  // Fermer

  // EditEXAMEN: the year of `today`, as the short date ends.
  void TakeSeasonYear(double today);
  void ShowEditButtons(bool editing);
  void Report(const std::exception& error);

  association::ALPTable& table_;
  AssociationWindowMessages& messages_;
  data::DataSource source_;
  std::map<std::string, ui::DbEdit*> edits_;  // by field name
  ui::DbMemo* memo_ = nullptr;
  QLabel* image_ = nullptr;
  QPushButton* buttons_[6] = {};
  QPushButton* editButton_ = nullptr;
  QWidget* navigator_ = nullptr;
  QLineEdit* editExamen_ = nullptr;
  QTabWidget* pages_ = nullptr;
};

}  // namespace app
