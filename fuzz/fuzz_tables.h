// Sound tables the dBase fuzz targets build their inputs around.
#pragma once

#include <filesystem>

#include "dbf/dbf_file.h"

namespace fuzz {

// Creates a dBase IV table at `path` with `defs` (and its memo file when a field needs one).
inline void CreateTable(const std::filesystem::path& path, const dbf::DbfFieldDefs& defs) {
  dbf::DbfFile create(path);
  create.SetMode(dbf::pmExclusiveCreate);
  create.Open();
  create.CreateStructure(defs, 512);
  create.Close();
}

}  // namespace fuzz
