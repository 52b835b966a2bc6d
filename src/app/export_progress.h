// The progress box of the window's exports: the box the preview shows while it prints (a bar,
// no cancel button, modal to the window), given to the export component as its progress
// window. A quick export shows none: the box comes up only after half a second.
#pragma once

#include <QString>
#include <memory>

#include "exports/desktop.h"

class QProgressDialog;
class QWidget;

namespace app {

class ExportProgress : public exports::ProgressWindow {
 public:
  ExportProgress(QWidget* parent, QString text);
  ~ExportProgress() override;

  void Show(const std::string& caption, const std::string& text, int width, int height, uint32_t total) override;
  void SetPosition(uint32_t position) override;
  void Hide() override;

  // The box while the export runs, null before and after (tests).
  QProgressDialog* Box() const { return box_.get(); }

 private:
  QWidget* parent_;
  QString text_;
  std::unique_ptr<QProgressDialog> box_;
};

}  // namespace app
