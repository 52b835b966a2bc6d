// The link from a register row to its member: the member's record number in Tatamix.dbf and a
// fingerprint of the member (surname, first name, birth date as the table stores them). Our
// program never renumbers members (deletion only marks them, emptying removes every row of
// the register too), but another program may pack or rewrite Tatamix.dbf: every read of a
// row compares the fingerprint with the record it names, so a row never lends its history
// to another member, and re-linking finds each row's member by fingerprint.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dbf/dbf_file.h"

namespace club {

// Table bytes (the member table's code page), trailing blanks dropped; birth "yyyymmdd".
struct Fingerprint {
  std::string surname;
  std::string firstName;
  std::string birth;
  friend bool operator==(const Fingerprint&, const Fingerprint&) = default;
  // "DUPONT Jean (12/03/1990)" in UTF-8, for messages.
  std::string Describe(int codePage) const;
  // How many of the three parts equal `other`'s.
  int Agreement(const Fingerprint& other) const;
};

// The fingerprint an erased member's rows kept for the accounts carry, with MEMBRE 0: NOM
// this word, PRENOM a random token of the erasure, no birth date. Such a row names nobody.
inline constexpr const char* kPseudonymSurname = "ANONYME";
inline bool IsPseudonymised(int32_t member, const Fingerprint& print) {
  return member == 0 && print.surname == kPseudonymSurname;
}

inline constexpr int kFeeCount = 7;       // COTENFANT … REDUCTION, TOTAL
inline constexpr int kDocumentCount = 5;  // PHOTOS … MUTUELLE
extern const std::array<const char*, kFeeCount> kFeeFields;
extern const std::array<const char*, kDocumentCount> kDocumentFields;

// What the register takes from one member record.
struct MemberFacts {
  int32_t recNo = 0;
  bool live = false;  // present and not deleted
  Fingerprint fingerprint;
  int season = 0;  // SAISON as a year, 0 when it is not one
  std::string sex, category, belt, licence;  // table bytes
  std::array<double, kFeeCount> fees{};
  std::array<bool, kDocumentCount> documents{};
};

// The member table of a data folder opened for the register: shared, with its index, so
// that what the register writes into member records follows the same locks as the windows.
class MemberTable {
 public:
  // Throws ClubError when Tatamix.dbf is missing or cannot be opened.
  MemberTable(const std::filesystem::path& folder, bool write);
  MemberTable(const MemberTable&) = delete;
  MemberTable& operator=(const MemberTable&) = delete;
  ~MemberTable();

  dbf::DbfFile& File() { return *file_; }
  int CodePage() const { return codePage_; }
  // Every record's facts, indexed by record number (entry 0 unused).
  std::vector<MemberFacts> ReadAll();
  MemberFacts Facts(int32_t recNo, const uint8_t* record) const;
  // Locks member `recNo` (waiting while another workstation edits it, up to `waitMs`), hands
  // the record as it now is on disk to `change`, writes it back. `change` returns false to
  // leave the record untouched. Throws ClubError, whose message ends with `again` (what to
  // run once the cause is gone). An exception from `change` unlocks the record.
  void Update(int32_t recNo, const std::function<bool(uint8_t* record)>& change, int waitMs = 20000,
              std::string_view again = "run the re-registration again: it resumes where it stopped");
  // Field helpers on member records (table bytes).
  void SetText(uint8_t* record, const char* field, std::string_view bytes) const;
  void SetNumber(uint8_t* record, const char* field, double value) const;
  // ANSI text (the program's) in the table's code page, and back.
  std::string FromAnsi(std::string_view ansi) const;
  std::string ToAnsi(std::string_view bytes) const;

 private:
  std::filesystem::path path_;
  std::unique_ptr<dbf::DbfFile> file_;
  int codePage_ = 0;
  struct Fields;
  std::unique_ptr<Fields> fields_;
};

}  // namespace club
