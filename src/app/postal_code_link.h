// The member page's postal code help: typing five digits in the postal code box offers the
// code's communes (one is typed into the town box, several are a menu under it when the user
// comes to the town box); leaving the
// town box with a known town and no code offers the town's codes the same way. A code and a
// town the list contradicts are said, never refused. The boxes keep their own behaviour (the
// town box its list and what it completes).
#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

class QMenu;

namespace ui {
class DbComboBox;
class DbEdit;
}  // namespace ui

namespace app {

class PostalCodeLink : public QObject {
 public:
  // `say` shows a line to the user (the status bar); "" clears it.
  PostalCodeLink(ui::DbEdit* code, ui::DbComboBox* town, std::function<void(const QString&)> say, QObject* parent);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CodeTyped(const QString& text);
  void TownLeft();
  void TownEntered();
  void Check();
  // A menu of `choices` under `under`; the one chosen goes through `take`.
  void Offer(QWidget* under, const char* name, const QStringList& choices, const std::function<void(const QString&)>& take);

  ui::DbEdit* code_;
  ui::DbComboBox* town_;
  // The town box and its line as watched objects: compared, never called, while they go.
  const QObject* townBox_;
  const QObject* townLine_;
  std::function<void(const QString&)> say_;
  QMenu* menu_ = nullptr;
  QStringList pendingTowns_;  // the communes of the code typed, until the town box is entered
};

}  // namespace app
