// The quick-reference window " Index": seven headings, each above the list of one menu's
// entries and, for three of them, the keys beside. Information only; the keys are the
// menu's business. A click on the picture or the title closes the window.
#pragma once

#include <QDialog>
#include <array>
#include <vector>

class QLabel;

namespace app {

class ShadowLabel;

struct IndexColumn {
  const char* heading;
  int left, top;
  std::vector<const char*> entries;
  std::vector<const char*> keys;  // empty: no key column
};

extern const std::array<IndexColumn, 7> kIndexColumns;

class QuickReferenceWindow : public QDialog {
 public:
  // Headings Heading1..7, their entries List1..7 one per line, and Keys1..7 where a menu has keys.
  QuickReferenceWindow();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* picture_ = nullptr;
  ShadowLabel* title_ = nullptr;
};

}  // namespace app
