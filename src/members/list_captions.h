// The two captions of the member list report that say what the printed list holds: the
// season caption ReportLabel28 and the selection caption ReportLabel36. The filter commands
// write them; the report reads them when it prints. Texts are ANSI (Windows-1252).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace members {

class ListCaptions {
 public:
  static constexpr const char* kAllSeasons = "TOUTES SAISONS";
  static constexpr const char* kAllBelts = " TOUTES CEINTURES";

  ListCaptions() = default;
  ListCaptions(const ListCaptions&) = delete;
  ListCaptions& operator=(const ListCaptions&) = delete;

  // Season caption: "TOUTES SAISONS" or "SAISON 2007 - 2008".
  const std::string& ReportLabel28() const { return season_; }
  // Selection caption: " TOUTES CEINTURES", "CATEGORIES PUPILLES", "CEINTURES NOIRES".
  const std::string& ReportLabel36() const { return selection_; }
  void SetReportLabel28(std::string_view text);
  void SetReportLabel36(std::string_view text);
  // Both back to their design values.
  void Reset();

  // Called after either caption changed (a report open on screen may follow it).
  std::function<void()> OnChange;

 private:
  void Changed();

  std::string season_ = kAllSeasons;
  std::string selection_ = kAllBelts;
};

}  // namespace members
