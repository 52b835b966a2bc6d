// Rows of the payment register to and from their record images, a payment (one row, or a
// split's rows all or none) appended under the header lock, and the rows' checks.
#include "club/payment_register.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>

#include "club/grade_rules.h"
#include "club/money.h"
#include "platform/codepage.h"
#include "platform/regional.h"

namespace club {
namespace {

namespace fs = std::filesystem;

// LinkedFields supplies the member link columns, which is why MEMBRE is indexed below but not
// listed here. Both index keys are fixed-width text: STR pads with blanks on the left, so member 7
// in season 2026 gives nine blanks, "7" and "2026" under the MEMBRE tag. The padding makes the
// text order follow the number order, so changing a width here means changing the field's width
// too.
const CompanionSchema kPaymentSchema = {
    kPaymentTableFile,
    LinkedFields({
        {"SAISON", 'N', 4, 0, "the season's first year: 2026 for SAISON 2026 - 2027"},
        {"RECU", 'D', 8, 0, "date received"},
        {"MONTANT", 'N', 12, 2, "amount, euros"},
        {"MODE", 'C', 10, 0, "ESPECES, CHEQUE, VIREMENT, CARTE, PASS (an aid code), BONS (vouchers), AUTRE"},
        {"NUMERO", 'C', 30, 0, "the cheque's number, or the aid code"},
        {"BANQUE", 'C', 50, 0, "the cheque's bank"},
        {"ENCAISSER", 'D', 8, 0, "the date the cheque may be cashed (blank: at once)"},
        {"REMIS", 'D', 8, 0, "the date the cheque was deposited, or the aid repaid"},
        {"BORDEREAU", 'C', 20, 0, "the deposit slip's number"},
        {"TIREUR", 'C', 100, 0, "who paid (the cheque's drawer)"},
        {"FAMILLE", 'N', 10, 0, "the paying family's number in Familles.dbf (0: the member paid)"},
        {"GROUPE", 'C', 16, 0, "a split payment's id, shared by its rows"},
        {"PARTS", 'N', 3, 0, "the number of rows of the split payment"},
        {"AIDE", 'C', 1, 0, "an aid code or voucher: A awaiting repayment, R repaid"},
        {"NOTE", 'C', 254, 0, "note"},
    }),
    {
        {"MEMBRE", "STR(MEMBRE,10)+STR(SAISON,4)"},
        {"SAISON", "STR(SAISON,4)+STR(MEMBRE,10)"},
    },
    nullptr,
    nullptr,
    "RECU",
};

// Ties one enum value to its three spellings: the command line's word, the code stored in MODE and
// the caption shown to the user. Changing a code makes rows already written with the old one
// decode as unreadable, while the caption is free to change.
struct Method {
  PaymentMethod method;
  const char* word;
  const char* code;
  const char* caption;
};
// Entries must stay in the order of the PaymentMethod enum, because Of indexes the array by the
// enum's value. A method added to the enum needs its entry at the same position and a higher
// kPaymentMethodCount; an entry left out would hold null strings.
constexpr Method kMethods[kPaymentMethodCount] = {
    {PaymentMethod::kCash, "cash", "ESPECES", "Espèces"},
    {PaymentMethod::kCheque, "cheque", "CHEQUE", "Chèque"},
    {PaymentMethod::kTransfer, "transfer", "VIREMENT", "Virement"},
    {PaymentMethod::kCard, "card", "CARTE", "Carte bancaire"},
    {PaymentMethod::kPass, "pass", "PASS", "Pass Sport"},
    {PaymentMethod::kVoucher, "voucher", "BONS", "Chèques-vacances, coupons sport"},
    {PaymentMethod::kOther, "other", "AUTRE", "Autre"},
};

const Method& Of(PaymentMethod method) { return kMethods[static_cast<int>(method)]; }

// Sixteen random hexadecimal digits, exactly the width of GROUPE, so the id is stored whole. Ids
// are not compared with those already in the table: uniqueness rests on the 64 random bits.
std::string NewGroupId() {
  std::random_device random;
  std::uniform_int_distribution<uint32_t> digit(0, 15);
  std::string id(16, '0');
  for (char& c : id) c = "0123456789ABCDEF"[digit(random)];
  return id;
}

// The facts are indexed by record number, so the range test has to come before the lookup. Both
// the position and the fingerprint must match, since a packed member table can put someone else at
// the same number. Whether the member is live is not tested here.
bool LinkHolds(const PaymentRow& row, const std::vector<MemberFacts>& members) {
  return row.member >= 1 && static_cast<size_t>(row.member) < members.size() &&
         members[row.member].recNo == row.member && members[row.member].fingerprint == row.fingerprint;
}

}  // namespace

const CompanionSchema& PaymentSchema() { return kPaymentSchema; }

const char* MethodWord(PaymentMethod method) { return Of(method).word; }
const char* MethodCode(PaymentMethod method) { return Of(method).code; }
const char* MethodCaption(PaymentMethod method) { return Of(method).caption; }

// The comparison is exact and case-sensitive: "cash" is found, "Cash" is not. An unknown word
// gives nullopt, leaving the caller to decide what that means.
std::optional<PaymentMethod> MethodOfWord(std::string_view word) {
  for (const Method& m : kMethods)
    if (word == m.word) return m.method;
  return std::nullopt;
}

// Decode relies on the nullopt returned for an unknown or blank code to mark a row unreadable
// instead of taking it for a known method.
std::optional<PaymentMethod> MethodOfCode(std::string_view code) {
  for (const Method& m : kMethods)
    if (code == m.code) return m.method;
  return std::nullopt;
}

// Zero padding keeps the text at eight characters, which makes dates in this form compare
// correctly as plain strings: 5 September 2026 gives "20260905".
std::string TodayDate() {
  const platform::Date d = platform::DecodeDate(platform::Today());
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", d.year, d.month, d.day);
  return text;
}

// Cuts the text by position without checking that it is a real date: "20260905" becomes
// "05/09/2026". A length other than 8, the empty date included, gives an empty string.
std::string DisplayDate(const std::string& yyyymmdd) {
  if (yyyymmdd.size() != 8) return {};
  return yyyymmdd.substr(6, 2) + "/" + yyyymmdd.substr(4, 2) + "/" + yyyymmdd.substr(0, 4);
}

// Column positions looked up once by name when the register opens, so that decoding each row needs
// no search by name. They belong to the table held in table_ and are not changed afterwards.
struct PaymentRegister::Fields {
  LinkColumns link;
  int season, received, amount, method, number, bank, cashOn, deposited, slip, payer, family, group, parts, aid, note;
};

PaymentRegister::PaymentRegister(const fs::path& folder, bool create, bool write)
    : table_(CompanionTable::Open(folder, kPaymentSchema, create, write)) {
  auto f = std::make_shared<Fields>();
  const CompanionTable& t = *table_;
  f->link = LinkColumns::Of(t);
  f->season = t.Field("SAISON");
  f->received = t.Field("RECU");
  f->amount = t.Field("MONTANT");
  f->method = t.Field("MODE");
  f->number = t.Field("NUMERO");
  f->bank = t.Field("BANQUE");
  f->cashOn = t.Field("ENCAISSER");
  f->deposited = t.Field("REMIS");
  f->slip = t.Field("BORDEREAU");
  f->payer = t.Field("TIREUR");
  f->family = t.Field("FAMILLE");
  f->group = t.Field("GROUPE");
  f->parts = t.Field("PARTS");
  f->aid = t.Field("AIDE");
  f->note = t.Field("NOTE");
  fields_ = f;
}

bool PaymentRegister::Exists(const fs::path& folder) { return CompanionTable::Exists(folder, kPaymentSchema); }

// Always returns a row, even from a damaged record: an amount that cannot be read becomes 0 and an
// unknown method becomes kOther. Callers must look at readable before they trust those values,
// because 0 and kOther alone do not show that something was wrong.
PaymentRow PaymentRegister::Decode(int32_t recNo, const uint8_t* record) const {
  const Fields& f = *fields_;
  const CompanionTable& t = *table_;
  PaymentRow r;
  r.row = recNo;
  r.member = f.link.Member(t, record);
  r.fingerprint = f.link.Print(t, record);
  r.season = t.Whole(record, f.season);
  r.received = t.Text(record, f.received);
  const std::optional<int64_t> cents = t.Cents(record, f.amount);
  r.cents = cents.value_or(0);
  const std::optional<PaymentMethod> method = MethodOfCode(t.Text(record, f.method));
  r.method = method.value_or(PaymentMethod::kOther);
  // The season is a first year, so 9998 is the last one whose second year, 9999, still has four
  // digits. PaymentProblems applies the same bounds, so a row that passes its check is not called
  // unreadable later for its season.
  r.readable = cents.has_value() && method.has_value() && r.season >= 1900 && r.season <= 9998;
  r.number = t.Text(record, f.number);
  r.bank = t.Text(record, f.bank);
  r.cashOn = t.Text(record, f.cashOn);
  r.deposited = t.Text(record, f.deposited);
  r.slip = t.Text(record, f.slip);
  r.payer = t.Text(record, f.payer);
  r.family = t.Whole(record, f.family);
  r.group = t.Text(record, f.group);
  r.parts = t.Whole(record, f.parts);
  const std::string aid = t.Text(record, f.aid);
  // A value other than A or R, blank included, reads as no aid status and does not make the row
  // unreadable.
  r.aid = aid == "A" ? AidStatus::kAwaiting : aid == "R" ? AidStatus::kRepaid : AidStatus::kNone;
  r.note = t.Text(record, f.note);
  return r;
}

// The inverse of Decode, column by column: a column added to one must be added to the other, or
// Rewrite, which decodes and encodes the same record, would lose or misplace it.
void PaymentRegister::Encode(const PaymentRow& r, uint8_t* record) const {
  const Fields& f = *fields_;
  const CompanionTable& t = *table_;
  f.link.Set(t, record, r.member, r.fingerprint);
  t.SetNumber(record, f.season, r.season);
  t.SetDate(record, f.received, r.received);
  t.SetCents(record, f.amount, r.cents);
  t.SetText(record, f.method, MethodCode(r.method));
  t.SetText(record, f.number, r.number);
  t.SetText(record, f.bank, r.bank);
  t.SetDate(record, f.cashOn, r.cashOn);
  t.SetDate(record, f.deposited, r.deposited);
  t.SetText(record, f.slip, r.slip);
  t.SetText(record, f.payer, r.payer);
  t.SetNumber(record, f.family, r.family);
  t.SetText(record, f.group, r.group);
  // A row outside a split stores 0 parts whatever the caller left in the field, which keeps PARTS
  // and GROUPE consistent.
  t.SetNumber(record, f.parts, r.group.empty() ? 0 : r.parts);
  // The enum's values are the stored characters themselves (blank, A and R), so the cast is the
  // whole conversion.
  t.SetText(record, f.aid, std::string(1, static_cast<char>(r.aid)));
  t.SetText(record, f.note, r.note);
}

// Works in two steps, because whether a split is complete is known only after the last record has
// been read: rows are collected and counted first, then those of incomplete splits are taken out.
PaymentRows PaymentRegister::Rows() {
  PaymentRows out;
  // The clamp keeps a negative count from turning into a huge size when it is cast.
  out.rows.reserve(static_cast<size_t>(std::max(0, table_->Count())));
  std::map<std::string, std::pair<int, int>> groups;  // id -> rows found, rows expected
  table_->ForEach([&](int32_t recNo, const uint8_t* record) {
    PaymentRow row = Decode(recNo, record);
    if (!row.group.empty()) {
      // A new entry starts at 0 and 0, where an expected count of 0 means that none has been noted
      // yet. Three rows that each say 3 end at 3 and 3, a complete split; if one of them is
      // missing the pair is 2 and 3. The count is taken before the readable test, so a damaged row
      // still counts as present in its split.
      auto& [found, expected] = groups[row.group];
      ++found;
      expected = expected != 0 && expected != row.parts ? -1 : row.parts;  // rows that disagree: never complete
    }
    if (row.readable) out.rows.push_back(std::move(row));
    else out.unreadable.push_back(std::move(row));
  });
  for (const auto& [id, counts] : groups)
    if (counts.first != counts.second) out.openGroups.push_back(id);
  // The map yields its keys in ascending order, so openGroups is already sorted, as binary_search
  // requires. Filling it in another order would need a sort first.
  if (!out.openGroups.empty())
    std::erase_if(out.rows, [&](const PaymentRow& r) {
      return !r.group.empty() && std::binary_search(out.openGroups.begin(), out.openGroups.end(), r.group);
    });
  return out;
}

// Sets the deletion flag, the first byte of a dBASE record, and leaves the record in place, so the
// other rows keep their numbers. The flag is set before the file is notified, so the notification
// receives the record as deleted.
void PaymentRegister::MarkDeleted(int32_t recNo) {
  table_->Update(recNo, [&](uint8_t* record) {
    record[0] = '*';
    table_->File().NotifyRecordDeleted(recNo, record);
  });
}

// Must run with the append lock held, as in Append: without it, a split that another workstation
// is still writing would look incomplete and lose its rows. The counting rule is the one in Rows
// and the two must stay alike, or rows that are counted could be deleted here.
void PaymentRegister::RemoveOpenGroups() {
  // Only the group columns are read: this runs before every payment recorded.
  std::map<std::string, std::pair<int, int>> groups;  // id -> rows found, rows expected
  std::vector<std::pair<int32_t, std::string>> grouped;
  table_->ForEach([&](int32_t recNo, const uint8_t* record) {
    std::string group = table_->Text(record, fields_->group);
    if (group.empty()) return;
    const int parts = table_->Whole(record, fields_->parts);
    auto& [found, expected] = groups[group];
    ++found;
    expected = expected != 0 && expected != parts ? -1 : parts;
    grouped.emplace_back(recNo, std::move(group));
  });
  // Deleting waits until the whole table has been counted, because a split's first row cannot tell
  // whether the others follow.
  for (const auto& [recNo, group] : grouped) {
    const auto& [found, expected] = groups[group];
    if (found != expected) MarkDeleted(recNo);
  }
}

// The caller's rows are changed as well as written: each gets its group, its number of parts and
// its record number. When a write fails midway, the rows already appended are not undone here;
// their PARTS exceeds the rows present, so Rows leaves them out and the next Append removes them.
void PaymentRegister::Append(std::vector<PaymentRow>& rows) {
  if (rows.empty()) return;
  dbf::DbfFile& file = table_->File();
  // Held from the first row to the last: a workstation that finds a group incomplete while
  // holding it knows its writer is gone.
  file.HoldAppends();
  // The lock is taken just before the try, so the handler releases only a lock that was obtained.
  // Both ways out release it, since one left held would keep other workstations from appending.
  try {
    RemoveOpenGroups();
    // A single row gets no group id, so it stands as complete on its own.
    const std::string group = rows.size() > 1 ? NewGroupId() : std::string();
    // Each row carries the full count before the first one is written. Three rows stopped after
    // the second leave two that say 3, which is what shows the split to be incomplete.
    for (PaymentRow& row : rows) {
      row.group = group;
      row.parts = group.empty() ? 0 : static_cast<int>(rows.size());
    }
    std::vector<uint8_t> record = table_->NewRecord();
    for (PaymentRow& row : rows) {
      // The buffer is shared by all the rows, so it is reset each time and nothing of the previous
      // row remains in it.
      file.InitRecord(record.data());
      Encode(row, record.data());
      row.row = table_->Append(record);
    }
  } catch (...) {
    file.ReleaseAppends();
    throw;
  }
  file.ReleaseAppends();
}

// The record is decoded again inside the update, so the link and the group come from the disk and
// not from a copy the caller may have read earlier. Only this row changes: the other rows of a
// split keep their own details and amounts.
void PaymentRegister::Rewrite(const PaymentRow& row) {
  table_->Update(row.row, [&](uint8_t* record) {
    PaymentRow kept = Decode(row.row, record);
    PaymentRow changed = row;
    changed.member = kept.member;
    changed.fingerprint = kept.fingerprint;
    changed.group = kept.group;
    changed.parts = kept.parts;
    Encode(changed, record);
  });
}

void PaymentRegister::Remove(int32_t recNo) {
  std::vector<uint8_t> record;
  // A row that cannot be read or is already deleted is left alone without an error, so removing
  // the same row twice does no harm.
  if (!table_->Read(recNo, record) || dbf::DbfFile::IsDeleted(record.data())) return;
  const std::string group = table_->Text(record.data(), fields_->group);
  if (group.empty()) {
    MarkDeleted(recNo);
    return;
  }
  // The split's rows are found by group id over the whole table, then marked once the scan is
  // over.
  std::vector<int32_t> rows;
  table_->ForEach([&](int32_t at, const uint8_t* r) {
    if (table_->Text(r, fields_->group) == group) rows.push_back(at);
  });
  for (int32_t at : rows) MarkDeleted(at);
}

// Gathers every reason instead of stopping at the first, so the user can correct them together.
// Nothing is looked up in the tables here; RecordPayment checks that the member exists.
std::vector<std::string> PaymentProblems(const PaymentRow& row) {
  std::vector<std::string> problems;
  if (row.season < 1900 || row.season > 9998) problems.push_back("a season (its first year) is needed");
  if (!IsDate(row.received)) problems.push_back("the date received is not a date");
  if (row.cents <= 0) problems.push_back("the amount must be above zero");
  if (row.cents > kMaxCents) problems.push_back("the amount is too large");
  if (!row.cashOn.empty() && !IsDate(row.cashOn)) problems.push_back("the cash-on date is not a date");
  // Comparing the strings is enough because year, month and day come in that order: "20260930"
  // sorts before "20261001". The same day is accepted.
  if (!row.cashOn.empty() && IsDate(row.received) && row.cashOn < row.received)
    problems.push_back("the cheque cannot be cashed before it was received");
  if (!row.deposited.empty() && !IsDate(row.deposited)) problems.push_back("the date deposited is not a date");
  if (row.method == PaymentMethod::kCheque && (row.number.empty() || row.bank.empty()))
    problems.push_back("a cheque needs its number and its bank");
  if (row.method != PaymentMethod::kCheque && !row.cashOn.empty())
    problems.push_back("only a cheque has a cash-on date");
  return problems;
}

// Every check on every share comes before the register is opened, and opening it may create it. A
// refused payment therefore leaves no new table behind and no part of a split written.
std::vector<PaymentRow> RecordPayment(const fs::path& folder, const PaymentRow& payment, const std::vector<Share>& shares) {
  // Without shares, the payment becomes one share of the full amount, so both cases go through the
  // same loop.
  std::vector<Share> split = shares.empty() ? std::vector<Share>{{payment.member, payment.cents}} : shares;
  int64_t sum = 0;
  for (const Share& s : split) sum += s.cents;
  if (!shares.empty()) {
    // Cents are whole numbers, so the comparison is exact: a payment of 10000 split in three must
    // be given as, for example, 3334, 3333 and 3333.
    if (sum != payment.cents)
      throw ClubError("the shares (" + FormatAmount(sum) + ") do not add up to the payment (" +
                      FormatAmount(payment.cents) + "); nothing recorded");
    for (size_t i = 0; i < split.size(); ++i)
      for (size_t j = i + 1; j < split.size(); ++j)
        if (split[i].member == split[j].member)
          throw ClubError("member record " + std::to_string(split[i].member) + " has two shares; nothing recorded");
  }
  std::vector<PaymentRow> rows;
  MemberTable members(folder, false);
  std::vector<uint8_t> record(static_cast<size_t>(members.File().RecordSize()));
  for (const Share& s : split) {
    PaymentRow row = payment;
    row.member = s.member;
    row.cents = s.cents;
    // An aid code or voucher starts as awaiting repayment unless the caller has already set a
    // status.
    if (IsAid(row.method) && row.aid == AidStatus::kNone) row.aid = AidStatus::kAwaiting;
    std::vector<std::string> problems = PaymentProblems(row);
    if (!problems.empty()) {
      std::string text;
      for (const std::string& p : problems) text += (text.empty() ? "" : "; ") + p;
      throw ClubError(text + "; nothing recorded");
    }
    // The range is tested before the read, and the record must be read before Facts can take the
    // fingerprint from it.
    if (s.member < 1 || s.member > members.File().RecordCount() || !members.File().ReadRecord(s.member, record.data()))
      throw ClubError("no member record " + std::to_string(s.member) + " in " + members.File().FileName().string() +
                      "; nothing recorded");
    const MemberFacts facts = members.Facts(s.member, record.data());
    if (!facts.live)
      throw ClubError("member record " + std::to_string(s.member) + " is deleted; restore it first; nothing recorded");
    row.fingerprint = facts.fingerprint;
    rows.push_back(std::move(row));
  }
  PaymentRegister reg(folder, true, true);
  reg.Append(rows);
  return rows;
}

// The fingerprint is compared as well as the number, so payments of someone who held this record
// number before are left out. The sort is stable: payments received on the same day keep the order
// they had in the input.
std::vector<PaymentRow> PaymentsOf(const std::vector<PaymentRow>& rows, const MemberFacts& member,
                                   std::optional<int> season) {
  std::vector<PaymentRow> mine;
  for (const PaymentRow& row : rows)
    if (row.member == member.recNo && row.fingerprint == member.fingerprint && (!season || row.season == *season))
      mine.push_back(row);
  std::stable_sort(mine.begin(), mine.end(),
                   [](const PaymentRow& a, const PaymentRow& b) { return a.received < b.received; });
  return mine;
}

std::vector<std::string> CheckPaymentRows(const PaymentRows& rows, const std::vector<MemberFacts>& members,
                                          int codePage) {
  std::vector<std::string> problems;
  const std::string file = kPaymentTableFile;
  for (const PaymentRow& row : rows.unreadable)
    problems.push_back(file + ": row " + std::to_string(row.row) +
                       " has an amount, season or method the program cannot read; correct it or delete the row");
  for (const std::string& group : rows.openGroups)
    problems.push_back(file + ": the split payment " + group +
                       " misses rows (a recording was stopped); it is not counted and the next payment recorded "
                       "removes it");
  for (const PaymentRow& row : rows.rows) {
    // An erased member's payment kept for the accounts names nobody, on purpose.
    if (LinkHolds(row, members) || IsPseudonymised(row.member, row.fingerprint)) continue;
    std::string text = file + ": row " + std::to_string(row.row) + " (" + FormatAmount(row.cents) + ") is " +
                       row.fingerprint.Describe(codePage) + " but member record " + std::to_string(row.member);
    // Separates two failures: the record exists but carries another fingerprint, so both people
    // are named, or no such record exists and the member is reported as gone.
    const bool inTable = row.member >= 1 && static_cast<size_t>(row.member) < members.size() &&
                         members[row.member].recNo == row.member;
    problems.push_back(inTable ? text + " is " + members[row.member].fingerprint.Describe(codePage) : text + " is gone");
  }
  return problems;
}

}  // namespace club
