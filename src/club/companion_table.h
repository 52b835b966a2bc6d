// A companion table of the club register: a dBase IV table of our own engine beside
// Tatamix.dbf, described by a schema (fields and index tags), made on first use, opened
// shared with the member table's locks and crash order (the record, then its keys, then the
// count; see dbf_file.h), and checked against its schema at every open. Grades, papers,
// payments and attendance are further schemas over this same class.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "dbf/dbf_file.h"

#include "club/member_link.h"

namespace club {

// A register file that cannot be used or written: the message names the file, what is wrong
// and what to do.
class ClubError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CompanionField {
  const char* name;
  char type;  // C, N, D, L, M
  int width;
  int decimals;
  const char* meaning;  // for the documentation and the check's messages
};

// The member link every row of the register begins with: MEMBRE (the record number in
// Tatamix.dbf) and the fingerprint NOM, PRENOM, NAISSANCE checked on every read; then `own`.
std::vector<CompanionField> LinkedFields(std::initializer_list<CompanionField> own);

struct CompanionTag {
  const char* name;
  const char* expression;  // a character key
};

struct CompanionSchema {
  const char* file;  // "Saisons.dbf"
  std::vector<CompanionField> fields;
  std::vector<CompanionTag> tags;
  // A C field naming a file that belongs to the row (a scanned paper), by its name in the
  // folder `fileFolder` of the data folder (the data folder itself when null): erasing the
  // member removes it with the row, the member's own copy names it.
  const char* fileField = nullptr;
  const char* fileFolder = nullptr;
  // A D field dating a row the club keeps for its accounts (a payment): erasing the member
  // keeps the rows younger than the club's keeping time under a pseudonym (club/erasure.h).
  const char* keptForAccountsDate = nullptr;
  // Whether its rows name a member (it begins with the member link of LinkedFields); a table
  // of the club's own, as its classes, names none, and erasing or listing a member skips it.
  bool NamesMembers() const;
  // The files of the table in the data folder: the table, its memo file when a field is a
  // memo, its production index.
  std::vector<std::filesystem::path> Files(const std::filesystem::path& folder) const;
};

class CompanionTable {
 public:
  CompanionTable(const CompanionTable&) = delete;
  CompanionTable& operator=(const CompanionTable&) = delete;
  ~CompanionTable();

  // Opens `folder`/schema.file, shared. With `create`, a missing table is made first (written
  // aside and put in place complete; a table another workstation made meanwhile is kept).
  // Without `write`, read only. Throws ClubError for a missing table (without `create`), one
  // whose fields are not the schema's, or one that cannot be opened.
  static std::unique_ptr<CompanionTable> Open(const std::filesystem::path& folder, const CompanionSchema& schema,
                                              bool create, bool write);
  static bool Exists(const std::filesystem::path& folder, const CompanionSchema& schema);

  const CompanionSchema& Schema() const { return schema_; }
  const std::filesystem::path& Path() const { return path_; }
  dbf::DbfFile& File() { return *file_; }
  // The index of field `name` of the schema (checked at open: always found).
  int Field(std::string_view name) const;

  int32_t Count() { return file_->RecordCount(); }
  // Every record in record order, deleted ones skipped, read in large batches.
  void ForEach(const std::function<void(int32_t recNo, const uint8_t* record)>& visit);
  bool Read(int32_t recNo, std::vector<uint8_t>& record);

  // Field access on a record image. Text is the table's bytes without trailing blanks; a
  // date is "yyyymmdd" or "" when blank.
  std::string_view Bytes(const uint8_t* record, int field) const;
  std::string Text(const uint8_t* record, int field) const;
  double Number(const uint8_t* record, int field) const;  // 0 when blank
  // A whole-number field (a record number, a year, a count) as an int: a value no int32_t
  // holds or with a fraction (a damaged field, another program's) reads as -1, which names no
  // record, season or count.
  int32_t Whole(const uint8_t* record, int field) const;
  bool Logical(const uint8_t* record, int field) const;
  void SetText(uint8_t* record, int field, std::string_view bytes) const;  // cut to the width
  void SetNumber(uint8_t* record, int field, double value) const;
  void SetLogical(uint8_t* record, int field, bool value) const;
  void SetDate(uint8_t* record, int field, std::string_view yyyymmdd) const;
  // An amount in an N field with two decimals, exactly: read digit by digit (nullopt for
  // bytes that are no number), written from the cents (ClubError when it does not fit).
  std::optional<int64_t> Cents(const uint8_t* record, int field) const;
  void SetCents(uint8_t* record, int field, int64_t cents) const;

  std::vector<uint8_t> NewRecord() const;
  // Appends `record`; returns its number. Throws ClubError when the write fails (the engine
  // has undone it).
  int32_t Append(std::vector<uint8_t>& record);
  // Locks record `recNo` (waiting while another workstation holds it, up to `waitMs`), hands
  // its image as it is on disk to `change` and writes the result. Throws ClubError.
  void Update(int32_t recNo, const std::function<void(uint8_t* record)>& change, int waitMs = 10000);
  // Removes every record (the index emptied with them).
  void Empty();
  // Findings on the table and its index (each prefixed by its file's name); empty when sound.
  std::vector<std::string> Check();
  // Rebuilds every tag from the records, the table opened alone. Returns the keys written.
  static int64_t Reindex(const std::filesystem::path& folder, const CompanionSchema& schema);

 private:
  CompanionTable(std::filesystem::path path, const CompanionSchema& schema);
  void OpenFile(bool write);
  void CheckFields();
  [[noreturn]] void Fail(const std::string& what, const std::string& todo) const;

  std::filesystem::path path_;
  const CompanionSchema& schema_;
  std::unique_ptr<dbf::DbfFile> file_;
  std::vector<int> fields_;  // schema order -> table field index
};

// A number as an N field of `width` and `decimals` stores it: blank-padded on the left, a
// point before the decimals, asterisks when it does not fit; whatever the C locale.
std::string NumberFieldText(double value, int width, int decimals);

// dBase IV field definitions of `schema`.
dbf::DbfFieldDefs FieldDefsOf(const CompanionSchema& schema);

// The member link's columns of a table made with LinkedFields: read and written in one place.
struct LinkColumns {
  int member = -1, surname = -1, firstName = -1, birth = -1;

  static LinkColumns Of(const CompanionTable& table);
  int32_t Member(const CompanionTable& table, const uint8_t* record) const;
  Fingerprint Print(const CompanionTable& table, const uint8_t* record) const;
  void Set(const CompanionTable& table, uint8_t* record, int32_t recNo, const Fingerprint& print) const;
};

}  // namespace club
