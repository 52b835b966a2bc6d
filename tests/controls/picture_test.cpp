// Where the photo box draws a picture of any size.
#include <gtest/gtest.h>

#include "controls/picture_decoder.h"

namespace controls {
namespace {

TEST(CentredPart, CentresSmallPicturesAndClipsLargeOnes) {
  struct Case {
    int width, height;
    VisiblePart part;
  };
  for (const Case& c : {Case{640, 480, {259, 174, 0, 0, 122, 131}}, Case{50, 40, {0, 0, 36, 45, 50, 40}},
                        Case{123, 131, {0, 0, 0, 0, 122, 131}}, Case{0, 0, {0, 0, 61, 65, 0, 0}}})
    EXPECT_EQ(CentredPart(c.width, c.height, 122, 131), c.part) << c.width << " x " << c.height;
}

}  // namespace
}  // namespace controls
