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

}  // namespace bench_support
