// The payment register Reglements.dbf (+ Reglements.mdx): one row per amount received for a
// member and season. Fields (docs/CLUB_REGISTER.md):
//   MEMBRE N(10) NOM C(100) PRENOM C(100) NAISSANCE D   the member link
//   SAISON N(4) the season's first year     RECU D date received     MONTANT N(12,2) euros
//   MODE C(10) ESPECES CHEQUE VIREMENT CARTE PASS BONS AUTRE
//   NUMERO C(30) cheque number or aid code  BANQUE C(50)             ENCAISSER D cash-on date
//   REMIS D deposited (or the aid repaid)   BORDEREAU C(20) deposit slip number
//   TIREUR C(100) who paid                  FAMILLE N(10) the paying family (0: the member)
//   GROUPE C(16) PARTS N(3) a split payment: its id and its number of rows
//   AIDE C(1) an aid code: A awaiting repayment, R repaid     NOTE C(254)
// Tags: MEMBRE (STR(MEMBRE,10)+STR(SAISON,4)) and SAISON (STR(SAISON,4)+STR(MEMBRE,10)).
//
// A split payment (one cheque across a family's children) is one row per child sharing
// GROUPE, each with PARTS = the number of rows. Its rows are appended under the header lock,
// held for the whole group, and a group counts only when all its rows are there: a write
// stopped midway (a crash, a full disk) leaves rows nobody counts, which the next recording
// of a payment removes under the same lock (a live writer holds it, so a group found
// incomplete under it is a dead one). Deleting a group marks its rows one by one: a deletion
// stopped midway leaves an incomplete group, gone as well. So a split is all or nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "club/companion_table.h"
#include "club/member_link.h"

namespace club {

inline constexpr const char* kPaymentTableFile = "Reglements.dbf";
const CompanionSchema& PaymentSchema();

enum class PaymentMethod { kCash, kCheque, kTransfer, kCard, kPass, kVoucher, kOther };
inline constexpr int kPaymentMethodCount = 7;
// "cash" … "other" (the command line's words), "ESPECES" … "AUTRE" (the table's), and the
// French caption (UTF-8).
const char* MethodWord(PaymentMethod method);
const char* MethodCode(PaymentMethod method);
const char* MethodCaption(PaymentMethod method);
std::optional<PaymentMethod> MethodOfWord(std::string_view word);
std::optional<PaymentMethod> MethodOfCode(std::string_view code);
// Aid codes and vouchers, which a funder pays back to the club later.
inline bool IsAid(PaymentMethod method) { return method == PaymentMethod::kPass || method == PaymentMethod::kVoucher; }

enum class AidStatus : char { kNone = ' ', kAwaiting = 'A', kRepaid = 'R' };

struct PaymentRow {
  int32_t row = 0;     // record number in Reglements.dbf (0 before it is appended)
  int32_t member = 0;  // record number in Tatamix.dbf
  Fingerprint fingerprint;
  int season = 0;
  std::string received;  // "yyyymmdd"
  int64_t cents = 0;
  PaymentMethod method = PaymentMethod::kCash;
  std::string number, bank;  // table bytes (code page 850)
  std::string cashOn;        // "yyyymmdd" or ""
  std::string deposited;     // "yyyymmdd" or "": the cheque banked, the aid repaid
  std::string slip;          // deposit slip number
  std::string payer;         // table bytes: the drawer's name
  int32_t family = 0;        // FAMILLE, 0 when the member paid
  std::string group;         // "" for a payment of one member
  int parts = 0;
  AidStatus aid = AidStatus::kNone;
  std::string note;  // table bytes
  bool readable = true;  // false: MONTANT, SAISON or MODE are not what the program writes
};

// What the register holds: the rows that count, and what is wrong with the others.
struct PaymentRows {
  std::vector<PaymentRow> rows;          // complete, readable rows in record order
  std::vector<PaymentRow> unreadable;    // a damaged amount, season or method
  std::vector<std::string> openGroups;   // the ids of split payments missing rows
};

class PaymentRegister {
 public:
  // Opens the register of `folder`; `create` makes it when missing. Throws ClubError.
  PaymentRegister(const std::filesystem::path& folder, bool create, bool write);
  static bool Exists(const std::filesystem::path& folder);

  CompanionTable& Table() { return *table_; }
  PaymentRows Rows();
  PaymentRow Decode(int32_t recNo, const uint8_t* record) const;
  void Encode(const PaymentRow& row, uint8_t* record) const;

  // Appends `rows` as one payment (several rows: one split, given a new group id and their
  // count), all or none, after removing the rows of split payments a stopped write left.
  // Sets each row's number. Throws ClubError (nothing counted).
  void Append(std::vector<PaymentRow>& rows);
  // Writes `row` over its record under the record's lock (the link and the group kept as
  // they are on disk).
  void Rewrite(const PaymentRow& row);
  // Removes row `recNo` and, when it is part of a split payment, every row of it.
  void Remove(int32_t recNo);

 private:
  void RemoveOpenGroups();
  void MarkDeleted(int32_t recNo);

  std::unique_ptr<CompanionTable> table_;
  struct Fields;
  std::shared_ptr<const Fields> fields_;
};

// Checks a payment before it is written: a season, a date received, an amount above zero, a
// cheque's number and bank, a cash-on date not before the date received. Returns the reasons
// (English), empty when it may be written.
std::vector<std::string> PaymentProblems(const PaymentRow& row);

// Records `payment` for its member: the fingerprint taken from the member record (which must
// be live), written all or none. For a split, `shares` lists each member's share (record
// number, cents) and `payment.cents` must be their sum; each row gets the payment's details.
// Returns the rows written. Throws ClubError naming what is wrong (nothing written).
struct Share {
  int32_t member = 0;
  int64_t cents = 0;
};
std::vector<PaymentRow> RecordPayment(const std::filesystem::path& folder, const PaymentRow& payment,
                                      const std::vector<Share>& shares = {});

// The rows of member `recNo` whose link holds, by date received.
std::vector<PaymentRow> PaymentsOf(const std::vector<PaymentRow>& rows, const MemberFacts& member,
                                   std::optional<int> season = std::nullopt);

// Rows whose link does not hold or that cannot be read, and split payments missing rows:
// "Reglements.dbf: row 3 (125,50 €) is DUPONT Jean (12/03/1990) but member record 7 is …".
std::vector<std::string> CheckPaymentRows(const PaymentRows& rows, const std::vector<MemberFacts>& members,
                                          int codePage);

// Today as "yyyymmdd".
std::string TodayDate();
// A "yyyymmdd" as "dd/MM/yyyy"; "" for "".
std::string DisplayDate(const std::string& yyyymmdd);

}  // namespace club
