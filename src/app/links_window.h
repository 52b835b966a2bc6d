// The links window " Internet": ten web links on the page "Sites           ", a thumbnail
// per link, and "Copier", which copies the list of target addresses after a question.
#pragma once

#include <QDialog>
#include <QString>
#include <array>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace ui {
class Dialogs;
}  // namespace ui

namespace ui {
class ErrorHandler;
}  // namespace ui

namespace app {

class LinkLabel;
class PageControles;

struct WebLink {
  const char* caption;  // the address as the label shows it
  const char* target;   // what a click opens
  const char* name;     // the organisation, on the thumbnail
};

// The ten links in their order; the last two (a club and a personal site) stand apart.
extern const std::array<WebLink, 10> kWebLinks;

class LinksWindow : public QDialog {
 public:
  LinksWindow(ui::Dialogs& dialogs, ui::ErrorHandler& errors);

  // The text "Copier" copies: the targets one per line, an empty line after the eighth.
  QString AddressList() const;

  // "Copier": after a question, the address list to the clipboard.
  void CopyAddressList();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ui::Dialogs& dialogs_;
  ui::ErrorHandler& errors_;
  QLabel* picture_ = nullptr;
  QPushButton* copy_ = nullptr;
  QPushButton* close_ = nullptr;
  PageControles* pages_ = nullptr;
  QPlainTextEdit* addressList_ = nullptr;  // the hidden address list
};

}  // namespace app
