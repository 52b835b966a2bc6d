#include "ui/error_handler.h"

#include <exception>

#include "ui/core_messages.h"
#include "ui/french_messages.h"
#include "platform/codepage.h"

namespace ui {

QString FailureText(const QString& message) {
  if (message.isEmpty() || message.back() <= QChar(u'.')) return message;
  return message + u'.';
}

QString MessageFromBytes(std::string_view bytes) {
  // The engine and member layers speak Windows-1252, the windows UTF-8; plain ASCII is both.
  QString utf8 = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  if (!utf8.contains(QChar::ReplacementCharacter)) return utf8;
  return QString::fromStdString(platform::AnsiToUtf8(bytes));
}

bool ErrorHandler::Run(QWidget* parent, const std::function<void()>& command) {
  try {
    command();
    return true;
  } catch (...) {  // a command's every failure is reported, whatever its type
    ReportCurrentException(parent);
    return false;
  }
}

void ErrorHandler::ReportCurrentException(QWidget* parent) {
  try {
    throw;
  } catch (const std::exception& e) {
    const char* what = e.what();
    Report(parent, what != nullptr && *what != '\0' ? MessageFromBytes(what) : QString::fromUtf8(messages::kUnknownFailure));
  } catch (...) {  // not a std::exception: there is no text to show, only that it failed
    Report(parent, QString::fromUtf8(messages::kUnknownFailure));
  }
}

void ErrorHandler::Report(QWidget* parent, const QString& message) {
  // A failure raised while its box is up (a repaint behind the box failing again) is not
  // stacked into a second box.
  if (reporting_) return;
  reporting_ = true;
  try {
    dialogs_.ReportFailure(parent, FailureText(InFrench(message)));
  } catch (...) {
    // A box that cannot be shown has nowhere left to report to.
  }
  reporting_ = false;
}

}  // namespace ui
