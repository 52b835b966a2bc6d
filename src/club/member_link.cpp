// Member records as the register sees them: the fingerprint and the season's facts read from
// the raw field bytes (no conversion: the register stores the same bytes), and the few fields
// a re-registration changes written under the record's lock, on the image as it is on disk.
#include "club/member_link.h"

#include <chrono>
#include <thread>

#include "club/companion_table.h"
#include "dbf/index/table_indexes.h"
#include "members/member_schema.h"
#include "platform/codepage.h"
#include "platform/file.h"

namespace club {

const std::array<const char*, kFeeCount> kFeeFields = {"COTENFANT", "COTADULTE", "LICENCE", "FORFAIT",
                                                       "PASSEPORT", "REDUCTION", "TOTAL"};
const std::array<const char*, kDocumentCount> kDocumentFields = {"PHOTOS", "CERTIFICAT", "AUTORISAT1",
                                                                 "AUTORISAT2", "MUTUELLE"};

namespace {

std::string Trimmed(std::string_view bytes) {
  size_t end = bytes.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(bytes.substr(0, end + 1));
}

int YearOf(std::string_view text) {
  std::string t = Trimmed(text);
  size_t first = t.find_first_not_of(' ');
  if (first == std::string::npos) return 0;
  t = t.substr(first);
  if (t.size() != 4) return 0;
  int year = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return 0;
    year = year * 10 + (c - '0');
  }
  return year;
}

}  // namespace

std::string Fingerprint::Describe(int codePage) const {
  std::string text = platform::ToUtf8(codePage, surname) + " " + platform::ToUtf8(codePage, firstName);
  if (birth.size() == 8) text += " (" + birth.substr(6, 2) + "/" + birth.substr(4, 2) + "/" + birth.substr(0, 4) + ")";
  else text += " (no birth date)";
  return text;
}

int Fingerprint::Agreement(const Fingerprint& other) const {
  return (surname == other.surname) + (firstName == other.firstName) + (birth == other.birth);
}

struct MemberTable::Fields {
  int surname, firstName, birth, season, sex, category, belt, licence;
  std::array<int, kFeeCount> fees;
  std::array<int, kDocumentCount> documents;
};

MemberTable::MemberTable(const std::filesystem::path& folder, bool write)
    : path_(folder / members::kMemberTableFile) {
  if (!platform::FileExists(path_))
    throw ClubError(path_.string() + " is missing: the club register follows the member table; restore it first");
  file_ = std::make_unique<dbf::DbfFile>(path_);
  file_->SetMode(write ? dbf::pmReadWriteOpen : dbf::pmReadOnly);
  dbf::TableIndexes::Attach(*file_);
  try {
    file_->Open();
  } catch (const std::exception& e) {
    throw ClubError(path_.string() + ": " + e.what() + "; run tatamix-admin check");
  }
  if (file_->ForceClose()) throw ClubError(path_.string() + " is not a usable table; run tatamix-admin check");
  auto field = [&](const char* name) {
    int index = file_->FieldIndex(name);
    if (index < 0)
      throw ClubError(path_.string() + " has no field " + name + "; it is not a member table (tatamix-admin check)");
    return index;
  };
  fields_ = std::make_unique<Fields>();
  fields_->surname = field("NOM");
  fields_->firstName = field("PRENOM");
  fields_->birth = field("NAISSANCE");
  fields_->season = field("SAISON");
  fields_->sex = field("SEXE");
  fields_->category = field("CATEGORIE");
  fields_->belt = field("CEINTURES");
  fields_->licence = field("NUMERO");
  for (int i = 0; i < kFeeCount; ++i) fields_->fees[i] = field(kFeeFields[i]);
  for (int i = 0; i < kDocumentCount; ++i) fields_->documents[i] = field(kDocumentFields[i]);
  const int own = file_->FileCodePage();
  codePage_ = own != 0 && platform::IsCodePageInstalled(own) ? own : platform::kAnsiCodePage;
}

MemberTable::~MemberTable() {
  try {
    file_->Close();
  } catch (...) {  // every change was written through; closing loses nothing
  }
}

