// The printer set-up: the printer the reports go to, the paper, its orientation and the
// margins the printer keeps. It only changes the printer object it is handed, and only when
// confirmed; nothing is printed from it.
#pragma once

#include <QDialog>
#include <QPageSize>

class QButtonGroup;
class QComboBox;
class QDoubleSpinBox;
class QPrinter;

namespace ui {

class PageSetupDialog : public QDialog {
 public:
  // The papers offered, in list order.
  static constexpr QPageSize::PageSizeId kPapers[] = {QPageSize::A4, QPageSize::A5, QPageSize::A3,
                                                      QPageSize::Letter, QPageSize::Legal};

  // Shows `printer`'s choices; accepting writes the ones made back into it.
  PageSetupDialog(QPrinter& printer, const QString& caption, QWidget* parent = nullptr);

  void accept() override;

 private:
  QPrinter& printer_;
  QComboBox* printers_;
  QComboBox* papers_;
  QButtonGroup* orientation_;
  QDoubleSpinBox* margins_[4];  // left, top, right, bottom
};

}  // namespace ui
