// The links window " Internet": ten web links on the page "Sites           ", a thumbnail
// per link, and "Copier", which copies the list of target addresses after a question.
#pragma once

#include <QDialog>
#include <QString>
#include <array>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace app {

class Dialogs;
class ErrorHandler;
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
  LinksWindow(Dialogs& dialogs, ErrorHandler& errors);

  // The text "Copier" copies: the targets one per line, an empty line after the eighth.
  QString AddressList() const;

  // "Copier": after a question, the address list to the clipboard.
  void CopyAddressList();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Dialogs& dialogs_;
  ErrorHandler& errors_;
  QLabel* picture_ = nullptr;
  QPushButton* copy_ = nullptr;
  QPushButton* close_ = nullptr;
  PageControles* pages_ = nullptr;
  QPlainTextEdit* addressList_ = nullptr;  // the hidden address list
};

}  // namespace app
