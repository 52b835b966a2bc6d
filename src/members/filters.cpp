// Filter texts are built from the chosen or typed value, quoted so that the value reaches the
// parser whole; both views receive the same text. The captions are written last, once the
// views show what they say.
#include "members/filters.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>

#include "dbf/dataset/dbf_dataset.h"
#include "members/member_messages.h"
#include "members/member_views.h"
#include "members/pick_lists.h"
#include "platform/locale.h"
#include "platform/regional.h"

namespace members {
namespace {

constexpr const char* kSeasonCaptionHead = "SAISON ";
constexpr const char* kSeasonCaptionJoin = " - ";
constexpr const char* kAnd = " AND ";

struct WindowFilterDef {
  const char* field;
  const char* equals;  // the sex filter has no blank before its equals sign
};

// The enum value is the row number, so the rows must stay in the order of WindowFilter.
const WindowFilterDef& DefOf(WindowFilter filter) {
  static const WindowFilterDef defs[] = {
      {"NOM", " ="},     // kNom
      {"SEXE", "="},     // kSexe
      {"NATION", " ="},  // kNation
      {"VILLE", " ="},   // kVille
  };
  return defs[static_cast<int>(filter)];
}

// As the program's integer conversion reads a text: decimal or $hex, surrounding blanks,
// 32 bits.
int32_t ToYear(std::string_view text) {
  std::optional<int64_t> value = platform::ParseInteger(text);
  // Compared in 64 bits, before the cast could cut the value down: 2147483648 is refused here,
  // while $7D7 passes as 2007.
  if (!value || *value < std::numeric_limits<int32_t>::min() || *value > std::numeric_limits<int32_t>::max())
    throw MemberError(FormatMessage(MemberMessage::kNotAnInteger, text));
  return static_cast<int32_t>(*value);
}

}  // namespace

std::string QuotedValue(std::string_view value) {
  // DUPONT becomes 'DUPONT', and L'HAY becomes "L'HAY", because its apostrophe would otherwise end
  // the text early.
  char quote = value.find('\'') != std::string_view::npos && value.find('"') == std::string_view::npos ? '"' : '\'';
  std::string out;
  out.reserve(value.size() + 2);
  out += quote;
  out += value;
  out += quote;
  return out;
}

std::string FilterText(std::string_view field, std::string_view equals, std::string_view value) {
  std::string out(field);
  out += equals;
  out += QuotedValue(value);
  return out;
}

MemberFilters::MemberFilters(dbf::DbfDataset& dbf1, dbf::DbfDataset& dbfCopy, ListCaptions& captions)
    : dbf1_(dbf1), dbfCopy_(dbfCopy), captions_(captions) {}

MemberFilters::MemberFilters(MemberViews& views, ListCaptions& captions)
    : MemberFilters(views.Dbf1(), views.DbfCopy(), captions) {}

// Both texts are set before either view is switched on, so if SetFilter throws for a text, the two
// switches below are not reached.
void MemberFilters::FilterBoth(const std::string& text) {
  dbf1_.SetFilter(text);
  dbfCopy_.SetFilter(text);
  dbf1_.SetFilteredAndRefresh(true);  // switch and refresh in one walk of each view
  dbfCopy_.SetFilteredAndRefresh(true);
}

void MemberFilters::MenuFilter(const FilterMenu& menu, int entry, const BoxTexts& boxes) {
  const PickList* values = FindPickList(menu.field);
  if (!values || entry < 0 || static_cast<size_t>(entry) >= values->items.size())
    throw std::out_of_range("filter menu entry");
  {
    // What the main view's boxes and grid show is read once the views are filtered, not the
    // whole table between the two switches; the caption below reads the boxes after that.
    // An edit is ended first, in the boxes' sight, as the first switch would end it.
    dbf1_.CheckBrowseMode();
    data::ControlsDisabler held(dbf1_);
    UnfilterBoth();
    FilterBoth(FilterText(menu.field, " =", values->items[static_cast<size_t>(entry)]));
  }
  captions_.SetReportLabel28(ListCaptions::kAllSeasons);
  captions_.SetReportLabel36(menu.captionHead + platform::AnsiUpperCase(boxes.Text(menu.field)));
}

void MemberFilters::UnfilterBoth() {
  dbf1_.SetFiltered(false);
  dbfCopy_.SetFiltered(false);
}

void MemberFilters::YearFilter(std::string_view text) {
  // The conversion comes first, so a text that is no year throws before a view or caption is
  // touched. Holding the year in 64 bits lets year + 1 go past the 32-bit limit: 2147483647 gives
  // 2147483648 in the caption.
  int64_t year = ToYear(text);
  FilterBoth(FilterText("SAISON", " =", text));
  captions_.SetReportLabel28(kSeasonCaptionHead + std::to_string(year) + kSeasonCaptionJoin + std::to_string(year + 1));
  captions_.SetReportLabel36(ListCaptions::kAllBelts);
}

// The sex window with F gives SEXE='F'. Both captions return to their general texts, so one left
// by an earlier season or belt filter does not stay on the report.
void MemberFilters::FieldFilter(WindowFilter field, std::string_view value) {
  const WindowFilterDef& def = DefOf(field);
  FilterBoth(FilterText(def.field, def.equals, value));
  captions_.SetReportLabel28(ListCaptions::kAllSeasons);
  captions_.SetReportLabel36(ListCaptions::kAllBelts);
}

void MemberFilters::RemoveFilter() {
  dbf1_.SetFiltered(false);
  // Cancel is called only in the Edit and Insert states; a view that is merely browsing goes
  // straight to the refresh.
  if (dbf1_.State() == data::DataSetState::Edit || dbf1_.State() == data::DataSetState::Insert) dbf1_.Cancel();
  dbf1_.Refresh();
}

void MemberFilters::Initialise() {
  dbf1_.SetFiltered(false);
  dbf1_.Refresh();
  captions_.Reset();
}

void MemberFilters::UnfilterMain() {
  dbf1_.SetFiltered(false);
}

void MemberFilters::ShowNamesakes(const BoxTexts& boxes) {
  const std::string text =
      FilterText("NOM", " =", boxes.Text("NOM")) + kAnd + FilterText("PRENOM", " =", boxes.Text("PRENOM"));
  dbf1_.CheckBrowseMode();
  data::ControlsDisabler held(dbf1_);
  UnfilterBoth();
  FilterBoth(text);
}

}  // namespace members
