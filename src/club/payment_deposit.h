// Cheques to bank and aid codes to claim: the cheques not yet deposited that may be cashed by
// a date (a split payment's rows are one cheque), putting them on a numbered deposit slip,
// and the aid codes and vouchers the funder has not yet paid back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "club/payment_balance.h"

namespace club {

// One cheque as the bank sees it: the rows it pays (one, or a split's), its total.
struct Cheque {
  std::vector<PaymentRow> rows;
  int64_t cents = 0;
  const PaymentRow& First() const { return rows.front(); }
  // Who signed it: the payer when recorded, else the member (table bytes).
  std::string Drawer() const;
};

// The cheques not deposited that may be cashed on `yyyymmdd` (no cash-on date, or one not
// after it), by cash-on date then date received. An empty date: every cheque not deposited.
std::vector<Cheque> ChequesToCash(const ClubPayments& club, const std::string& yyyymmdd);

// The next deposit slip number: one above the highest all-digit one in the register.
std::string NextSlipNumber(const ClubPayments& club);

// Marks every row of `cheques` deposited on `yyyymmdd` with slip `slip`, each under its
// record's lock. A row another workstation deposited meanwhile keeps its slip. Throws
// ClubError (the rows marked before it stay marked: depositing the rest again completes it).
void DepositCheques(const std::filesystem::path& folder, const std::vector<Cheque>& cheques, const std::string& slip,
                    const std::string& yyyymmdd);

// The aid codes and vouchers awaiting repayment, by date received.
std::vector<PaymentRow> AidsAwaiting(const ClubPayments& club);
// Marks row `row` of the register repaid on `yyyymmdd`.
void MarkAidRepaid(const std::filesystem::path& folder, int32_t row, const std::string& yyyymmdd);

}  // namespace club
