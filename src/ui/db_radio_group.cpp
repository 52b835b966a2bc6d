/*
 * Shows a RadioGroupLink's item index as one checked button. The link calls ShowIndex when its
 * index changes; a click goes to the link first, and the buttons are then set from the index it
 * holds. Button ids are item positions, so both sides speak of the same number.
 */
#include "ui/db_radio_group.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QKeyEvent>
#include <QRadioButton>

#include "ui/ansi_text.h"

namespace ui {

DbRadioGroup::DbRadioGroup(const QString& caption, QWidget* parent)
    : QGroupBox(caption, parent), buttons_(new QButtonGroup(this)), layout_(new QGridLayout(this)) {
  link_.OnItemIndexChanged = [this](int index) { ShowIndex(index); };
  connect(buttons_, &QButtonGroup::idClicked, this, [this](int id) {
    link_.Choose(id);
    ShowIndex(link_.ItemIndex());  // a refused click goes back
  });
}

QAbstractButton* DbRadioGroup::Button(int index) const { return buttons_->button(index); }

void DbRadioGroup::SetItems(std::vector<std::string> items, int columns) {
  for (QAbstractButton* button : buttons_->buttons()) {
    buttons_->removeButton(button);
    delete button;
  }
  // Rounds up: 5 items in 2 columns give 3 rows, items 0 to 2 in the first column, 3 and 4 in the
  // second. A column count of zero or less puts them in one row.
  int perColumn = columns > 0 ? (static_cast<int>(items.size()) + columns - 1) / columns : 1;
  for (size_t i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(FromAnsi(items[i]), this);
    int index = static_cast<int>(i);
    buttons_->addButton(button, index);
    layout_->addWidget(button, index % perColumn, index / perColumn);
  }
  link_.SetItems(std::move(items));
  ShowIndex(link_.ItemIndex());
}

void DbRadioGroup::ShowIndex(int index) {
  // An exclusive group cannot show no button checked; it is lifted for the change.
  buttons_->setExclusive(false);
  for (QAbstractButton* button : buttons_->buttons()) button->setChecked(buttons_->id(button) == index);
  buttons_->setExclusive(true);
}

void DbRadioGroup::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    link_.Escape();
    event->accept();
    return;
  }
  QGroupBox::keyPressEvent(event);
}

}  // namespace ui
