/*
 * Builds the dialog frame and drives its two moments: being shown and being validated. The
 * constructor lays out icon, prompt and buttons but no box, so a derived class has to hand one
 * over through SetInput. Showing runs WindowActivated and then moves the focus to that box. Both
 * virtual hooks are called through errors_, whose result decides whether the window closes.
 */
#include "app/filter_window.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "app/filter_window_texts.h"

namespace app {
namespace {

constexpr int kWidth = 312;
constexpr int kHeight = 100;
constexpr int kLeft = 56;  // prompt and box, right of the icon
constexpr int kBoxWidth = 200;

}  // namespace

FilterWindow::FilterWindow(const char* objectName, const char* caption, const char* prompt, members::MemberSession& session,
                           ui::Dialogs& dialogs, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      views_(session.Views()),
      filters_(session.Filters()),
      errors_(dialogs) {
  setObjectName(objectName);
  setWindowTitle(QString::fromUtf8(caption));
  setModal(true);
  setFixedSize(kWidth, kHeight);

  image_ = new QLabel(this);
  image_->setObjectName("Image1");
  image_->setGeometry(8, 8, 32, 32);
  image_->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(32, 32));

  label_ = new QLabel(QString::fromUtf8(prompt), this);
  label_->setObjectName("Label1");
  label_->setGeometry(kLeft, 6, kBoxWidth + 40, 18);

  validate_ = new QPushButton(QString::fromUtf8(texts::kValider), this);
  validate_->setObjectName("BitBtn1");
  validate_->setGeometry(kLeft, 62, 96, 28);
  validate_->setDefault(true);
  cancel_ = new QPushButton(QString::fromUtf8(texts::kAnnuler), this);
  cancel_->setObjectName("BitBtn2");
  // Right-aligned with the box: 56 + 200 - 96 = 160, so the button ends at 256, where the box ends
  // too.
  cancel_->setGeometry(kLeft + kBoxWidth - 96, 62, 96, 28);
  // A click leaves the focus in the input box, so "Valider" by mouse takes the text typed,
  // as Return does, and not the whole value a search box shows once it is left.
  for (QPushButton* button : {validate_, cancel_}) button->setFocusPolicy(Qt::TabFocus);
  connect(validate_, &QPushButton::clicked, this, &FilterWindow::ValidateAndClose);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// The new parent comes first: the geometry is relative to it, and setTabOrder links only widgets
// of the same window.
void FilterWindow::SetInput(QWidget* input) {
  input_ = input;
  input->setParent(this);
  input->setGeometry(kLeft, 28, kBoxWidth, 24);
  setTabOrder(input, validate_);
  setTabOrder(validate_, cancel_);
}

void FilterWindow::ValidateAndClose() {
  if (errors_.Run(this, [this] { Validate(); })) accept();
}

void FilterWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  errors_.Run(this, [this] { WindowActivated(); });
  // Comes after WindowActivated, so the box already holds its preset when it gets the focus;
  // without SetInput there is nothing to focus.
  if (input_) input_->setFocus(Qt::ActiveWindowFocusReason);
}

}  // namespace app
