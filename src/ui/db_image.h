// The data-aware photo box over an ImageLink: draws the picture at its natural size, centred
// and clipped, on white. The window's context-menu actions added to the box (addAction) take
// their keys before the window's menus while the box has the focus.
#pragma once

#include <QFrame>
#include <QImage>
#include <filesystem>
#include <string>

#include "controls/image_link.h"

namespace ui {

class DbImage : public QFrame {
  Q_OBJECT

 public:
  explicit DbImage(QWidget* parent = nullptr);

  controls::ImageLink& Link() { return link_; }
  void SetDataSource(data::DataSource* source) { link_.SetDataSource(source); }
  void SetDataField(std::string field) { link_.SetFieldName(std::move(field)); }
  // The decoder of the pictures the field stores (see ImageLink::SetDecoder).
  void SetDecoder(const controls::PictureDecoder* decoder) { link_.SetDecoder(decoder); }

  bool HasPicture() const { return link_.HasPicture(); }
  // What the box shows (null when blank).
  const QImage& Picture() const { return picture_; }

  // The picture to the clipboard; nothing when the box is blank. Returns whether it copied.
  bool CopyToClipboard() const;
  // Edit state, the picture to the clipboard, then box and field cleared.
  bool CutToClipboard();
  // Edit state and the clipboard's bitmap into the box. False with clipboard text or no
  // picture, and when the record cannot change.
  bool PasteFromClipboard();
  // Edit state and a picture file into the box. Passes on the decoder's error, keeping the
  // picture.
  bool LoadFromFile(const std::filesystem::path& path);
  // Edit state, box and field cleared.
  bool ClearPicture() { return link_.Clear(); }

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void PictureChanged();
  QAction* ActionFor(const QKeyEvent& event) const;

  controls::ImageLink link_;
  QImage picture_;
};

// RGB pixels as a Qt image and back.
QImage ToQImage(const controls::RgbImage& image);
controls::RgbImage FromQImage(const QImage& image);

}  // namespace ui
