// The frame the filter windows and the search window share: 312 x 100 pixels, dialog border,
// centred, an icon at the top left, a prompt, one input box 200 pixels wide and the buttons
// "Valider" and "Annuler". Each opening runs WindowActivated (unfiltering and pre-setting the
// box); "Valider" runs Validate and closes the window unless it failed, the failure then
// being reported and the window staying open. The windows keep their state between openings.
#pragma once

#include <QDialog>

#include "ui/error_handler.h"
#include "members/member_session.h"

class QLabel;
class QPushButton;

namespace app {

class FilterWindow : public QDialog {
  Q_OBJECT

 public:
  // On each activation of the window.
  virtual void WindowActivated() = 0;
  // "Valider": filters and closes, or reports the failure and stays open.
  void ValidateAndClose();

 protected:
  // `caption` and `prompt` are UTF-8.
  // The window filters the views of `session` and writes its captions.
  FilterWindow(const char* objectName, const char* caption, const char* prompt, members::MemberSession& session,
               ui::Dialogs& dialogs, QWidget* parent);
  // Places the window's input box (owned by the window).
  void SetInput(QWidget* input);
  // The filter of "Valider"; what it throws keeps the window open.
  virtual void Validate() = 0;

  void showEvent(QShowEvent* event) override;

  members::MemberViews& views_;
  members::MemberFilters& filters_;
  ui::ErrorHandler errors_;

 private:
  QWidget* input_ = nullptr;
  QLabel* image_ = nullptr;
  QLabel* label_ = nullptr;
  QPushButton* validate_ = nullptr;  // "Valider"
  QPushButton* cancel_ = nullptr;    // "Annuler"
};

}  // namespace app
