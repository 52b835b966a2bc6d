#include "controls/picture_decoder.h"

#include <algorithm>

namespace controls {

VisiblePart CentredPart(int imageWidth, int imageHeight, int boxWidth, int boxHeight) {
  // Integer halves truncate towards zero, as the box's own arithmetic does.
  auto axis = [](int image, int box, int& source, int& target, int& length) {
    int origin = (box - image) / 2;  // where the picture's first pixel falls in the box
    source = origin < 0 ? -origin : 0;
    target = origin > 0 ? origin : 0;
    length = std::max(0, std::min(image - source, box - target));
  };
  VisiblePart part;
  axis(imageWidth, boxWidth, part.sourceX, part.boxX, part.width);
  axis(imageHeight, boxHeight, part.sourceY, part.boxY, part.height);
  return part;
}

}  // namespace controls
