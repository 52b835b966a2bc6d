/*
 * Builds a fixed panel of 372 by 234 pixels with a white and maroon gradient, an emblem and three
 * captions. All the work is done in the constructor, and Qt's parent ownership frees the children.
 */
#include "app/brand_panel.h"

#include <QLabel>

#include "app/pictures.h"

namespace app {

BrandPanel::BrandPanel(QWidget* parent) : GradientPanel(Qt::white, pictures::kMaroon, Qt::Vertical, parent) {
  setObjectName(QStringLiteral("Panel1"));
  setGeometry(0, 0, 372, 234);

  // Created before the captions because later siblings are drawn on top: the title, from 76 to 158
  // down, crosses the emblem, which runs from 32 to 202.
  picture_ = new QLabel(this);
  picture_->setObjectName(QStringLiteral("Image1"));
  picture_->setGeometry(90, 32, 191, 170);
  picture_->setPixmap(pictures::Emblem(QSize(191, 170)));

  auto* karate = new ShadowLabel(QStringLiteral("Karate"), DisplayFont(QStringLiteral("Kanji H"), 29, false), Qt::white,
                                 Qt::transparent, 0, this);
  karate->setObjectName(QStringLiteral("Label1"));
  karate->setGeometry(26, 12, 110, 36);

  title_ = new ShadowLabel(QStringLiteral("TATAMIX"), DisplayFont(QStringLiteral("Scooby Doo"), 72, true), Qt::white,
                           pictures::kMaroon, 3, this);
  title_->setObjectName(QStringLiteral("TitleLabel1"));
  title_->setGeometry(43, 76, 285, 82);

  auto* small = new ShadowLabel(QStringLiteral("TATAMIX"), DisplayFont(QStringLiteral("Kanji H"), 21, false), Qt::white,
                                Qt::transparent, 0, this);
  small->setObjectName(QStringLiteral("Label2"));
  // Starts at 209 across, which leaves the lower left corner free for AboutBox's version label,
  // ending at 162.
  small->setGeometry(209, 204, 150, 26);
}

}  // namespace app
