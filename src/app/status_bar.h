// The main window's status bar: today's date on the left (105 pixels), the current time on
// the right, a free text between, each section in a lowered bevel. A one-second timer keeps
// date and time current.
#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QTimer;

namespace app {

class StatusBar : public QWidget {
 public:
  // `clock` gives the current date-time as days since 30/12/1899 (platform::Now by default).
  explicit StatusBar(QWidget* parent, std::function<double()> clock = {});

  // The free text; it starts as a single blank.
  QString text() const;
  void setText(const QString& text);

  QString dateText() const;
  QString timeText() const;
  // Reads the clock again and shows its date and time.
  void Refresh();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::function<double()> clock_;
  QLabel* date_;
  QLabel* free_;
  QLabel* time_;
  QTimer* timer_;
};

}  // namespace app
