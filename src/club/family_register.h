// The family register Familles.dbf (+ Familles.mdx): families paying for several members.
// Each family is a row of its own (MEMBRE 0: the payer's name and address and the discount
// rule) and one row per member of it (the member link, its order in the family). Fields
// (docs/CLUB_REGISTER.md):
//   MEMBRE N(10) NOM C(100) PRENOM C(100) NAISSANCE D   the member link (0 and blank: the family's row)
//   FAMILLE N(10) the family's number      RANG N(3) the member's order in the family
//   PAYEUR C(100) ADRESSE C(254) CODEPOSTAL C(10) VILLE C(100)   the family's row: who pays
//   REMISE C(1) M an amount off, P a percentage off (blank: none)  VALEUR N(12,2) euros or %
//   DESLE N(2) from the Nth member of the family in the season on
// Tags: FAMILLE (STR(FAMILLE,10)+STR(MEMBRE,10)) and MEMBRE (STR(MEMBRE,10)).
//
// New family numbers and new member rows are taken under the table's header lock, so two
// workstations never give one number twice nor put one member in two families.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "club/companion_table.h"
#include "club/member_link.h"

namespace club {

inline constexpr const char* kFamilyTableFile = "Familles.dbf";
const CompanionSchema& FamilySchema();

enum class DiscountKind : char { kNone = ' ', kAmount = 'M', kPercent = 'P' };

struct DiscountRule {
  DiscountKind kind = DiscountKind::kNone;
  int64_t value = 0;  // cents off, or hundredths of a percent (1000 = 10 %)
  int fromNth = 2;    // the rule applies to the family's Nth member of a season and the next ones
  // The discount on a member's due, as the `nth` (from 1) member of the family that season:
  // never more than the due; a percentage rounded to the nearest cent, half up.
  int64_t On(int64_t dueCents, int nth) const;
  // "10 % dès le 2e membre", "20,00 € dès le 3e membre", "" (UTF-8).
  std::string Describe() const;
};

struct FamilyMember {
  int32_t row = 0;
  int32_t member = 0;
  Fingerprint fingerprint;
  int rank = 0;
};

struct Family {
  int32_t id = 0;
  int32_t row = 0;  // the family's own row
  std::string payer, address, postalCode, town;  // table bytes (code page 850)
  DiscountRule rule;
  std::vector<FamilyMember> members;  // by rank
};

class FamilyRegister {
 public:
  // Opens the register of `folder`; `create` makes it when missing. Throws ClubError.
  FamilyRegister(const std::filesystem::path& folder, bool create, bool write);
  static bool Exists(const std::filesystem::path& folder);
  CompanionTable& Table() { return *table_; }

  // Every family by number, its members by rank; member rows of no family row are in
  // `orphans` (the check lists them).
  std::vector<Family> Families(std::vector<FamilyMember>* orphans = nullptr);

  // Adds a family (payer, address, rule; its members are added apart). Returns its number.
  int32_t Add(const Family& family);
  // Writes the family's own row (payer, address, rule) over the one on disk.
  void Rewrite(const Family& family);
  // Puts member `member` (its fingerprint `print`) last in family `id`. Throws ClubError
  // when the family is not there or the member is in a family already.
  void AddMember(int32_t id, int32_t member, const Fingerprint& print);
  // Takes member `member` out of family `id` (nothing when it is not in it).
  void RemoveMember(int32_t id, int32_t member);
  // Removes the family and its members' rows.
  void Remove(int32_t id);

 private:
  Family DecodeFamily(const uint8_t* record) const;
  void EncodeFamily(const Family& family, uint8_t* record) const;
  void MarkDeleted(int32_t recNo);
  std::unique_ptr<CompanionTable> table_;
  struct Fields;
  std::shared_ptr<const Fields> fields_;
};

// The family of member `member` whose link holds, or nullptr.
const Family* FamilyOf(const std::vector<Family>& families, const MemberFacts& member);

// Adds member record `member` to family `id` of `folder`, its fingerprint taken from the record
// (which must be live). Throws ClubError.
void JoinFamily(const std::filesystem::path& folder, int32_t id, int32_t member);

// Member rows whose link does not hold or whose family is gone.
std::vector<std::string> CheckFamilyRows(FamilyRegister& reg, const std::vector<MemberFacts>& members, int codePage);

}  // namespace club
