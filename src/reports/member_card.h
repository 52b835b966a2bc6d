// The member card: one page with every detail of the member the main view stands on. The
// card is made once and keeps its two captions from one run to the next.
#pragma once

#include "pages/document.h"
#include "reports/report_pictures.h"

#include <memory>
#include <string>
#include <string_view>

namespace data {
class DataSet;
}

namespace reports {

class MemberCard {
 public:
  // Title ReportLabel28 and belt caption ReportLabel36, UTF-8, design texts until the first run.
  const std::string& Title() const { return title_; }
  const std::string& BeltCaption() const { return beltCaption_; }

  // Fills both captions from the season and belt boxes (ANSI texts as the boxes show them).
  // A season that is not a whole number throws "'abc' n'est pas une valeur entière correcte"
  // and leaves both captions as they were.
  void Prepare(std::string_view seasonText, std::string_view beltText);

  // The card of the current record of `dbf1` (the member view); reads, never moves it.
  std::unique_ptr<pages::Document> Lay(data::DataSet& dbf1, const ReportPictures& pictures) const;

 private:
  std::string title_ = "Fiche de l' adhérent";
  std::string beltCaption_ = "CEINTURES";
};

}  // namespace reports
