/*
 * Shows a clock reading as date and time around a free text. The timer and the constructor both go
 * through Refresh, and resizeEvent alone places the three sections.
 */
#include "app/status_bar.h"

#include <QLabel>
#include <QTimer>

#include "platform/regional.h"

namespace app {
namespace {

constexpr int kDateWidth = 105;
constexpr int kTimeWidth = 70;
constexpr int kGap = 2;

QLabel* Section(QWidget* parent, const char* name, Qt::Alignment alignment) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label->setAlignment(alignment | Qt::AlignVCenter);
  label->setIndent(2);
  return label;
}

}  // namespace

// An empty clock is replaced by platform::Now, so Refresh can call clock_ unchecked.
StatusBar::StatusBar(QWidget* parent, std::function<double()> clock)
    : QWidget(parent), clock_(clock ? std::move(clock) : std::function<double()>(platform::Now)) {
  setObjectName(QStringLiteral("StatusBar1"));
  date_ = Section(this, "DateSection", Qt::AlignLeft);
  free_ = Section(this, "TextSection", Qt::AlignLeft);
  time_ = Section(this, "TimeSection", Qt::AlignLeft);
  free_->setText(QStringLiteral(" "));
  timer_ = new QTimer(this);
  timer_->setInterval(1000);
  connect(timer_, &QTimer::timeout, this, &StatusBar::Refresh);
  timer_->start();
  // Fills the sections at once; the first timeout comes only after a second.
  Refresh();
}

QString StatusBar::text() const {
  return free_->text();
}
void StatusBar::setText(const QString& text) {
  free_->setText(text);
}
QString StatusBar::dateText() const {
  return date_->text();
}
QString StatusBar::timeText() const {
  return time_->text();
}

// One reading serves both texts, so date and time agree even around midnight.
void StatusBar::Refresh() {
  const double now = clock_();
  date_->setText(QString::fromStdString(platform::FormatDate(now)));
  time_->setText(QString::fromStdString(platform::FormatTime(now)));
}

// The free text takes what the fixed sections and two gaps leave: at a width of 600 it starts at
// 107 and is 600 - 105 - 70 - 4 = 421 wide, ending 2 pixels before the time at 530.
void StatusBar::resizeEvent(QResizeEvent*) {
  const int h = height();
  date_->setGeometry(0, 0, kDateWidth, h);
  time_->setGeometry(width() - kTimeWidth, 0, kTimeWidth, h);
  free_->setGeometry(kDateWidth + kGap, 0, width() - kDateWidth - kTimeWidth - 2 * kGap, h);
}

}  // namespace app
