// The application object: French settings for Qt's own dialogs and texts, the program's fonts,
// and the last net of the error handler — a failure escaping any event handler is reported
// instead of ending the program.
#pragma once

#include <QApplication>
#include <QIcon>
#include <memory>

class QTranslator;

namespace ui {
class ErrorHandler;
}  // namespace ui

namespace app {


// The program's icon in every size, as the desktop entry's: the windows carry it.
QIcon ProgramIcon();

class Application : public QApplication {
 public:
  Application(int& argc, char** argv);
  ~Application() override;

  // Where failures escaping event handlers are reported; null reports nothing and drops them.
  void SetErrorHandler(ui::ErrorHandler* handler) { errors_ = handler; }

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  ui::ErrorHandler* errors_ = nullptr;
  std::unique_ptr<QTranslator> translator_;
};

}  // namespace app
