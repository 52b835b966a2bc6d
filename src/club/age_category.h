// The age category of a member for a season, by the age table the program prints (the age
// sheet of " Catégories d'âge"): the sheet for the season S - S+1 groups birth years by
// their distance from S+1: Poussins 6 to 9 (Poussins 1 the two younger years, Poussins 2 the
// two older), Pupilles 10-11, Benjamins 12-13, Minimes 14-15, Cadets 16-17, Juniors 18-20,
// Séniors 21 and over. Vétérans is the club's own choice among the Séniors and is kept.
#pragma once

#include <string>
#include <string_view>

namespace club {

// The category (ANSI, as the radio group stores it) for a member born in `birthYear`, in the
// season that starts in `season`; `current` (ANSI, trimmed) is returned when the sheet gives
// none (younger than 6, no birth date) or keeps the club's choice (Vétérans).
std::string CategoryForSeason(int birthYear, int season, std::string_view current);

// "SAISON 2026 - 2027", as the member card names a season.
std::string SeasonName(int season);

}  // namespace club
