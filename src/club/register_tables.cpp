/*
 * Keeps one ordered list of the register's table schemas and narrows it to the tables present in a
 * given folder, so that a caller walking the register passes over those not yet created.
 */
#include "club/register_tables.h"

#include "club/class_members.h"
#include "club/class_register.h"
#include "club/document_register.h"
#include "club/family_register.h"
#include "club/grade_register.h"
#include "club/payment_register.h"
#include "club/presence_register.h"
#include "club/season_register.h"

namespace club {

const std::vector<const CompanionSchema*>& RegisterSchemas() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // returned reference.
  static const std::vector<const CompanionSchema*> schemas{
      &SeasonSchema(),
      &GradeSchema(),
      &DocumentSchema(),
      &PracticeSchema(),
      &PaymentSchema(),
      &FamilySchema(),
      &ClassSchema(),
      &PresenceSchema(),
      &ClassMemberSchema(),
  };
  return schemas;
}

std::vector<const CompanionSchema*> ExistingRegisterTables(const std::filesystem::path& folder) {
  std::vector<const CompanionSchema*> found;
  for (const CompanionSchema* schema : RegisterSchemas())
    if (CompanionTable::Exists(folder, *schema)) found.push_back(schema);
  return found;
}

}  // namespace club
