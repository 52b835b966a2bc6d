#include "app/filter_window.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "app/filter_window_texts.h"

namespace members {
namespace {

constexpr int kWidth = 312;
constexpr int kHeight = 100;
constexpr int kLeft = 56;  // prompt and box, right of the icon
constexpr int kBoxWidth = 200;

}  // namespace

FilterWindow::FilterWindow(const char* objectName, const char* caption, const char* prompt, MemberViews& views,
                       app::Dialogs& dialogs, ListCaptions& captions, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      views_(views),
      filters_(views, captions),
      errors_(dialogs) {
  setObjectName(objectName);
  setWindowTitle(QString::fromUtf8(caption));
  setModal(true);
  setFixedSize(kWidth, kHeight);

  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  Image1->setGeometry(8, 8, 32, 32);
  Image1->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(32, 32));

  Label1 = new QLabel(QString::fromUtf8(prompt), this);
  Label1->setObjectName("Label1");
  Label1->setGeometry(kLeft, 6, kBoxWidth + 40, 18);

  BitBtn1 = new QPushButton(QString::fromUtf8(texts::kValider), this);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setGeometry(kLeft, 62, 96, 28);
  BitBtn1->setDefault(true);
  BitBtn2 = new QPushButton(QString::fromUtf8(texts::kAnnuler), this);
  BitBtn2->setObjectName("BitBtn2");
  BitBtn2->setGeometry(kLeft + kBoxWidth - 96, 62, 96, 28);
  // A click leaves the focus in the input box, so "Valider" by mouse takes the text typed,
  // as Return does, and not the whole value a search box shows once it is left.
  for (QPushButton* button : {BitBtn1, BitBtn2}) button->setFocusPolicy(Qt::TabFocus);
  connect(BitBtn1, &QPushButton::clicked, this, &FilterWindow::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &FilterWindow::BitBtn2Click);
}

void FilterWindow::SetInput(QWidget* input) {
  input_ = input;
  input->setParent(this);
  input->setGeometry(kLeft, 28, kBoxWidth, 24);
  setTabOrder(input, BitBtn1);
  setTabOrder(BitBtn1, BitBtn2);
}

void FilterWindow::BitBtn1Click() {
  if (errors_.Run(this, [this] { Validate(); })) accept();
}

void FilterWindow::BitBtn2Click() {
  reject();
}

void FilterWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  errors_.Run(this, [this] { WindowActivated(); });
  if (input_) input_->setFocus(Qt::ActiveWindowFocusReason);
}

}  // namespace members
