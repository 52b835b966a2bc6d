// The club's classes Cours.dbf (+ Cours.mdx): one row per weekly class. Fields
// (docs/CLUB_REGISTER.md):
//   NOM C(50) the class's name, unique whatever the case      JOUR N(1) 1 Monday … 7 Sunday
//   HEURE C(5) "18:30"    DUREE N(3) minutes    CATEGORIES C(254) the age categories it is for,
//   separated by commas (blank: every member)
// Tag: NOM (UPPER(NOM)). Text in code page 850; the rows below are UTF-8.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "club/companion_table.h"

namespace club {

inline constexpr const char* kClassTableFile = "Cours.dbf";
inline constexpr int kClassCodePage = 850;
const CompanionSchema& ClassSchema();

struct ClassRow {
  int32_t row = 0;  // record number in Cours.dbf (0 before it is added)
  std::string name;  // UTF-8
  int weekday = 1;   // 1 Monday … 7 Sunday
  std::string time;  // "HH:MM"
  int minutes = 60;
  std::vector<std::string> categories;  // UTF-8; empty: every member
  friend bool operator==(const ClassRow&, const ClassRow&) = default;
};

// Whether `time` is "HH:MM" (00:00 to 23:59).
bool IsClassTime(std::string_view time);
// The weekday of "yyyymmdd": 1 Monday … 7 Sunday.
int WeekdayOf(std::string_view yyyymmdd);

class ClassRegister {
 public:
  // Opens Cours.dbf of `folder`; `create` makes it when missing. Throws ClubError.
  ClassRegister(const std::filesystem::path& folder, bool create, bool write);
  static bool Exists(const std::filesystem::path& folder);

  CompanionTable& Table() { return *table_; }
  // Every class, by weekday then time then name.
  std::vector<ClassRow> Rows();
  // The class named `name` (case and blanks around ignored), or nullopt.
  std::optional<ClassRow> Find(std::string_view name);
  // Adds `row` under the table's append lock, so two workstations cannot add one name twice.
  // Throws ClubError for a bad name, weekday, time or duration, or a name already taken.
  void Add(ClassRow& row);
  // Writes `row` over its record (its name may change, not to another class's).
  void Rewrite(const ClassRow& row);
  // Removes the class (its presences stay: they name the class by its name).
  void Remove(int32_t row);

 private:
  void Validate(const ClassRow& row, int32_t except);
  ClassRow Decode(int32_t recNo, const uint8_t* record) const;
  void Encode(const ClassRow& row, uint8_t* record) const;

  std::unique_ptr<CompanionTable> table_;
  int name_, weekday_, time_, minutes_, categories_;
};

// Whether a member of age category `category` (UTF-8) belongs in `row`.
bool ClassTakes(const ClassRow& row, std::string_view category);

}  // namespace club