MemberFacts MemberTable::Facts(int32_t recNo, const uint8_t* record) const {
  MemberFacts f;
  f.recNo = recNo;
  f.live = !dbf::DbfFile::IsDeleted(record);
  const Fields& x = *fields_;
  f.fingerprint.surname = Trimmed(file_->FieldBytes(x.surname, record));
  f.fingerprint.firstName = Trimmed(file_->FieldBytes(x.firstName, record));
  f.fingerprint.birth = Trimmed(file_->FieldBytes(x.birth, record));
  f.season = YearOf(file_->FieldBytes(x.season, record));
  f.sex = Trimmed(file_->FieldBytes(x.sex, record));
  f.category = Trimmed(file_->FieldBytes(x.category, record));
  f.belt = Trimmed(file_->FieldBytes(x.belt, record));
  f.licence = Trimmed(file_->FieldBytes(x.licence, record));
  dbf::FieldValue value;
  for (int i = 0; i < kFeeCount; ++i) {
    f.fees[i] = 0;
    if (file_->GetFieldValue(x.fees[i], dbf::ftFloat, &value, record))
      if (const double* d = std::get_if<double>(&value)) f.fees[i] = *d;
  }
  for (int i = 0; i < kDocumentCount; ++i) f.documents[i] = Trimmed(file_->FieldBytes(x.documents[i], record)) == "Vrai";
  return f;
}

std::vector<MemberFacts> MemberTable::ReadAll() {
  const int32_t count = file_->RecordCount();
  const int32_t size = file_->RecordSize();
  std::vector<MemberFacts> all(static_cast<size_t>(count) + 1);
  constexpr int32_t kBatch = 256;
  std::vector<uint8_t> batch(static_cast<size_t>(size) * kBatch);
  for (int32_t first = 1; first <= count;) {
    int32_t read = file_->ReadRecords(first, std::min(kBatch, count - first + 1), batch.data());
    if (read <= 0) break;
    for (int32_t i = 0; i < read; ++i) all[first + i] = Facts(first + i, batch.data() + static_cast<size_t>(i) * size);
    first += read;
  }
  return all;
}

void MemberTable::Update(int32_t recNo, const std::function<bool(uint8_t*)>& change, int waitMs,
                         std::string_view again) {
  std::vector<uint8_t> record(static_cast<size_t>(file_->RecordSize()));
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    try {
      file_->LockRecordForEdit(recNo, record.data());
      break;
    } catch (const dbf::DbfError&) {
      if (std::chrono::steady_clock::now() >= until)
        throw ClubError(path_.string() + ": member record " + std::to_string(recNo) +
                        " stays locked by another workstation; finish that edit, then " + std::string(again));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  bool changed = false;
  try {
    changed = change(record.data());
  } catch (...) {
    file_->UnlockRecord(recNo);
    throw;
  }
  if (!changed) {
    file_->UnlockRecord(recNo);
    return;
  }
  try {
    file_->PostEditedRecord(recNo, record.data());
  } catch (const dbf::DbfWriteError& e) {
    file_->UnlockRecord(recNo);
    throw ClubError(path_.string() + ": member record " + std::to_string(recNo) + " cannot be written (" + e.what() +
                    "); it is as it was; free some space, then " + std::string(again));
  }
}

void MemberTable::SetText(uint8_t* record, const char* field, std::string_view bytes) const {
  const dbf::DbfFieldDef& def = file_->FieldDefs()[file_->FieldIndex(field)];
  uint8_t* at = record + def.Offset();
  std::fill(at, at + def.Size(), static_cast<uint8_t>(' '));
  std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(bytes.size(), def.Size())), at);
}

void MemberTable::SetNumber(uint8_t* record, const char* field, double value) const {
  const dbf::DbfFieldDef& def = file_->FieldDefs()[file_->FieldIndex(field)];
  SetText(record, field, NumberFieldText(value, def.Size(), def.Precision()));
}

std::string MemberTable::FromAnsi(std::string_view ansi) const {
  return codePage_ == platform::kAnsiCodePage ? std::string(ansi)
                                              : platform::ConvertCodePage(platform::kAnsiCodePage, codePage_, ansi);
}

std::string MemberTable::ToAnsi(std::string_view bytes) const {
  return codePage_ == platform::kAnsiCodePage ? std::string(bytes)
                                              : platform::ConvertCodePage(codePage_, platform::kAnsiCodePage, bytes);
}

}  // namespace club
