// The program's member table for tests that need the real one: created empty in a folder, with
// its production index holding tag NOM (surname order) on request.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "dbf/dbf_file.h"
#include "dbf/index/index_file.h"
#include "dbf/index/table_indexes.h"
#include "members/member_schema.h"

namespace testing_support {

// Gives the member table in `folder`, which has no production index, one holding tag NOM.
inline void AddSurnameIndex(const std::filesystem::path& folder) {
  dbf::DbfFile file(folder / members::kMemberTableFile);
  file.SetMode(dbf::pmExclusiveOpen);
  dbf::TableIndexes::Attach(file);
  file.Open();
  dbf::IndexOpenRequest request{folder / members::kMemberIndexFile, dbf::pmExclusiveCreate, true, file.UseCodePage()};
  std::unique_ptr<dbf::IndexFile> index = dbf::TableIndexes::Attach(file).OpenFile(request);
  if (!index) throw std::runtime_error("the member index could not be created");
  index->AddTag(members::kMemberIndexTag, members::kMemberIndexTag, dbf::ixExpression);
  file.AddIndexFile(std::move(index), true);
  file.Close();
}

// The empty member table in `folder`, at the program's table level, with its production index
// (tag NOM) when `indexed`.
inline void CreateMemberTable(const std::filesystem::path& folder, bool indexed = true) {
  {
    dbf::DbfFile file(folder / members::kMemberTableFile);
    file.SetMode(dbf::pmExclusiveCreate);
    file.SetDbfVersion(dbf::VersionFromTableLevel(members::kMemberTableLevel));
    file.Open();
    file.CreateStructure(members::MemberFieldDefs(), 512);
    file.Close();
  }
  if (indexed) AddSurnameIndex(folder);
}

}  // namespace testing_support
