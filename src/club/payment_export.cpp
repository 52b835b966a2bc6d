// Payments to CSV: the columns in one table, each value in the French spreadsheet form.
#include "club/payment_export.h"

#include <algorithm>

#include "club/money.h"
#include "club/payment_balance.h"
#include "platform/codepage.h"
#include "platform/file_place.h"

namespace club {
namespace {

// Quotes a cell only when it has to, doubling the quotes inside: a;"b" becomes "a;""b""". Without
// this a ';' in a note would push the following columns out of place.
std::string Cell(const std::string& text) {
  if (text.find_first_of(";\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

const char* AidWord(AidStatus aid) {
  switch (aid) {
    case AidStatus::kAwaiting: return "à rembourser";
    case AidStatus::kRepaid: return "remboursée";
    // No aid gives an empty cell, through the return after the switch.
    case AidStatus::kNone: break;
  }
  return "";
}

}  // namespace

std::string PaymentsCsv(const std::vector<PaymentRow>& rows, int codePage) {
  // The UTF-8 byte-order mark, by which spreadsheets recognise the encoding and show the accents
  // correctly.
  std::string out = "\xEF\xBB\xBF";
  out += "Date;Saison;Membre;Nom;Prénom;Montant;Mode;Numéro;Banque;Encaissable le;Remis le;Bordereau;Payeur;Famille;"
         "Paiement partagé;Aide;Note\r\n";
  // Converts from the table's code page first and quotes afterwards, so Cell works on the UTF-8
  // text that is written.
  auto text = [&](const std::string& bytes) { return Cell(platform::ToUtf8(codePage, bytes)); };
  for (const PaymentRow& r : rows) {
    // The order must match the 17 names of the heading line: nothing ties a value to its column
    // except its position.
    const std::string cells[] = {
        DisplayDate(r.received),
        std::to_string(r.season),
        std::to_string(r.member),
        text(r.fingerprint.surname),
        text(r.fingerprint.firstName),
        // No thousands blanks: accounting tools read "1250,00", not "1 250,00".
        [&] {
          std::string n = FormatAmountNumber(r.cents);
          // Removes the two bytes of U+00A0 one at a time. The rest is digits, a comma and perhaps
          // a '-', all ASCII, so no other character can lose a byte: 125000 cents becomes
          // "1250,00".
          std::erase(n, '\xC2');
          std::erase(n, '\xA0');
          return n;
        }(),
        MethodCaption(r.method),
        text(r.number),
        text(r.bank),
        DisplayDate(r.cashOn),
        DisplayDate(r.deposited),
        text(r.slip),
        text(r.payer),
        r.family ? std::to_string(r.family) : std::string(),
        r.group,
        AidWord(r.aid),
        text(r.note),
    };
    bool first = true;
    for (const std::string& c : cells) {
      if (!first) out += ';';
      out += c;
      first = false;
    }
    out += "\r\n";
  }
  return out;
}

int ExportSeasonPayments(const std::filesystem::path& folder, int season, const std::filesystem::path& target) {
  // Outside the try block, so a reading error keeps its own message and is not reported as a
  // failure to write.
  const ClubPayments club = ReadClubPayments(folder);
  std::vector<PaymentRow> rows;
  for (const PaymentRow& r : club.payments)
    if (r.season == season) rows.push_back(r);
  std::stable_sort(rows.begin(), rows.end(), [](const PaymentRow& a, const PaymentRow& b) {
    // Payments received on the same day follow their row number in the register, so the order does
    // not change from one export to the next.
    return a.received != b.received ? a.received < b.received : a.row < b.row;
  });
  try {
    platform::WriteFileAside(target, PaymentsCsv(rows, club.codePage));
  } catch (const std::exception& e) {
    throw ClubError("cannot write " + target.string() + " (" + e.what() + "); nothing was written; free some space "
                    "or choose another folder");
  }
  return static_cast<int>(rows.size());
}

}  // namespace club
