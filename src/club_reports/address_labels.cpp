// The label: 4 mm inside its edges, the name in bold, then the address (its own line breaks
// kept, up to three lines), then the postal code and the town in capitals; 10 pt on the wide
// labels, 9 pt on the narrow ones. The sheets' geometry is the usual one of A4 label sheets
// (3 × 7: 7.2 mm left, 15.15 mm top, 2.5 mm between columns; 2 × 7: 4.65 mm left, 2.5 mm
// between columns).
#include "club_reports/address_labels.h"

#include <map>
#include <set>

#include "club/attendance_texts.h"
#include "club/family_register.h"
#include "club_reports/grid_document.h"
#include "platform/codepage.h"
#include "platform/locale.h"
#include "reports/sheet_layout.h"

namespace club_reports {
namespace {

constexpr LabelGeometry k3x7{3, 7, 63.5, 38.1, 7.2, 15.15, 66.0, 38.1};
constexpr LabelGeometry k2x7{2, 7, 99.1, 38.1, 4.65, 15.15, 101.6, 38.1};
constexpr double kInset = 4;
constexpr int kFamilyCodePage = 850;  // the register's tables

// The early return is needed: substr would throw if given npos as its start.
std::string Trimmed(std::string text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::vector<std::string> AddressLines(const PrintedMember& m) {
  std::vector<std::string> lines{m.surname + (m.firstName.empty() ? "" : " " + m.firstName)};
  size_t at = 0;
  int kept = 0;
  while (at <= m.address.size() && kept < 3) {
    // Either CR or LF ends a line, so CR LF yields an empty piece between the two; empty pieces
    // are dropped and do not count towards the three.
    size_t end = m.address.find_first_of("\r\n", at);
    if (end == std::string::npos) end = m.address.size();
    std::string line = m.address.substr(at, end - at);
    line.erase(0, line.find_first_not_of(' '));
    // For a line of spaces, the erase above has already emptied it; npos + 1 is then 0 and this
    // erase does nothing.
    line.erase(line.find_last_not_of(' ') + 1);
    if (!line.empty()) {
      lines.push_back(line);
      ++kept;
    }
    at = end + 1;
  }
  const std::string town = platform::AnsiToUtf8(platform::AnsiUpperCase(platform::Utf8ToAnsi(m.town)));
  std::string last = m.postalCode;
  // "69003" and "Lyon" give "69003 LYON"; either one alone stands without a space.
  if (!town.empty()) last += (last.empty() ? "" : " ") + town;
  if (!last.empty()) lines.push_back(last);
  return lines;
}

}  // namespace

std::vector<PrintedMember> OneLabelPerFamily(std::vector<PrintedMember> members, const std::filesystem::path& folder) {
  if (!club::FamilyRegister::Exists(folder)) return members;
  club::FamilyRegister reg(folder, false, false);
  // The pointers lead into the families vector below, which must therefore stay alive and
  // unchanged while the map is used.
  std::map<int32_t, const club::Family*> familyOf;  // by member record, links that hold
  const std::vector<club::Family> families = reg.Families();
  for (const club::Family& f : families) {
    // A family with neither address nor town cannot supply a label, so its members keep their own.
    if (Trimmed(f.address).empty() && Trimmed(f.town).empty()) continue;
    for (const club::FamilyMember& fm : f.members) familyOf[fm.member] = &f;
  }
  std::vector<PrintedMember> out;
  std::set<int32_t> labelled;  // families already given their label
  for (PrintedMember& m : members) {
    auto found = familyOf.find(m.recNo);
    const club::Family* f = found == familyOf.end() ? nullptr : found->second;
    // The map is keyed by record number alone; the link holds only if the fingerprint matches too.
    // Otherwise the number may now belong to someone else, who gets a personal label.
    bool holds = false;
    if (f)
      for (const club::FamilyMember& fm : f->members) holds = holds || (fm.member == m.recNo && fm.fingerprint == m.fingerprint);
    if (!holds) {
      out.push_back(std::move(m));
      continue;
    }
    // The family's label takes the place of its first listed member; later members are dropped
    // here.
    if (!labelled.insert(f->id).second) continue;
    PrintedMember label;
    label.recNo = m.recNo;
    const std::string payer = Trimmed(platform::ToUtf8(kFamilyCodePage, f->payer));
    // Without a payer, the label is addressed to the family under the surname of that first listed
    // member.
    label.surname = payer.empty() ? std::string(club::attendance_texts::kFamily) + " " + m.surname : payer;
    label.address = Trimmed(platform::ToUtf8(kFamilyCodePage, f->address));
    label.postalCode = Trimmed(platform::ToUtf8(kFamilyCodePage, f->postalCode));
    label.town = Trimmed(platform::ToUtf8(kFamilyCodePage, f->town));
    out.push_back(std::move(label));
  }
  return out;
}

const LabelGeometry& GeometryOf(LabelSheet sheet) { return sheet == LabelSheet::k3x7 ? k3x7 : k2x7; }

// `start` counts from 1, and the grid receives start - 1: 1 gives 0, 4 gives 3.
std::unique_ptr<pages::Document> LayAddressLabels(std::vector<PrintedMember> members, LabelSheet sheet, int start) {
  const LabelGeometry& g = GeometryOf(sheet);
  Grid grid;
  grid.left = g.left;
  grid.top = g.top;
  grid.cellWidth = g.width;
  grid.cellHeight = g.height;
  grid.pitchX = g.pitchX;
  grid.pitchY = g.pitchY;
  grid.columns = g.columns;
  grid.rows = g.rows;
  const double points = sheet == LabelSheet::k3x7 ? 9 : 10;
  const double lineHeight = points * 0.53;  // 10 pt: 5.3 mm
  // The drawing callback outlives this function inside the document, so it shares ownership of the
  // members; copies of the callback share the one list.
  auto shared = std::make_shared<std::vector<PrintedMember>>(std::move(members));
  auto document = std::make_unique<GridDocument>(
      grid, static_cast<int>(shared->size()), start - 1, [shared, g, points, lineHeight](std::vector<pages::Item>& items, int index) {
        const std::vector<std::string> lines = AddressLines((*shared)[static_cast<size_t>(index)]);
        const double height = lineHeight * static_cast<double>(lines.size());
        // Centres the block vertically but never starts above the inset. Four lines at 9 pt take 4
        // × 4.77 = 19.08 mm, so y starts at (38.1 - 19.08) / 2 = 9.51.
        double y = std::max(kInset, (g.height - height) / 2);
        for (size_t i = 0; i < lines.size(); ++i, y += lineHeight)
          items.push_back(reports::sheet::Text({kInset, y, g.width - 2 * kInset, lineHeight}, lines[i], points,
                                               pages::Align::kLeft, i == 0));
      });
  document->SetFacts({club::attendance_texts::kLabelsDocument, {}, false});
  return document;
}

}  // namespace club_reports
