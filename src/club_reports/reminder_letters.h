// The reminder letters of the papers of a season: one A4 page per member with a document
// missing or expiring, or one per family for the members of a family (Familles.dbf), under
// the club's letterhead, addressed to the member (to the parents of a minor) at the member
// record's address, or to the family's payer at its address, listing what to hand in and why.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "club/document_register.h"
#include "club/family_register.h"
#include "club_reports/letterhead.h"
#include "pages/document.h"

namespace club_reports {

// One letter: UTF-8 texts.
struct Reminder {
  std::string addressee;             // "Jean DUPONT", "Aux parents de Léa MARTIN"
  std::string address;               // lines separated by '\n'
  std::vector<std::string> missing;  // "Certificat médical : expire le 14/09/2027"
  bool blocksCompetition = false;    // one of them keeps the member out of competitions
};

// The families of `dataFolder` (none when it keeps no family register). Throws ClubError.
std::vector<club::Family> ReadFamilies(const std::filesystem::path& dataFolder);

// The letters of `selection` (entries of MissingPapers over `club`), in its order: the members
// of one of `families` share one letter, at the place of the first of them, each document
// named with the member's first name.
std::vector<Reminder> RemindersOf(const club::ClubPapers& club, const std::vector<club::MemberPapers>& selection,
                                  const std::vector<club::Family>& families = {});

// The pages of `letters` for `season`, dated `yyyymmdd`, from the club `details` with its
// `pictures`. A letter whose list does not fit one page goes on over the next.
std::unique_ptr<pages::Document> LayReminderLetters(const std::vector<Reminder>& letters, int season,
                                                    const ClubDetails& details, const reports::ReportPictures& pictures,
                                                    const std::string& yyyymmdd);

}  // namespace club_reports
