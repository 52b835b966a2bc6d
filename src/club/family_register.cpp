// Families to and from their rows, numbers and memberships taken under the header lock, and
// the family discount.
#include "club/family_register.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "club/money.h"

namespace club {
namespace {

namespace fs = std::filesystem;

// Two kinds of row share this table. A row with MEMBRE 0 is the family itself and carries the
// payer, address and discount; any other row is one membership and uses only the link columns,
// FAMILLE and RANG. STR pads its number with spaces on the left to ten characters, so the text
// keys sort as numbers do, and under the FAMILLE tag a family's own row (member 0) comes before
// its memberships.
const CompanionSchema kFamilySchema = {
    kFamilyTableFile,
    LinkedFields({
        {"FAMILLE", 'N', 10, 0, "the family's number"},
        {"RANG", 'N', 3, 0, "the member's order in the family (the discount counts members in this order)"},
        {"PAYEUR", 'C', 100, 0, "the family's row: the payer's name"},
        {"ADRESSE", 'C', 254, 0, "the family's row: the payer's address"},
        {"CODEPOSTAL", 'C', 10, 0, "the family's row: postal code"},
        {"VILLE", 'C', 100, 0, "the family's row: town"},
        {"REMISE", 'C', 1, 0, "the family's row: the discount, M an amount off, P a percentage off, blank none"},
        {"VALEUR", 'N', 12, 2, "the family's row: euros off, or the percentage"},
        {"DESLE", 'N', 2, 0, "the family's row: the discount applies from the family's Nth member of a season on"},
    }),
    {
        {"FAMILLE", "STR(FAMILLE,10)+STR(MEMBRE,10)"},
        {"MEMBRE", "STR(MEMBRE,10)"},
    },
};

// Holds the header lock for a scope: numbers and memberships are decided under it.
class AppendHold {
 public:
  explicit AppendHold(dbf::DbfFile& file) : file_(file) { file_.HoldAppends(); }
  // Runs on every way out of the scope, so the exceptions Add and AddMember throw while deciding
  // also give the lock back.
  ~AppendHold() { file_.ReleaseAppends(); }
  // A copy would release the same hold a second time.
  AppendHold(const AppendHold&) = delete;
  AppendHold& operator=(const AppendHold&) = delete;

