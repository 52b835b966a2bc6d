// The product panel shared by the splash window and the about box: a white-to-maroon
// gradient filling a 372 × 234 window, the emblem at the centre, "Karate" at the top left,
// the shadowed "TATAMIX" across the middle and a smaller "TATAMIX" at the bottom right.
#pragma once

#include "app/gradient_panel.h"

class QLabel;

namespace app {

class BrandPanel : public GradientPanel {
 public:
  explicit BrandPanel(QWidget* parent);

  QLabel* picture() const { return picture_; }
  ShadowLabel* title() const { return title_; }

 private:
  QLabel* picture_;
  ShadowLabel* title_;
};

}  // namespace app
