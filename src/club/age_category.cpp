#include "club/age_category.h"

#include "platform/codepage.h"

namespace club {
namespace {

struct Band {
  int oldest;  // age in the season's second year
  const char* category;  // UTF-8
};

// Youngest first; a member belongs to the first band whose oldest age is not below theirs.
constexpr Band kBands[] = {{7, "Poussins 1"}, {9, "Poussins 2"}, {11, "Pupilles"}, {13, "Benjamins"},
                           {15, "Minimes"},    {17, "Cadets"},    {20, "Juniors"}};
constexpr int kYoungest = 6;
constexpr const char* kSeniors = "Séniors";
constexpr const char* kVeterans = "Vétérans";

}  // namespace

std::string CategoryForSeason(int birthYear, int season, std::string_view current) {
  if (birthYear <= 0) return std::string(current);
  const int age = season + 1 - birthYear;
  if (age < kYoungest) return std::string(current);
  for (const Band& band : kBands)
    if (age <= band.oldest) return platform::Utf8ToAnsi(band.category);
  if (current == platform::Utf8ToAnsi(kVeterans)) return std::string(current);
  return platform::Utf8ToAnsi(kSeniors);
}

std::string SeasonName(int season) {
  return "SAISON " + std::to_string(season) + " - " + std::to_string(season + 1);
}

}  // namespace club
