// The club register's other tables of any bytes beside a sound index: the input's first
// byte picks the table (seasons, grades, families, documents, practices, classes,
// presences), the rest is its .dbf, whose rows are read as the windows read them and the
// table checked. Refusing the table with a ClubError is fine.
#include <cstdint>

#include "club/class_register.h"
#include "club/companion_table.h"
#include "club/document_register.h"
#include "club/family_register.h"
#include "club/grade_register.h"
#include "club/presence_register.h"
#include "club/season_register.h"
#include "fuzz_club_folder.h"

namespace {

const char* const kFiles[] = {club::kSeasonTableFile,   club::kGradeTableFile, club::kFamilyTableFile,
                              club::kDocumentTableFile, club::kPracticeTableFile, club::kClassTableFile,
                              club::kPresenceTableFile};
constexpr int kTables = 7;

// Opens table `which` of `folder` (`create`: made empty when missing), reads every row.
void Walk(const std::filesystem::path& folder, int which, bool create) {
  switch (which) {
    case 0: {
      club::SeasonRegister r(folder, create, create);
      r.Rows();
      r.Rows(true);
      r.Table().Check();
      break;
    }
    case 1: {
      club::GradeRegister r(folder, create, create);
      r.Rows();
      r.Table().Check();
      break;
    }
    case 2: {
      club::FamilyRegister r(folder, create, create);
      std::vector<club::FamilyMember> orphans;
      for (const club::Family& family : r.Families(&orphans)) family.rule.Describe();
      r.Table().Check();
      break;
    }
    case 3: {
      club::DocumentRegister r(folder, create, create);
      r.Rows();
      r.Table().Check();
      break;
    }
    case 4: {
      club::PracticeRegister r(folder, create, create);
      r.Rows();
      r.Table().Check();
      break;
    }
    case 5: {
      club::ClassRegister r(folder, create, create);
      r.Rows();
      r.Table().Check();
      break;
    }
    default: {
      club::PresenceRegister r(folder, create, create);
      r.Rows();
      r.Table().Check();
      break;
    }
  }
}

// The member folder with every table made empty, whose indexes each input's table is put beside.
void MakeTables() {
  static const bool made = [] {
    for (int i = 0; i < kTables; ++i) Walk(fuzz::MemberFolder(), i, true);
    return true;
  }();
  (void)made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  MakeTables();
  const int which = data[0] % kTables;
  const std::filesystem::path folder = fuzz::FreshFolder();
  fuzz::WriteFile(folder / kFiles[which], data + 1, size - 1);
  try {
    Walk(folder, which, false);
  } catch (const club::ClubError& e) {
    fuzz::Refused(e);
  }
  return 0;
}
