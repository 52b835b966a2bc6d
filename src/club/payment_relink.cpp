// Each linked row of the payment and family tables checked against the member table and
// moved to the member whose fingerprint it carries.
#include "club/payment_relink.h"

#include <map>

#include "club/family_register.h"
#include "club/member_link.h"
#include "club/payment_register.h"

namespace club {
namespace {

namespace fs = std::filesystem;

// Runs in three steps: index the live members by fingerprint, collect the rows whose link fails,
// then repair them. The repairs wait until the scan is over, so no row is rewritten while the
// table is being read.
void RelinkTable(CompanionTable& table, const std::vector<MemberFacts>& facts, int codePage, PaymentRelink& result) {
  const LinkColumns link = LinkColumns::Of(table);
  std::map<std::tuple<std::string, std::string, std::string>, std::vector<int32_t>> byPrint;
  for (const MemberFacts& m : facts)
    if (m.live) byPrint[{m.fingerprint.surname, m.fingerprint.firstName, m.fingerprint.birth}].push_back(m.recNo);
  struct Broken {
    int32_t row, member;
    Fingerprint print;
  };
  std::vector<Broken> broken;
  table.ForEach([&](int32_t recNo, const uint8_t* record) {
    const int32_t member = link.Member(table, record);
    if (member == 0) return;  // a family's own row
    const Fingerprint print = link.Print(table, record);
    // The range test guards the lookup, as the facts are indexed by record number. A link that
    // still holds is left untouched, even when another live member has the same fingerprint.
    const bool holds = member >= 1 && static_cast<size_t>(member) < facts.size() && facts[member].recNo == member &&
                       facts[member].fingerprint == print;
    if (!holds) broken.push_back({recNo, member, print});
  });
  const std::string file = table.Path().filename().string();
  for (const Broken& b : broken) {
    auto found = byPrint.find({b.print.surname, b.print.firstName, b.print.birth});
    const bool inTable = b.member >= 1 && static_cast<size_t>(b.member) < facts.size() && facts[b.member].recNo == b.member;
    // Moves the row only when exactly one live member matches. With two namesakes born on the same
    // day the choice would be a guess, so the row goes to the unmatched list.
    if (found != byPrint.end() && found->second.size() == 1) {
      const int32_t to = found->second.front();
      table.Update(b.row, [&](uint8_t* record) { link.Set(table, record, to, b.print); });
      ++result.relinked;
    } else if (found == byPrint.end() && inTable && facts[b.member].live &&
               facts[b.member].fingerprint.Agreement(b.print) == 2) {
      table.Update(b.row, [&](uint8_t* record) { link.Set(table, record, b.member, facts[b.member].fingerprint); });
      ++result.renamed;
    } else {
      result.unmatched.push_back(file + ": row " + std::to_string(b.row) + " is " + b.print.Describe(codePage));
    }
  }
}

}  // namespace

PaymentRelink RelinkPaymentRows(const fs::path& folder) {
  PaymentRelink result;
  MemberTable members(folder, false);
  // Read once, so both tables are checked against the same picture of the members. A table that is
  // absent is skipped and not created, and the counts of both tables add up in one result.
  const std::vector<MemberFacts> facts = members.ReadAll();
  if (PaymentRegister::Exists(folder)) {
    PaymentRegister reg(folder, false, true);
    RelinkTable(reg.Table(), facts, members.CodePage(), result);
  }
  if (FamilyRegister::Exists(folder)) {
    FamilyRegister reg(folder, false, true);
    RelinkTable(reg.Table(), facts, members.CodePage(), result);
  }
  return result;
}

}  // namespace club
