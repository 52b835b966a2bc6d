// The file picker of pictures: the platform's file list with a preview pane beside it that
// shows the picture selected, scaled down to the pane and never up, so the user sees which
// photo is about to go into the record before choosing it.
#pragma once

#include <QFileDialog>

class QLabel;

namespace ui {

class PictureFileDialog : public QFileDialog {
 public:
  static constexpr int kPreviewSize = 160;

  PictureFileDialog(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);

  // The pane; it holds no pixmap while nothing readable as a picture is selected.
  QLabel* Preview() const { return preview_; }

 private:
  void ShowPreview(const QString& path);

  QLabel* preview_;
};

}  // namespace ui
