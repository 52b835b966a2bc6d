#include "app/application.h"

#include <gtest/gtest.h>

#include <QTest>
#include <stdexcept>

#include "app/error_handler.h"
#include "app/scripted_dialogs.h"

namespace app {
namespace {

class Throwing : public QWidget {
 public:
  int presses = 0;

 protected:
  void mousePressEvent(QMouseEvent*) override {
    ++presses;
    throw std::runtime_error("Index out of range");
  }
};

TEST(Application, AFailureEscapingAnEventHandlerIsReportedAndTheProgramGoesOn) {
  auto* application = dynamic_cast<Application*>(qApp);
  ASSERT_NE(application, nullptr);
  ScriptedDialogs dialogs;
  ErrorHandler errors(dialogs);
  application->SetErrorHandler(&errors);
  Throwing widget;
  widget.resize(50, 50);
  widget.show();
  QTest::mouseClick(&widget, Qt::LeftButton);
  QTest::mouseClick(&widget, Qt::LeftButton);
  application->SetErrorHandler(nullptr);

  EXPECT_EQ(widget.presses, 2);
  ASSERT_EQ(dialogs.boxes().size(), 2u);
  EXPECT_EQ(dialogs.boxes()[0].kind, BoxKind::Failure);
  EXPECT_EQ(dialogs.boxes()[0].text, "Index out of range.");
}

}  // namespace
}  // namespace app
