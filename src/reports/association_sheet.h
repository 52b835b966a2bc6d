// The association sheet: the club's details from the association record, printed from the
// association window. It keeps its title from one run to the next.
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

class AssociationSheet {
 public:
  // Title ReportLabel28, UTF-8.
  const std::string& Title() const { return title_; }

  // "SAISON " + the season year box's text + " - " + the next year. A text that is not a
  // whole number throws "'%s' n'est pas une valeur entière correcte", title unchanged.
  void Prepare(std::string_view seasonYearText);

  // The sheet of the current record of the association dataset.
  std::unique_ptr<pages::Document> Lay(data::DataSet& association, const ReportPictures& pictures) const;

 private:
  std::string title_ = "Fiche de l' association";
};

}  // namespace reports
