// Helpers for windows and boxes that run their own modal loop: the check runs on the modal
// widget once it is up, from inside that loop.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace app_testing {

// Calls `act` with the active modal widget as soon as there is one (null after 3 s without),
// then closes that widget if it is still up.
inline void WhenModal(std::function<void(QWidget*)> act) {
  auto tries = std::make_shared<int>(0);
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [act, tries, poll] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr || ++*tries > 300) {
      act(modal);
      *poll = nullptr;  // break the cycle
      // A window the check left open would keep the test waiting for ever.
      if (modal != nullptr && QApplication::activeModalWidget() == modal) modal->close();
      return;
    }
    QTimer::singleShot(10, *poll);
  };
  QTimer::singleShot(0, *poll);
}

}  // namespace app_testing
