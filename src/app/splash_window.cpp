/*
 * Paints itself without a running event loop and holds its closing back through a replaceable
 * wait.
 */
#include "app/splash_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <thread>

#include "app/app_messages.h"
#include "app/brand_panel.h"

namespace app {

// An empty function would throw when called, so the sleep stands in for it.
SplashWindow::SplashWindow(Wait wait)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      wait_(wait ? std::move(wait) : Wait([](std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); })) {
  setObjectName(QStringLiteral("SplashForm"));
  setWindowTitle(QString::fromUtf8(messages::kSplashCaption));
  setFixedSize(372, 234);
  new BrandPanel(this);  // owned by the window
}

void SplashWindow::ShowNow() {
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());
  show();
  repaint();
  // Lets pending paint and window-system events through while user input stays queued.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void SplashWindow::closeEvent(QCloseEvent* event) {
  // Waiting before accepting keeps the window on screen meanwhile.
  wait_(kCloseWait);
  event->accept();
}

}  // namespace app
