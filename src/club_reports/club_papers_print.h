// The club's papers of a selection as one choice for the print command and the windows: the
// paper, its options read from their texts (the command line's words, the windows' boxes),
// and the document laid out for them.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "club_reports/address_labels.h"
#include "pages/document.h"
#include "reports/report_pictures.h"

namespace data {
class DataSet;
}

namespace club_reports {

// A paper or an option that cannot be: the message says what is expected (English, for the
// command line; the windows offer only valid choices).
class PaperError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class ClubPaper { kCards, kLabels, kPhotos, kAttendance };
// "cards", "labels", "photos", "attendance"; PaperError otherwise.
ClubPaper PaperNamed(const std::string& name);

struct PaperOptions {
  bool singleCards = false;               // cards: one per page instead of 10 per A4 sheet
  LabelSheet sheet = LabelSheet::k3x7;    // labels
  int start = 1;                          // labels: the first label position used (from 1)
  int columns = 4, rows = 5;              // photos
  std::string className;                  // attendance (UTF-8)
  int year = 0, month = 0;                // attendance
};

// The option texts as given (absent ones nullopt).
struct PaperArguments {
  std::optional<std::string> sheet;  // cards 2x5|1x1, labels 3x7|2x7
  std::optional<std::string> start;  // labels 1 … the sheet's labels
  std::optional<std::string> grid;   // photos CxR, 1 to 8 columns, 1 to 10 rows
  std::optional<std::string> className, month;  // attendance, both needed; month YYYY-MM
};
// Throws PaperError for an option the paper does not take or a value it cannot have.
PaperOptions ReadPaperOptions(ClubPaper paper, const PaperArguments& arguments);

struct PaperRequest {
  std::filesystem::path folder;  // the data folder
  ClubPaper paper = ClubPaper::kCards;
  PaperOptions options;
  data::DataSet* view = nullptr;  // the selection (cards, labels, photos), from its first record
  std::function<int32_t()> recordOf;  // the record number in Tatamix.dbf the view stands on
  bool currentOnly = false;       // only the record the view stands on
};

// Throws PaperError for an attendance sheet of a class that does not exist, club::ClubError
// for a register that cannot be read.
std::unique_ptr<pages::Document> LayClubPaper(const PaperRequest& request, const reports::ReportPictures& pictures);

}  // namespace club_reports
