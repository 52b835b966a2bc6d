// The members enrolled in a class by name, beside its age categories: CoursMembres.dbf
// (+ CoursMembres.mdx), one row per member and class. Fields (docs/CLUB_REGISTER.md):
//   MEMBRE N(10) NOM C(100) PRENOM C(100) NAISSANCE D   the member link
//   COURS C(50) the class's name as Cours.dbf holds it
// Tag: MEMBRE (STR(MEMBRE,10)). A class takes the members of its categories and those enrolled
// in it; one with neither takes every member.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "club/class_register.h"
#include "club/companion_table.h"
#include "club/member_link.h"

namespace club {

inline constexpr const char* kClassMemberTableFile = "CoursMembres.dbf";
const CompanionSchema& ClassMemberSchema();

struct Enrolment {
  int32_t row = 0;
  int32_t member = 0;
  Fingerprint fingerprint;
  std::string className;  // UTF-8
};

class ClassMembers {
 public:
  // Opens CoursMembres.dbf of `folder`; `create` makes it when missing. Throws ClubError.
  ClassMembers(const std::filesystem::path& folder, bool create, bool write);
  static bool Exists(const std::filesystem::path& folder);
  CompanionTable& Table() { return *table_; }

  std::vector<Enrolment> Rows();
  // The rows of class `className` (case and blanks around ignored), in the order enrolled.
  std::vector<Enrolment> Of(std::string_view className);
  // Enrols member `member` (fingerprint `print`) in `className` unless it is already, under the
  // append lock. Returns whether a row was added. Throws ClubError when it cannot be written.
  bool Enrol(std::string_view className, int32_t member, const Fingerprint& print);
  // Takes member `member` out of `className`; false when it was not in it.
  bool Drop(std::string_view className, int32_t member);
  // The rows of class `from` renamed `to` (the class renamed in Cours.dbf).
  void Rename(std::string_view from, std::string_view to);

 private:
  Enrolment Decode(int32_t recNo, const uint8_t* record) const;

  std::unique_ptr<CompanionTable> table_;
  LinkColumns link_;
  int class_ = -1;
};

// Whether member `facts` (its category `categoryUtf8`) belongs in `lesson`, whose enrolled
// members are `enrolled`: of its categories or enrolled (the link holding); every member when
// the class has neither.
bool ClassTakes(const ClassRow& lesson, const std::vector<Enrolment>& enrolled, const MemberFacts& facts,
                std::string_view categoryUtf8);

}  // namespace club
