#include "app/error_handler.h"

#include <exception>

#include "app/app_messages.h"

namespace app {

QString FailureText(const QString& message) {
  if (message.isEmpty() || message.back() <= QChar(u'.')) return message;
  return message + u'.';
}

bool ErrorHandler::Run(QWidget* parent, const std::function<void()>& command) {
  try {
    command();
    return true;
  } catch (...) {
    ReportCurrentException(parent);
    return false;
  }
}

void ErrorHandler::ReportCurrentException(QWidget* parent) {
  try {
    throw;
  } catch (const std::exception& e) {
    const char* what = e.what();
    Report(parent,
           what != nullptr && *what != '\0' ? QString::fromUtf8(what) : QString::fromUtf8(messages::kUnknownFailure));
  } catch (...) {
    Report(parent, QString::fromUtf8(messages::kUnknownFailure));
  }
}

void ErrorHandler::Report(QWidget* parent, const QString& message) {
  // A failure raised while its box is up (a repaint behind the box failing again) is not
  // stacked into a second box.
  if (reporting_) return;
  reporting_ = true;
  try {
    dialogs_.ReportFailure(parent, FailureText(message));
  } catch (...) {
  }
  reporting_ = false;
}

}  // namespace app
