#include "ui/picture_dialog.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

namespace ui {

PictureFileDialog::PictureFileDialog(QWidget* parent, const QString& caption, const QString& folder,
                                     const QString& filter)
    : QFileDialog(parent, caption, folder, filter) {
  // The platform's own dialog has no room for a pane of ours.
  setOption(QFileDialog::DontUseNativeDialog);
  setFileMode(QFileDialog::ExistingFile);
  setAcceptMode(QFileDialog::AcceptOpen);
  preview_ = new QLabel(this);
  preview_->setObjectName(QStringLiteral("Preview"));
  preview_->setFixedSize(kPreviewSize, kPreviewSize);
  preview_->setAlignment(Qt::AlignCenter);
  preview_->setFrameShape(QFrame::StyledPanel);
  preview_->setStyleSheet(QStringLiteral("background: white"));
  if (auto* grid = qobject_cast<QGridLayout*>(layout()))
    grid->addWidget(preview_, 0, grid->columnCount(), grid->rowCount(), 1, Qt::AlignTop);
  connect(this, &QFileDialog::currentChanged, this, &PictureFileDialog::ShowPreview);
  // The name box follows both a click in the list and a name typed or given, even before the
  // folder's listing has arrived.
  if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
    connect(name, &QLineEdit::textChanged, this,
            [this](const QString& text) { ShowPreview(text.isEmpty() ? text : directory().absoluteFilePath(text)); });
}

void PictureFileDialog::ShowPreview(const QString& path) {
  preview_->clear();
  if (path.isEmpty() || !QFileInfo(path).isFile()) return;
  QImageReader reader(path);
  reader.setAutoTransform(true);
  QSize size = reader.size();
  // Decoding at the pane's size keeps a large photo from holding up the dialog.
  if (size.isValid() && (size.width() > kPreviewSize || size.height() > kPreviewSize))
    reader.setScaledSize(size.scaled(kPreviewSize, kPreviewSize, Qt::KeepAspectRatio));
  const QImage image = reader.read();
  if (image.isNull()) return;
  preview_->setPixmap(QPixmap::fromImage(image));
}

}  // namespace ui
