// Scratch space for the benchmarks: a temporary folder removed with everything in it, and
// member tables created in it, empty or filled with generated members.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "dbf/dbf_file.h"
#include "dbf/index/table_indexes.h"
#include "platform/codepage.h"
#include "platform/regional.h"
#include "members/member_schema.h"
#include "members/member_table_check.h"

namespace bench_support {

// A folder of its own under the system's temporary folder, named `prefix` + the process id.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& prefix)
      : path_(std::filesystem::temp_directory_path() / (prefix + std::to_string(getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// An empty dBase IV table of the member fields at `path` (replacing the table and its memo
// file), open in `mode`.
inline std::unique_ptr<dbf::DbfFile> CreateMemberTable(const std::filesystem::path& path, dbf::PagedFileMode mode) {
  std::filesystem::remove(path);
  std::filesystem::path memo = path;
  std::filesystem::remove(memo.replace_extension(".dbt"));
  {
    dbf::DbfFile create(path);
    create.SetMode(dbf::pmExclusiveCreate);
    create.SetDbfVersion(dbf::dvBase4);
    create.Open();
    create.CreateStructure(members::MemberFieldDefs(), 512);
  }
  auto table = std::make_unique<dbf::DbfFile>(path);
  table->SetMode(mode);
  table->Open();
  return table;
}

// Sets text field `name` of the record being generated.
using SetText = std::function<void(const char* name, const std::string& value)>;

// The member table at `path` with `count` members, each named MEMBRE and six random capitals,
// first name CLAUDE, and whatever `more` sets; then its production index, as the program
// finds it.
inline void WriteMembers(const std::filesystem::path& path, int count,
                         const std::function<void(const SetText&, std::mt19937&)>& more = {}) {
  auto table = CreateMemberTable(path, dbf::pmExclusiveOpen);
  std::mt19937 rng(7);
  std::vector<uint8_t> record(static_cast<size_t>(table->RecordSize()));
  const SetText set = [&](const char* name, const std::string& text) {
    dbf::FieldValue value{text};
    table->SetFieldValue(table->FieldIndex(name), dbf::ftString, record.data(), &value);
  };
  for (int i = 0; i < count; ++i) {
    table->InitRecord(record.data());
    std::string name = "MEMBRE";
    for (int k = 0; k < 6; ++k) name += static_cast<char>('A' + rng() % 26);
    set("NOM", name);
    set("PRENOM", "CLAUDE");
    if (more) more(set, rng);
    table->AppendRecord(record.data());
  }
  table->Close();
  members::RebuildMemberIndex(path);
}

inline void Fill(dbf::DbfFile& table, std::vector<uint8_t>& record, const char* field, const std::string& utf8) {
  dbf::FieldValue v = platform::FromUtf8(table.UseCodePage(), utf8);
  table.SetFieldValue(table.FieldIndex(field), dbf::ftString, record.data(), &v);
}
inline void Fill(dbf::DbfFile& table, std::vector<uint8_t>& record, const char* field, double number) {
  dbf::FieldValue v = number;
  table.SetFieldValue(table.FieldIndex(field), dbf::ftFloat, record.data(), &v);
}

// The member table in `folder` with `count` members, every field filled but the memos (empty),
// the nine categories in turn (one in nine a Pupille), surnames in no order; then its
// production index with tag NOM.
inline void WriteFilledMembers(const std::filesystem::path& folder, int count) {
  auto table = CreateMemberTable(folder / members::kMemberTableFile, dbf::pmExclusiveOpen);
  const char* surnames[] = {"AUBERTIN", "BAUDRIER", "CHAMBELLAND", "DAUVERGNE", "ESTEBANNE", "FAUCONNET",
                            "GAUDICHON", "LAGRENÉE", "MARÉCHAUX", "NOIRCLERC", "QUINTAVEL", "ÉTIENNOT"};
  const char* firsts[] = {"Julien", "Théo", "Léa", "Chloé", "Hélène", "François", "Noël", "Anaïs"};
  const char* categories[] = {"Poussins 1", "Poussins 2", "Pupilles", "Benjamins", "Minimes",
                              "Cadets",     "Juniors",    "Séniors",  "Vétérans"};
  std::mt19937 rng(20070901u);
  std::vector<uint8_t> record(static_cast<size_t>(table->RecordSize()));
  for (int i = 0; i < count; ++i) {
    table->InitRecord(record.data());
    std::string surname = surnames[rng() % 12];
    surname += " " + std::to_string(rng() % 100000);
    Fill(*table, record, "NOM", surname);
    Fill(*table, record, "PRENOM", firsts[rng() % 8]);
    dbf::FieldValue born = dbf::DateTimeToDays(platform::EncodeDate(1960 + static_cast<int>(rng() % 60), 5, 17));
    table->SetFieldValue(table->FieldIndex("NAISSANCE"), dbf::ftDate, record.data(), &born);
    Fill(*table, record, "NATION", "Française");
    Fill(*table, record, "PROFESSION", "Électricien");
    Fill(*table, record, "TAILLE", 150.0 + static_cast<double>(rng() % 45));
    Fill(*table, record, "POIDS", 60.25 + static_cast<double>(rng() % 30));
    Fill(*table, record, "ADRESSE", std::to_string(rng() % 140) + " rue des Lilas");
    Fill(*table, record, "CODE", "60000");
    Fill(*table, record, "VILLE", "BEAUVAIS");
    Fill(*table, record, "PHONE", "06" + std::to_string(10000000 + rng() % 89999999));
    Fill(*table, record, "MAIL", "membre" + std::to_string(i) + "@exemple.fr");
    for (const char* doc : {"PHOTOS", "CERTIFICAT", "AUTORISAT1", "AUTORISAT2", "MUTUELLE"})
      Fill(*table, record, doc, rng() % 5 ? "Vrai" : "Faux");
    for (const char* fee : {"COTENFANT", "COTADULTE", "LICENCE", "FORFAIT", "PASSEPORT", "REDUCTION", "TOTAL"})
      Fill(*table, record, fee, static_cast<double>(rng() % 120));
    Fill(*table, record, "SAISON", std::to_string(2000 + rng() % 26));
    Fill(*table, record, "CATEGORIE", categories[i % 9]);
    Fill(*table, record, "CEINTURES", "Vertes bleues");
    Fill(*table, record, "SEXE", rng() % 2 ? "Masculin" : "Féminin");
    Fill(*table, record, "ACTUEL", 58.5 + static_cast<double>(rng() % 40));
    table->AppendRecord(record.data());
  }
  dbf::TableIndexes::Attach(*table).OpenIndex(members::kMemberIndexTag, members::kMemberIndexTag, dbf::ixExpression, false);
  table->Close();
}

// Every member of the table in `folder` made a member of season `season`, each record written
// as the program writes it.
inline void PutEveryoneIn(const std::filesystem::path& folder, int season) {
  dbf::DbfFile table(folder / members::kMemberTableFile);
  table.SetMode(dbf::pmExclusiveOpen);
  dbf::TableIndexes::Attach(table);
  table.Open();
  std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));
  const dbf::FieldValue text = std::to_string(season);
  for (int32_t recNo = 1; recNo <= table.RecordCount(); ++recNo) {
    table.LockRecordForEdit(recNo, record.data());
    table.SetFieldValue(table.FieldIndex("SAISON"), dbf::ftString, record.data(), &text);
    table.PostEditedRecord(recNo, record.data());
  }
  table.Close();
}

}  // namespace bench_support
