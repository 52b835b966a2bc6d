/*
 * Shows a link's three-way state in a Qt check box and sends the user's toggles to the link. The
 * link owns the state: the box repaints from it after a toggle and whenever the link reports a
 * change.
 */
#include "ui/db_check_box.h"

#include <QKeyEvent>

namespace ui {

DbCheckBox::DbCheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent) {
  setTristate(true);  // for showing the greyed state; clicks never reach it
  link_.OnStateChanged = [this](controls::CheckState state) { ShowState(state); };
  ShowState(link_.State());
}

void DbCheckBox::ShowState(controls::CheckState state) {
  switch (state) {
    case controls::CheckState::kChecked: setCheckState(Qt::Checked); break;
    case controls::CheckState::kUnchecked: setCheckState(Qt::Unchecked); break;
    case controls::CheckState::kGrayed: setCheckState(Qt::PartiallyChecked); break;
  }
}

void DbCheckBox::nextCheckState() {
  link_.Toggle();
  // Repaints even if the toggle changed nothing, so the box cannot drift from the link.
  ShowState(link_.State());
}

void DbCheckBox::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    link_.Escape();
    event->accept();
    return;
  }
  QCheckBox::keyPressEvent(event);
}

}  // namespace ui