 private:
  dbf::DbfFile& file_;
};

}  // namespace

const CompanionSchema& FamilySchema() { return kFamilySchema; }

// Amounts are in cents and a percentage is in hundredths of a percent, so 10 % is 1000. The 5000
// added before dividing rounds half a cent up: 12345 cents at 1000 gives 12350000 / 10000 = 1235,
// where the exact result is 1234.5. A percentage above 100 counts as 100.
int64_t DiscountRule::On(int64_t dueCents, int nth) const {
  if (kind == DiscountKind::kNone || nth < std::max(1, fromNth) || dueCents <= 0 || value <= 0) return 0;
  int64_t off = kind == DiscountKind::kAmount ? value : (dueCents * std::min<int64_t>(value, 10000) + 5000) / 10000;
  // An amount off larger than the sum due stops at that sum: 5000 off 3000 gives 3000, so the
  // remainder never goes below zero.
  return std::min(off, dueCents);
}

// Gives an empty string when the rule takes nothing off. The bytes C2 A0 are a no-break space in
// UTF-8, which keeps the percent sign on the line of its number. The ordinal follows French usage:
// "1er", then "2e", "3e".
std::string DiscountRule::Describe() const {
  if (kind == DiscountKind::kNone || value <= 0) return {};
  const std::string what = kind == DiscountKind::kAmount ? FormatAmount(value)
                                                         : FormatAmountNumber(value) + "\xC2\xA0%";
  const int n = std::max(1, fromNth);
  return what + " dès le " + std::to_string(n) + (n == 1 ? "er" : "e") + " membre";
}

// Column positions, looked up by name once in the constructor so that passes over the rows need no
// search by name for each record.
struct FamilyRegister::Fields {
  LinkColumns link;
  int family, rank, payer, address, postalCode, town, kind, value, from;
};

FamilyRegister::FamilyRegister(const fs::path& folder, bool create, bool write)
    : table_(CompanionTable::Open(folder, kFamilySchema, create, write)) {
  auto f = std::make_shared<Fields>();
  const CompanionTable& t = *table_;
  f->link = LinkColumns::Of(t);
  f->family = t.Field("FAMILLE");
  f->rank = t.Field("RANG");
  f->payer = t.Field("PAYEUR");
  f->address = t.Field("ADRESSE");
  f->postalCode = t.Field("CODEPOSTAL");
  f->town = t.Field("VILLE");
  f->kind = t.Field("REMISE");
  f->value = t.Field("VALEUR");
  f->from = t.Field("DESLE");
  fields_ = f;
}

bool FamilyRegister::Exists(const fs::path& folder) { return CompanionTable::Exists(folder, kFamilySchema); }

// Reads the columns of a family's own row only; the row number and the members are left for
// Families to fill in.
Family FamilyRegister::DecodeFamily(const uint8_t* record) const {
  const Fields& f = *fields_;
  const CompanionTable& t = *table_;
  Family family;
  family.id = t.Whole(record, f.family);
  family.payer = t.Text(record, f.payer);
  family.address = t.Text(record, f.address);
  family.postalCode = t.Text(record, f.postalCode);
  family.town = t.Text(record, f.town);
  const std::string kind = t.Text(record, f.kind);
  // An unreadable value is no discount: a family never pays less than it was told.
  const std::optional<int64_t> value = t.Cents(record, f.value);
  // The value is tested before the letter, and a letter other than M or P also means no discount.
  family.rule.kind = !value ? DiscountKind::kNone
                     : kind == "M" ? DiscountKind::kAmount
                     : kind == "P" ? DiscountKind::kPercent
                                   : DiscountKind::kNone;
  family.rule.value = value.value_or(0);
  family.rule.fromNth = std::max(1, t.Whole(record, f.from));
  return family;
}

// Works in two steps because a membership row may be met before the row of its family: the pass
// sorts rows into families and memberships, then each membership is attached by family number. The
// map returns the families in ascending number.
std::vector<Family> FamilyRegister::Families(std::vector<FamilyMember>* orphans) {
  std::map<int32_t, Family> byId;
  std::vector<std::pair<int32_t, FamilyMember>> members;
  const Fields& f = *fields_;
  table_->ForEach([&](int32_t recNo, const uint8_t* record) {
    const int32_t member = f.link.Member(*table_, record);
    const int32_t id = table_->Whole(record, f.family);
    if (member == 0) {
      Family family = DecodeFamily(record);
      family.row = recNo;
      // When two family rows bear the same number, the one met last replaces the other.
      byId[id] = std::move(family);
    } else {
      members.push_back({id, {recNo, member, f.link.Print(*table_, record), table_->Whole(record, f.rank)}});
    }
  });
  for (auto& [id, m] : members) {
    auto at = byId.find(id);
    if (at == byId.end()) {
      // Without an orphans list, memberships of a missing family are dropped from the result.
      if (orphans) orphans->push_back(m);
    } else {
      at->second.members.push_back(m);
    }
  }
  std::vector<Family> out;
  for (auto& [id, family] : byId) {
    // RemoveMember leaves gaps in the ranks, so members are put in order by rank, not placed at
    // it. The stable sort keeps members of equal rank in the order their rows were met.
    std::stable_sort(family.members.begin(), family.members.end(),
                     [](const FamilyMember& a, const FamilyMember& b) { return a.rank < b.rank; });
    out.push_back(std::move(family));
  }
  return out;
}

// Leaves FAMILLE, RANG and the link columns alone, so Rewrite can use it on an existing row
// without changing which family it is. Add sets those columns itself.
void FamilyRegister::EncodeFamily(const Family& family, uint8_t* record) const {
  const Fields& f = *fields_;
  table_->SetText(record, f.payer, family.payer);
  table_->SetText(record, f.address, family.address);
  table_->SetText(record, f.postalCode, family.postalCode);
  table_->SetText(record, f.town, family.town);
  // The enumerator's own value is the letter stored in REMISE, so it must stay in step with the
  // letters DecodeFamily compares.
  table_->SetText(record, f.kind, std::string(1, static_cast<char>(family.rule.kind)));
  table_->SetCents(record, f.value, family.rule.kind == DiscountKind::kNone ? 0 : family.rule.value);
  // DESLE is two digits wide: 0 is stored as 1 and 150 as 99.
  table_->SetNumber(record, f.from, std::clamp(family.rule.fromNth, 1, 99));
}

int32_t FamilyRegister::Add(const Family& family) {
  const Fields& f = *fields_;
  // Taken before the pass and kept until the row is appended; otherwise two workstations could
  // read the same highest number and both give out the next one.
  AppendHold hold(table_->File());
  int32_t last = 0;
  table_->ForEach([&](int32_t, const uint8_t* record) {
    // Membership rows count too: the number of an orphaned membership is not given to a new
    // family, which would otherwise gain that member.
    last = std::max(last, table_->Whole(record, f.family));
  });
  // A number another program wrote at the top of the range leaves none to give.
  if (last == INT32_MAX)
    throw ClubError(table_->Path().string() + " holds a family numbered " + std::to_string(last) +
                    ", the last there can be; give it a smaller number (tatamix-admin check names the row)");
  // The family's row is written whole in one append: a crash leaves it or nothing.
  std::vector<uint8_t> record = table_->NewRecord();
  // Member 0 with an empty fingerprint is what marks this as the family's own row.
  f.link.Set(*table_, record.data(), 0, Fingerprint{});
  table_->SetNumber(record.data(), f.family, last + 1);
  table_->SetNumber(record.data(), f.rank, 0);
  EncodeFamily(family, record.data());
  table_->Append(record);
  return last + 1;
}

// Finds the row again by family number instead of relying on the row number in the structure.
// Memberships are not touched, whatever the structure's member list holds.
void FamilyRegister::Rewrite(const Family& family) {
  const Fields& f = *fields_;
  int32_t row = 0;
  table_->ForEach([&](int32_t recNo, const uint8_t* record) {
    if (f.link.Member(*table_, record) == 0 && table_->Number(record, f.family) == family.id) row = recNo;
  });
  if (row == 0) throw ClubError("family " + std::to_string(family.id) + " is not in " + table_->Path().string());
  table_->Update(row, [&](uint8_t* record) { EncodeFamily(family, record); });
}

// One pass settles three things under the header lock: that the family exists, its highest rank,
// and that the member is in no family yet. With ranks 1, 2 and 4 the new member gets 5, after all
// the others.
void FamilyRegister::AddMember(int32_t id, int32_t member, const Fingerprint& print) {
  const Fields& f = *fields_;
  AppendHold hold(table_->File());
  bool found = false;
  int rank = 0;
  table_->ForEach([&](int32_t, const uint8_t* record) {
    const int32_t at = table_->Whole(record, f.family);
    const int32_t who = f.link.Member(*table_, record);
    if (who == 0 && at == id) found = true;
    if (who != 0 && at == id) rank = std::max(rank, table_->Whole(record, f.rank));
    // Number and fingerprint must both match. A row with this number but another fingerprint
    // describes someone else and does not stop the member from joining.
    if (who == member && f.link.Print(*table_, record) == print)
      throw ClubError("member record " + std::to_string(member) + " is in family " + std::to_string(at) +
                      " already; take it out of that family first");
  });
  if (!found) throw ClubError("family " + std::to_string(id) + " is not in " + table_->Path().string());
  std::vector<uint8_t> record = table_->NewRecord();
  f.link.Set(*table_, record.data(), member, print);
  table_->SetNumber(record.data(), f.family, id);
  table_->SetNumber(record.data(), f.rank, rank + 1);
  table_->Append(record);
}

// Sets the dBase deletion flag, the record's first byte, and leaves the row in place. Record
// numbers do not shift, so callers can work through a list gathered beforehand.
void FamilyRegister::MarkDeleted(int32_t recNo) {
  table_->Update(recNo, [&](uint8_t* record) {
    record[0] = '*';
    table_->File().NotifyRecordDeleted(recNo, record);
  });
}

// Rows are gathered first and marked after the pass, so the table does not change while it is
// being walked. No matching row means nothing is done, and the ranks of the others stay as they
// are.
void FamilyRegister::RemoveMember(int32_t id, int32_t member) {
  const Fields& f = *fields_;
  std::vector<int32_t> rows;
  table_->ForEach([&](int32_t recNo, const uint8_t* record) {
    if (f.link.Member(*table_, record) == member && table_->Number(record, f.family) == id) rows.push_back(recNo);
  });
  for (int32_t row : rows) MarkDeleted(row);
}

void FamilyRegister::Remove(int32_t id) {
  const Fields& f = *fields_;
  std::vector<int32_t> members, own;
  table_->ForEach([&](int32_t recNo, const uint8_t* record) {
    if (table_->Number(record, f.family) != id) return;
    (f.link.Member(*table_, record) == 0 ? own : members).push_back(recNo);
  });
  // Members first: a removal stopped midway leaves the family with fewer members, not
  // members of a family that is gone.
  for (int32_t row : members) MarkDeleted(row);
  // There can be several when family rows share a number; all of them go.
  for (int32_t row : own) MarkDeleted(row);
}

// The pointer refers into the vector passed in and holds only while that vector lives unchanged.
// Null means the member is in no family.
const Family* FamilyOf(const std::vector<Family>& families, const MemberFacts& member) {
  for (const Family& family : families)
    for (const FamilyMember& m : family.members)
      if (m.member == member.recNo && m.fingerprint == member.fingerprint) return &family;
  return nullptr;
}

void JoinFamily(const fs::path& folder, int32_t id, int32_t member) {
  MemberTable members(folder, false);
  std::vector<uint8_t> record(static_cast<size_t>(members.File().RecordSize()));
  if (member < 1 || member > members.File().RecordCount() || !members.File().ReadRecord(member, record.data()))
    throw ClubError("no member record " + std::to_string(member) + " in " + members.File().FileName().string());
  // The fingerprint comes from the record itself, so the link written agrees with the member table
  // at that moment.
  const MemberFacts facts = members.Facts(member, record.data());
  if (!facts.live) throw ClubError("member record " + std::to_string(member) + " is deleted; restore it first");
  FamilyRegister(folder, true, true).AddMember(id, member, facts.fingerprint);
}

// Expects the facts indexed by record number, record 12 at position 12, and only reports, changing
// no row.
std::vector<std::string> CheckFamilyRows(FamilyRegister& reg, const std::vector<MemberFacts>& members, int codePage) {
  std::vector<std::string> problems;
  std::vector<FamilyMember> orphans;
  const std::vector<Family> families = reg.Families(&orphans);
  const std::string file = kFamilyTableFile;
  for (const FamilyMember& m : orphans)
    problems.push_back(file + ": row " + std::to_string(m.row) + " puts " + m.fingerprint.Describe(codePage) +
                       " in a family that is gone; delete the row");
  for (const Family& family : families) {
    for (const FamilyMember& m : family.members) {
      // The bounds are tested before the slot is read, and the slot must carry its own record
      // number to count as present.
      const bool inTable = m.member >= 1 && static_cast<size_t>(m.member) < members.size() &&
                           members[m.member].recNo == m.member;
      if (inTable && members[m.member].fingerprint == m.fingerprint) continue;
      std::string text = file + ": row " + std::to_string(m.row) + " (family " + std::to_string(family.id) + ") is " +
                         m.fingerprint.Describe(codePage) + " but member record " + std::to_string(m.member);
      problems.push_back(inTable ? text + " is " + members[m.member].fingerprint.Describe(codePage) : text + " is gone");
    }
  }
  return problems;
}

}  // namespace club
