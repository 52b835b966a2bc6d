// A combo box whose list opens on the item matching the text in its box, rather than on the
// item it last chose or its first: a typed or stored value that is one of the items shows
// highlighted and scrolled into view. Trailing blanks and case do not count ("Française  "
// matches "Française"), and numbers match by value ("25" matches "25,00").
#pragma once

#include <QComboBox>

namespace ui {

class MatchingComboBox : public QComboBox {
  Q_OBJECT

 public:
  using QComboBox::QComboBox;

  // The item matching `text`, -1 when none does.
  int MatchingItem(const QString& text) const;
  void showPopup() override;
};

}  // namespace ui
