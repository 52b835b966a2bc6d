// stats: the club's figures for a season and a selection as one JSON object, for a club's
// web page or the federation's forms. Each breakdown is a list of {label, count, share}
// (share in percent, one decimal), the pyramid a list of bands with a count per sex, the
// trend a list of seasons.
#include <ostream>

#include "admin/admin_command.h"
#include "club/age_category.h"
#include "club/club_figures.h"
#include "club/companion_table.h"
#include "club/rollover.h"

namespace admin {
namespace {

namespace fs = std::filesystem;

// A share in tenths of a percent as a JSON number: 125 → 12.5.
std::string ShareNumber(int tenths) { return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10); }

// The leading comma means the object must already hold a member when this is called. The key is
// written as it stands, so it must need no JSON escaping, while labels go through JsonString. A
// breakdown without lines still gives its key, with an empty list.
void AppendBreakdown(std::string& out, const char* key, const club::Breakdown& b) {
  out += ",\"";
  out += key;
  out += "\":[";
  for (size_t i = 0; i < b.lines.size(); ++i) {
    const club::FigureLine& line = b.lines[i];
    if (i > 0) out += ',';
    // The share is reckoned against b.total, not against a sum of the lines made here.
    out += "{\"label\":" + JsonString(line.label) + ",\"count\":" + std::to_string(line.Count()) +
           ",\"share\":" + ShareNumber(club::ShareTenths(line.Count(), b.total)) + "}";
  }
  out += ']';
}

// Wrong options end as UsageError and failures to read the club's data as AdminError. The whole
// object is built in memory first, so either error leaves nothing on out.
int RunStats(const Args& args, std::ostream& out) {
  RejectOperands(args);
  const fs::path folder = DataFolder(args);
  club::FiguresRequest request;
  // Without --season the request keeps the season it was constructed with. A value that
  // ParseSeasonYear refuses stops the command before any table is read.
  if (auto season = args.Value("--season")) {
    std::optional<int> year = club::ParseSeasonYear(*season);
    if (!year) throw UsageError("--season takes a season's first year (2000 to 9998), not \"" + *season + "\"");
    request.season = *year;
  }
  if (auto filter = FilterOption(args)) request.filter = *filter;
  club::Figures f;
  // A filter that does not parse is the caller's mistake, so it is told apart from the other club
  // errors and reported as wrong usage.
  try {
    f = club::ReadFigures(folder, request);
  } catch (const club::FilterError& e) {
    throw UsageError(std::string("the filter does not parse: ") + e.what());
  } catch (const club::ClubError& e) {
    throw AdminError(e.what());
  }
  // Opening with the member count is what lets each AppendBreakdown begin with a comma.
  std::string json = "{\"members\":" + std::to_string(f.members.size());
  AppendBreakdown(json, "by_category", f.byCategory);
  AppendBreakdown(json, "by_sex", f.bySex);
  AppendBreakdown(json, "by_belt", f.byBelt);
  AppendBreakdown(json, "by_town", f.byTown);
  AppendBreakdown(json, "by_nationality", f.byNationality);
  json += ",\"pyramid\":[";
  for (size_t i = 0; i < f.pyramid.bands.size(); ++i) {
    const club::PyramidBand& band = f.pyramid.bands[i];
    if (i > 0) json += ',';
    json += "{\"band\":" + JsonString(band.label) + ",\"counts\":{";
    size_t total = 0;
    // The counts and the sexes' names are matched by index, so pyramid.sexes needs an entry for
    // each list in band.bySex. Lists of 3 and 2 members are written as those two counts, then as a
    // total of 5.
    for (size_t s = 0; s < band.bySex.size(); ++s) {
      if (s > 0) json += ',';
      json += JsonString(f.pyramid.sexes[s]) + ":" + std::to_string(band.bySex[s].size());
      total += band.bySex[s].size();
    }
    json += "},\"total\":" + std::to_string(total) + "}";
  }
  // The three movements are lists of members here and only their sizes are written; the trend
  // below holds ready-made numbers.
  json += "],\"new\":" + std::to_string(f.added.size()) + ",\"renewed\":" + std::to_string(f.renewed.size()) +
          ",\"lapsed\":" + std::to_string(f.lapsed.size()) + ",\"seasons\":[";
  for (size_t i = 0; i < f.seasons.size(); ++i) {
    const club::SeasonTrend& s = f.seasons[i];
    if (i > 0) json += ',';
    json += "{\"season\":" + std::to_string(s.season) + ",\"name\":" + JsonString(club::SeasonName(s.season)) +
            ",\"members\":" + std::to_string(s.members) + ",\"new\":" + std::to_string(s.added) +
            ",\"renewed\":" + std::to_string(s.renewed) + ",\"lapsed\":" + std::to_string(s.lapsed) + "}";
  }
  json += "]}\n";
  out << json;
  out.flush();
  return kExitOk;
}

const platform::Option kOptions[] = {
    kDataOption,
    {"--season", "YYYY", "the season's first year (default the current season)"},
    {"--filter", "EXPR", "counts the members EXPR selects, as the program's filters do"},
};

}  // namespace

const Command kStatsCommand = {"stats", "stats [--data DIR] [--season YYYY] [--filter EXPR]",
                               "Prints the club's figures for a season as one JSON object.",
                               "stats --season 2026 --filter \"CATEGORIE='Pupilles'\"", kOptions, RunStats};

}  // namespace admin
