// The application's failure report. A failing command stops where it fails; its message is
// shown in the box titled " TATAMIX 2.0" and the program goes on in the state reached.
#pragma once

#include <QString>
#include <functional>
#include <string_view>

#include "ui/dialogs.h"

class QWidget;

namespace ui {

// `message` as the report shows it: a full stop is added when its last character has a code
// after the full stop's (letters, digits, "/", ":", "?", accented letters...); an empty text,
// a trailing blank, "." or "!" and the other low punctuation leave it as it is.
QString FailureText(const QString& message);

// An exception's message as text: UTF-8 when it is valid UTF-8, Windows-1252 otherwise.
QString MessageFromBytes(std::string_view bytes);

class ErrorHandler {
 public:
  explicit ErrorHandler(Dialogs& dialogs) : dialogs_(dialogs) {}
  ErrorHandler(const ErrorHandler&) = delete;
  ErrorHandler& operator=(const ErrorHandler&) = delete;

  // Runs `command`. Whatever it throws is reported and goes no further; returns false then.
  bool Run(QWidget* parent, const std::function<void()>& command);
  // Reports the exception being handled; call only inside a catch block.
  void ReportCurrentException(QWidget* parent);
  // Shows `message` in the failure report, in French (InFrench) and with the full-stop rule.
  void Report(QWidget* parent, const QString& message);

  Dialogs& dialogs() { return dialogs_; }

 private:
  Dialogs& dialogs_;
  bool reporting_ = false;
};

}  // namespace ui
