// A season's payments as CSV for the club's accounting tool: one line per payment row, in the
// French spreadsheet form (UTF-8 with a byte-order mark, ';' between columns, decimal comma,
// dates dd/MM/yyyy, text quoted when it holds ';', '"' or a line break). The columns, in order
// (README.md lists them too):
//   Date;Saison;Membre;Nom;Prénom;Montant;Mode;Numéro;Banque;Encaissable le;Remis le;Bordereau;
//   Payeur;Famille;Paiement partagé;Aide;Note
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "club/payment_register.h"

namespace club {

// The CSV text of `rows` (those of the season, as the caller chose them), names in `codePage`.
std::string PaymentsCsv(const std::vector<PaymentRow>& rows, int codePage);

// Writes the payments of `season` in `folder` to `target` (aside, then put in place). Returns
// the number of payments written. Throws ClubError.
int ExportSeasonPayments(const std::filesystem::path& folder, int season, const std::filesystem::path& target);

}  // namespace club
