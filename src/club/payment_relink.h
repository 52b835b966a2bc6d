// Payments and family members found again after another program packed or rewrote
// Tatamix.dbf, as the season register's rows are (docs/CLUB_REGISTER.md, "The link to a
// member"): a row whose record no longer holds its member is given the one live member with
// its fingerprint, or, when nobody has it, keeps its record when two of the three parts still
// agree (a corrected name or birth date) and takes the record's fingerprint.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace club {

struct PaymentRelink {
  int relinked = 0;  // moved to another record number
  int renamed = 0;   // same record, fingerprint brought up to date
  std::vector<std::string> unmatched;  // "Reglements.dbf: row 3 is DUPONT Jean (12/03/1990)"
};

// Relinks the rows of Reglements.dbf and Familles.dbf of `folder` (those present), each under
// its record's lock. Throws ClubError.
PaymentRelink RelinkPaymentRows(const std::filesystem::path& folder);

}  // namespace club
