// The decoration every report shares: the logo, the banner and the association sheet's
// upright side picture. Ours are neutral pictures drawn for the program; a data folder that
// holds "logo.jpg" or "banniere.jpg" has the club's own replace them.
#pragma once

#include "pages/report_page.h"

#include <filesystem>
#include <memory>

namespace reports {

struct ReportPictures {
  std::shared_ptr<const pages::Picture> logo;    // 100 × 100 px
  std::shared_ptr<const pages::Picture> banner;  // 649 × 81 px
  std::shared_ptr<const pages::Picture> side;    // upright, for the association sheet
};

// Ours, or the club's from `dataFolder` where present and readable as a picture.
ReportPictures LoadReportPictures(const std::filesystem::path& dataFolder);

}  // namespace reports
