// The quick-reference window " Index": seven headings, each above the list of one menu's
// entries and, for three of them, the keys beside. Information only; the keys are the
// menu's business. A click on the picture or the title closes the window.
#pragma once

#include <QDialog>
#include <array>
#include <vector>

class QLabel;

namespace app {

class GradientLabel;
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
  QuickReferenceWindow();

  void Image1Click();
  void TitleLabel1Click();

  std::array<GradientLabel*, 7> Headings;
  std::array<QLabel*, 7> Lists;     // entries, one per line
  std::array<QLabel*, 7> KeyLists;  // null where there is no key column
  QLabel* Image1;
  ShadowLabel* TitleLabel1;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace app
