/*
 * Looks for an item in two passes, first by text and then by numeric value, and uses that search
 * to place the highlight whenever an editable list drops down.
 */
#include "ui/matching_combo_box.h"

#include <QAbstractItemView>

#include "ui/ansi_text.h"
#include "platform/regional.h"

namespace ui {
namespace {

QString WithoutTrailingBlanks(QString text) {
  while (!text.isEmpty() && text.back() == QLatin1Char(' ')) text.chop(1);
  return text;
}

}  // namespace


int MatchingComboBox::MatchingItem(const QString& text) const {
  const QString wanted = WithoutTrailingBlanks(text);
  for (int i = 0; i < count(); ++i)
    if (WithoutTrailingBlanks(itemText(i)).compare(wanted, Qt::CaseInsensitive) == 0) return i;
  // Reached only when no text matched, so the same spelling wins over an equal number: with items
  // "25,00" and "25", the text "25" picks the second.
  const std::optional<double> number = platform::ParseFloat(ToAnsi(wanted));
  if (!number || wanted.isEmpty()) return -1;
  for (int i = 0; i < count(); ++i) {
    const std::optional<double> item = platform::ParseFloat(ToAnsi(itemText(i)));
    if (item && *item == *number) return i;
  }
  return -1;
}

void MatchingComboBox::showPopup() {
  // The base call highlights the box's own current item, so the placement below has to follow it.
  QComboBox::showPopup();
  if (!isEditable()) return;  // a list without typing opens on its chosen item already
  QAbstractItemView* list = view();
  const int item = MatchingItem(currentText());
  if (item < 0) {
    list->selectionModel()->clear();
    list->scrollToTop();
    return;
  }
  const QModelIndex index = model()->index(item, modelColumn(), rootModelIndex());
  list->setCurrentIndex(index);
  list->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

}  // namespace ui
