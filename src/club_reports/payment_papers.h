// The payment register's papers: the payment attestation a parent hands to a works council
// (one page per member and season, naming that member's own amounts only, also for a payment
// shared with the rest of a family) and the deposit slip that goes to the bank with the
// cheques. Both carry the club's letterhead.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "club/payment_deposit.h"
#include "club_reports/letterhead.h"
#include "pages/document.h"

namespace club_reports {

struct AttestationFor {
  int32_t member = 0;
  int season = 0;
};

// One attestation page (or more, for a long list of payments) per entry of `who`, made on
// `yyyymmdd`, from what `club` holds. Throws club::ClubError for a record that is not there.
std::unique_ptr<pages::Document> LayAttestations(const club::ClubPayments& club, const ClubDetails& details,
                                                 const std::vector<AttestationFor>& who, const std::string& yyyymmdd,
                                                 const reports::ReportPictures& pictures);

// The deposit slip `slip` of `cheques`, made on `yyyymmdd`: number, bank, drawer and amount of
// each, their count and total.
std::unique_ptr<pages::Document> LayDepositSlip(const std::vector<club::Cheque>& cheques, int codePage,
                                                const ClubDetails& details, const std::string& slip,
                                                const std::string& yyyymmdd, const reports::ReportPictures& pictures);

// The file name an attestation is saved under: "Attestation DUPONT Jean 2026-2027.pdf".
std::string AttestationFileName(const club::ClubPayments& club, const AttestationFor& who);

}  // namespace club_reports
