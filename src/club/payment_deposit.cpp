// Cheques gathered for the bank and aid codes followed until the funder pays.
#include "club/payment_deposit.h"

#include <algorithm>
#include <map>

namespace club {

std::string Cheque::Drawer() const {
  const PaymentRow& r = First();
  if (!r.payer.empty()) return r.payer;
  return r.fingerprint.surname + " " + r.fingerprint.firstName;
}

// Works on the reading held in `club`, so cheques deposited since then still appear;
// DepositCheques checks each row again under its lock.
std::vector<Cheque> ChequesToCash(const ClubPayments& club, const std::string& yyyymmdd) {
  std::vector<Cheque> cheques;
  std::map<std::string, size_t> groups;
  for (const PaymentRow& r : club.payments) {
    if (r.method != PaymentMethod::kCheque || !r.deposited.empty()) continue;
    // Dates written yyyymmdd sort as text in calendar order, so a string comparison is enough.
    if (!yyyymmdd.empty() && !r.cashOn.empty() && r.cashOn > yyyymmdd) continue;
    if (!r.group.empty()) {
      // The index stored is the one the push_back below is about to fill. Later rows of the same
      // group find it and add to that cheque: 5000 and 3000 cents become one cheque of 8000. The
      // sort must stay after this loop, because it moves the cheques and makes these indexes
      // wrong.
      auto [at, fresh] = groups.try_emplace(r.group, cheques.size());
      if (!fresh) {
        cheques[at->second].rows.push_back(r);
        cheques[at->second].cents += r.cents;
        continue;
      }
    }
    cheques.push_back({{r}, r.cents});
  }
  std::stable_sort(cheques.begin(), cheques.end(), [](const Cheque& a, const Cheque& b) {
    // A cheque without a cash-on date takes its place by the date received.
    const std::string& ca = a.First().cashOn.empty() ? a.First().received : a.First().cashOn;
    const std::string& cb = b.First().cashOn.empty() ? b.First().received : b.First().cashOn;
    return ca != cb ? ca < cb : a.First().received < b.First().received;
  });
  return cheques;
}

std::string NextSlipNumber(const ClubPayments& club) {
  int64_t highest = 0;
  for (const PaymentRow& r : club.payments) {
    // Numbers containing anything but digits are skipped, and the limit of 12 digits keeps
    // std::stoll within range. Leading zeros count for nothing: after "0012" comes "13". With no
    // usable number the first slip is "1".
    if (r.slip.empty() || r.slip.size() > 12 || r.slip.find_first_not_of("0123456789") != std::string::npos) continue;
    highest = std::max<int64_t>(highest, std::stoll(r.slip));
  }
  return std::to_string(highest + 1);
}

void DepositCheques(const std::filesystem::path& folder, const std::vector<Cheque>& cheques, const std::string& slip,
                    const std::string& yyyymmdd) {
  // Refused before the register is opened, so no row is touched.
  if (slip.empty()) throw ClubError("a deposit slip needs a number");
  PaymentRegister reg(folder, false, true);
  CompanionTable& t = reg.Table();
  const int deposited = t.Field("REMIS"), slipField = t.Field("BORDEREAU");
  for (const Cheque& cheque : cheques)
    for (const PaymentRow& row : cheque.rows)
      t.Update(row.row, [&](uint8_t* record) {
        if (!t.Text(record, deposited).empty()) return;  // deposited meanwhile elsewhere
        t.SetDate(record, deposited, yyyymmdd);
        t.SetText(record, slipField, slip);
      });
}

std::vector<PaymentRow> AidsAwaiting(const ClubPayments& club) {
  std::vector<PaymentRow> rows;
  for (const PaymentRow& r : club.payments)
    if (r.aid == AidStatus::kAwaiting) rows.push_back(r);
  std::stable_sort(rows.begin(), rows.end(), [](const PaymentRow& a, const PaymentRow& b) { return a.received < b.received; });
  return rows;
}

// The date goes into REMIS, the column DepositCheques fills for cheques, so PaymentsCsv shows both
// under "Remis le". It is written whatever the row held before: a second call replaces the date.
void MarkAidRepaid(const std::filesystem::path& folder, int32_t row, const std::string& yyyymmdd) {
  PaymentRegister reg(folder, false, true);
  CompanionTable& t = reg.Table();
  const int aid = t.Field("AIDE"), deposited = t.Field("REMIS");
  t.Update(row, [&](uint8_t* record) {
    t.SetText(record, aid, "R");
    t.SetDate(record, deposited, yyyymmdd);
  });
}

}  // namespace club
