// The reports' decoration. Ours are drawn here, pixel by pixel, and compressed once per run;
// a club's own logo.jpg or banniere.jpg in the data folder replaces ours when it decodes.
#include "reports/report_pictures.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "pictures/picture_codecs.h"
#include "pages/picture_pixels.h"

namespace reports {

using namespace pages;  // the page model these reports fill
namespace {

constexpr int kQuality = 90;
// A decoration file larger than this is not a picture meant for a report header.
constexpr std::uintmax_t kMaxPictureFile = 32u * 1024 * 1024;

struct Colour {
  double r, g, b;
};

Colour Mix(Colour a, Colour b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

template <typename Paint>
std::shared_ptr<const Picture> Draw(int width, int height, Paint paint) {
  pictures::RgbImage image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Colour c = paint(x, y);
      uint8_t* p = image.pixels.data() + (static_cast<size_t>(y) * width + x) * 3;
      p[0] = static_cast<uint8_t>(std::lround(std::clamp(c.r, 0.0, 255.0)));
      p[1] = static_cast<uint8_t>(std::lround(std::clamp(c.g, 0.0, 255.0)));
      p[2] = static_cast<uint8_t>(std::lround(std::clamp(c.b, 0.0, 255.0)));
    }
  }
  auto picture = std::make_shared<Picture>();
  picture->bytes = pictures::EncodeJpeg(image, kQuality);
  picture->widthPx = width;
  picture->heightPx = height;
  return picture;
}

constexpr Colour kPaper{255, 255, 255};
constexpr Colour kInk{73, 73, 73};
constexpr Colour kRed{178, 34, 34};

// A red disc in a grey ring on white: a plain emblem, no club's.
std::shared_ptr<const Picture> OurLogo() {
  return Draw(100, 100, [](int x, int y) {
    const double d = std::hypot(x - 49.5, y - 49.5);
    if (d < 30) return kRed;
    if (d < 34) return kPaper;
    if (d < 44) return kInk;
    if (d < 45) return Mix(kInk, kPaper, d - 44);
    return kPaper;
  });
}

// Grey bands fading to white towards the middle, a thin red line along the top.
std::shared_ptr<const Picture> OurBanner() {
  return Draw(649, 81, [](int x, int y) {
    if (y < 3) return kRed;
    const double t = std::abs(x - 324.0) / 324.0;
    return Mix(kPaper, Mix(kInk, kPaper, 0.35), t * t);
  });
}

// An upright strip: grey fading downwards, red at the foot.
std::shared_ptr<const Picture> OurSide() {
  return Draw(57, 321, [](int x, int y) {
    if (y > 300) return kRed;
    (void)x;
    return Mix(kInk, kPaper, y / 300.0);
  });
}

const ReportPictures& Ours() {
  static const ReportPictures pictures{OurLogo(), OurBanner(), OurSide()};
  return pictures;
}

// The club's picture `name` in `folder`, or null when absent, unreadable or not a picture.
std::shared_ptr<const Picture> ClubPicture(const std::filesystem::path& folder, const char* name) {
  if (folder.empty()) return nullptr;
  const std::filesystem::path path = folder / name;
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size == 0 || size > kMaxPictureFile) return nullptr;
  std::ifstream in(path, std::ios::binary);
  auto picture = std::make_shared<Picture>();
  picture->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) return nullptr;
  const PicturePixels pixels = DecodePicture(*picture);
  if (pixels.Empty()) return nullptr;
  picture->widthPx = pixels.width;
  picture->heightPx = pixels.height;
  return picture;
}

}  // namespace

ReportPictures LoadReportPictures(const std::filesystem::path& dataFolder) {
  ReportPictures pictures = Ours();
  if (auto logo = ClubPicture(dataFolder, "logo.jpg")) pictures.logo = std::move(logo);
  if (auto banner = ClubPicture(dataFolder, "banniere.jpg")) pictures.banner = std::move(banner);
  return pictures;
}

}  // namespace reports
