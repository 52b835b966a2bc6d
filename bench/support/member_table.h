// Scratch space for the benchmarks: a temporary folder removed with everything in it, and
// empty member tables created in it.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "dbf/dbf_file.h"
#include "members/member_schema.h"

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

}  // namespace bench_support
