// The club's figures for one season and one selection of members: counts and shares by age
// category, sex, belt, town and nationality, the age pyramid, new / renewed / lapsed members,
// the members of the last seasons, the grades passed and the fees due. Read in one pass over
// each table (Tatamix.dbf, Saisons.dbf, Grades.dbf, Reglements.dbf); free of widgets, shared by the statistics
// window, `tatamix-admin stats` and the annual report.
//
// Who is a member of season S: the season register's new and renewed rows of S whose link
// holds, and the live member records whose SAISON is S (members who joined after the
// re-registration have no row). A member is new in S when the register says so or, with no
// row, when not a member of S - 1; lapsed in S when a member of S - 1 and not of S. For the
// season a member record is in, its own sex, category, belt and fees count (they are kept up
// to date there); for earlier seasons, the register row's (as at registration). Town,
// nationality and birth date are always the record's. A member deleted in the program keeps
// its seasons before the one its record is in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "club/presence_register.h"

namespace club {

// One line of a breakdown: its label (UTF-8) and the record numbers of its members.
struct FigureLine {
  std::string label;
  std::vector<int32_t> members;
  int Count() const { return static_cast<int>(members.size()); }
};

// A breakdown of `total` members into lines; every member is in exactly one line.
struct Breakdown {
  std::vector<FigureLine> lines;
  int total = 0;
};

// The share of `count` in `total`, in tenths of a percent, rounded half up (0 when total is 0).
int ShareTenths(int count, int total);

// Age bands of five years (by age reached in the season's second year, as the category
// sheet counts), "80 et plus", then "non renseigné" for a missing birth date; each band
// split by sex, the sexes in the order of `sexes`.
struct PyramidBand {
  std::string label;
  std::vector<std::vector<int32_t>> bySex;  // parallel to Pyramid::sexes
};
struct Pyramid {
  std::vector<std::string> sexes;
  std::vector<PyramidBand> bands;
};

struct SeasonTrend {
  int season = 0;
  int members = 0, added = 0, renewed = 0, lapsed = 0;
};

// Sums of the fees due by the season's members, in cents, in the order of kFeeFields
// (child, adult, licence, flat, passport, reduction, total), and what the payment register
// holds as received for the season from the selection's members (when the club keeps one).
struct FeesDue {
  int members = 0;
  std::vector<int64_t> cents;
  std::optional<int64_t> collected;
};

struct Figures {
  int season = 0;
  std::vector<int32_t> members;  // record numbers, ascending
  Breakdown byCategory, bySex, byBelt, byTown, byNationality;
  Pyramid pyramid;
  std::vector<int32_t> added, renewed, lapsed;
  std::vector<SeasonTrend> seasons;  // oldest first, the last one `season`
  Breakdown grades;                  // grades obtained between 1 September and 31 August
  FeesDue fees;
  // Per class, the selection's presences from 1 September to 31 August, when the club keeps
  // presences (Presences.dbf).
  std::optional<std::vector<ClassAttendance>> attendance;
  // "NOM Prénom" (UTF-8) of every record number the figures name, indexed by record number.
  std::vector<std::string> names;
};

struct FiguresRequest {
  int season = 0;       // 0: the current season (the latest one a live member or the register names)
  std::string filter;   // an expression in the program's code page, as the filters take; empty: everyone
  int seasonCount = 10; // seasons in the trend, the chosen one last
};

// A filter that does not parse: the message is the parser's (UTF-8).
class FilterError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the figures of `folder`. Throws FilterError for a filter that does not parse, and
// ClubError for a member table or register that cannot be read.
Figures ReadFigures(const std::filesystem::path& folder, const FiguresRequest& request);

// The key towns are grouped under: blanks around dropped, then compared as the French
// collation does at its first level (case, accents, spaces and hyphens ignored), so
// " MONTARGIS", "Montargis" and "montargis" are one town. Empty for an empty town.
std::string TownKey(std::string_view utf8);

inline constexpr int kTopTowns = 15;

}  // namespace club
