/*
 * Checks that an exception thrown while a widget handles an event ends up in a failure box,
 * whether the event was sent directly or posted, and that later events still arrive.
 */
#include "app/application.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QWidget>
#include <stdexcept>

#include "ui/error_handler.h"
#include "ui/scripted_dialogs.h"

namespace app {
namespace {

class Throwing : public QWidget {
 public:
  static constexpr QEvent::Type kFail = QEvent::User;
  int failures = 0;

 protected:
  bool event(QEvent* event) override {
    if (event->type() == kFail) {
      ++failures;
      throw std::runtime_error("Index out of range");
    }
    return QWidget::event(event);
  }
};

TEST(Application, AFailureEscapingAnEventHandlerIsReportedAndTheProgramGoesOn) {
  auto* application = dynamic_cast<Application*>(qApp);
  ASSERT_NE(application, nullptr);
  ui::ScriptedDialogs dialogs;
  ui::ErrorHandler errors(dialogs);
  application->SetErrorHandler(&errors);
  Throwing widget;
  QEvent direct(Throwing::kFail);
  // sendEvent runs the handler before it returns, so a local event will do; postEvent takes
  // ownership, hence the new, and delivers in processEvents.
  QApplication::sendEvent(&widget, &direct);
  QApplication::postEvent(&widget, new QEvent(Throwing::kFail));
  QApplication::processEvents();
  // The event loop still delivers afterwards.
  QApplication::postEvent(&widget, new QEvent(Throwing::kFail));
  QApplication::processEvents();
  // The handler is a local object, so the application must let go of it before the test returns.
  application->SetErrorHandler(nullptr);

  EXPECT_EQ(widget.failures, 3);
  ASSERT_EQ(dialogs.boxes().size(), 3u);
  EXPECT_EQ(dialogs.boxes()[0].kind, ui::BoxKind::Failure);
  // The box ends the exception's text with a full stop.
  EXPECT_EQ(dialogs.boxes()[0].text, "Index out of range.");
}

}  // namespace
}  // namespace app
