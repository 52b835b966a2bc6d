#include "app/export_progress.h"

#include <QProgressDialog>

namespace app {

ExportProgress::ExportProgress(QWidget* parent, QString text) : parent_(parent), text_(std::move(text)) {}

ExportProgress::~ExportProgress() = default;

// The component's own caption and size are those of a window it never shows here.
void ExportProgress::Show(const std::string&, const std::string&, int, int, uint32_t total) {
  box_ = std::make_unique<QProgressDialog>(text_, QString(), 0, static_cast<int>(total), parent_);
  box_->setObjectName(QStringLiteral("ExportProgress"));
  box_->setWindowModality(Qt::WindowModal);
  box_->setMinimumDuration(500);
  box_->setCancelButton(nullptr);
  box_->setValue(0);
}

void ExportProgress::SetPosition(uint32_t position) {
  if (box_) box_->setValue(static_cast<int>(position));
}

void ExportProgress::Hide() { box_.reset(); }

}  // namespace app
