/*
 * Builds the printer set-up form from the printer's present state and writes the choices back in
 * one go when it is accepted. The constructor fills the controls from the printer's name and page
 * layout, and stores in each paper item and orientation button the Qt enum value it stands for.
 * accept() reads those values back without looking at the labels, so the two must keep the same
 * encoding. Cancelling goes through reject() and leaves the printer as it was.
 */
#include "ui/page_setup_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QButtonGroup>
#include <QVBoxLayout>

#include "ui/core_messages.h"

namespace ui {
namespace {

QString Text(const char* utf8) {
  return QString::fromUtf8(utf8);
}

}  // namespace

PageSetupDialog::PageSetupDialog(QPrinter& printer, const QString& caption, QWidget* parent)
    : QDialog(parent), printer_(printer) {
  setObjectName(QStringLiteral("PageSetupDialog"));
  setWindowTitle(caption);
  // Margins read and typed with the decimal comma, whatever the machine's locale.
  setLocale(QLocale(QLocale::French, QLocale::France));

  auto* printerBox = new QGroupBox(Text(messages::kSetupPrinter), this);
  printers_ = new QComboBox(printerBox);
  printers_->setObjectName(QStringLiteral("PrinterBox"));
  const QStringList names = QPrinterInfo::availablePrinterNames();
  printers_->addItems(names);
  // The placeholder is no printer name. Disabling the box is also the sign by which accept() knows
  // not to write it to the printer.
  if (names.isEmpty()) {
    printers_->addItem(Text(messages::kSetupNoPrinter));
    printers_->setEnabled(false);
  } else if (const qsizetype at = names.indexOf(printer.printerName()); at >= 0) {
    printers_->setCurrentIndex(static_cast<int>(at));
  }
  (new QVBoxLayout(printerBox))->addWidget(printers_);

  const QPageLayout layout = printer.pageLayout();
  auto* paperBox = new QGroupBox(Text(messages::kSetupPaper), this);
  papers_ = new QComboBox(paperBox);
  papers_->setObjectName(QStringLiteral("PaperBox"));
  // The item's data carries the page size id that accept() casts back. When the printer's paper is
  // not among those offered, the first one, A4, stays selected.
  for (QPageSize::PageSizeId id : kPapers) {
    papers_->addItem(QPageSize::name(id), static_cast<int>(id));
    if (layout.pageSize().id() == id) papers_->setCurrentIndex(papers_->count() - 1);
  }
  (new QVBoxLayout(paperBox))->addWidget(papers_);

  auto* orientationBox = new QGroupBox(Text(messages::kSetupOrientation), this);
  orientation_ = new QButtonGroup(this);
  auto* portrait = new QRadioButton(Text(messages::kSetupPortrait), orientationBox);
  portrait->setObjectName(QStringLiteral("PortraitButton"));
  auto* landscape = new QRadioButton(Text(messages::kSetupLandscape), orientationBox);
  landscape->setObjectName(QStringLiteral("LandscapeButton"));
  // The button ids are the orientation values themselves, so checkedId() converts straight back in
  // accept().
  orientation_->addButton(portrait, QPageLayout::Portrait);
  orientation_->addButton(landscape, QPageLayout::Landscape);
  (layout.orientation() == QPageLayout::Landscape ? landscape : portrait)->setChecked(true);
  auto* orientationLayout = new QVBoxLayout(orientationBox);
  orientationLayout->addWidget(portrait);
  orientationLayout->addWidget(landscape);

  auto* marginBox = new QGroupBox(Text(messages::kSetupMargins), this);
  auto* marginLayout = new QFormLayout(marginBox);
  const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
  // Left, top, right, bottom is the order of the labels, of the object names and of the QMarginsF
  // that accept() builds from margins_.
  const double values[4] = {margins.left(), margins.top(), margins.right(), margins.bottom()};
  const char* labels[4] = {messages::kSetupLeft, messages::kSetupTop, messages::kSetupRight, messages::kSetupBottom};
  const char* names4[4] = {"LeftMarginBox", "TopMarginBox", "RightMarginBox", "BottomMarginBox"};
  for (int i = 0; i < 4; ++i) {
    margins_[i] = new QDoubleSpinBox(marginBox);
    margins_[i]->setObjectName(QString::fromLatin1(names4[i]));
    // Range and decimals come before the value because the spin box fits the value to them: a
    // margin of 60 mm would show as 50,0 and one of 12.34 mm as 12,3.
    margins_[i]->setRange(0, 50);
    margins_[i]->setDecimals(1);
    margins_[i]->setSuffix(QStringLiteral(" mm"));
    margins_[i]->setValue(values[i]);
    marginLayout->addRow(Text(labels[i]), margins_[i]);
  }

  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(Text(messages::kOkButton), QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton(Text(messages::kCancelButton), QDialogButtonBox::RejectRole);
  // QDialog::accept is virtual, so this connection runs the override below.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* grid = new QGridLayout(this);
  grid->addWidget(printerBox, 0, 0, 1, 2);
  grid->addWidget(paperBox, 1, 0);
  grid->addWidget(orientationBox, 1, 1);
  grid->addWidget(marginBox, 2, 0, 1, 2);
  grid->addWidget(buttons, 3, 0, 1, 2);
}

void PageSetupDialog::accept() {
  // The name goes first, so that the layout below is given to the printer chosen and not to the
  // previous one.
  if (printers_->isEnabled()) printer_.setPrinterName(printers_->currentText());
  const auto paper = static_cast<QPageSize::PageSizeId>(papers_->currentData().toInt());
  const auto orientation = static_cast<QPageLayout::Orientation>(orientation_->checkedId());
  const QMarginsF margins(margins_[0]->value(), margins_[1]->value(), margins_[2]->value(), margins_[3]->value());
  // Fifty millimetres a side fit on every paper offered.
  QPageLayout layout(QPageSize(paper), orientation, QMarginsF(), QPageLayout::Millimeter);
  // QPageLayout refuses margins under its minimum, so the minimum is zero before the margins are
  // set, and 0 mm can be accepted.
  layout.setMinimumMargins(QMarginsF());
  layout.setMargins(margins);
  printer_.setPageLayout(layout);
  QDialog::accept();
}

}  // namespace ui
