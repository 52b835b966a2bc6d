// The splash window shown while start-up creates the program's windows. Closing it waits
// 4000 ms with the window still on screen and nothing else processed.
#pragma once

#include <QDialog>
#include <chrono>
#include <functional>

namespace app {


class SplashWindow : public QDialog {
 public:
  using Wait = std::function<void(std::chrono::milliseconds)>;
  static constexpr std::chrono::milliseconds kCloseWait{4000};

  // `wait` defaults to sleeping the thread; tests hand in one that only records the call.
  explicit SplashWindow(Wait wait = {});

  // Shows the window and paints it at once, before the event loop runs.
  void ShowNow();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  Wait wait_;
};

}  // namespace app
