// Small helpers for the table engine's tests: creating tables, reading raw bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "dbf/dbf_file.h"

namespace dbf_test {

// Binary mode keeps bytes such as 0x1A and line ends as they are. A file that cannot be opened
// gives an empty string, not an error.
inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole file, so writing fewer bytes also shortens it. The stream closes on return,
// and the bytes can then be read through another handle.
inline void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Creates `path` with `defs` at `version` and returns it open in `openMode` afterwards.
inline std::unique_ptr<dbf::DbfFile> CreateTable(const std::filesystem::path& path, const dbf::DbfFieldDefs& defs,
                                                 dbf::DbfVersion version = dbf::dvBase4,
                                                 dbf::PagedFileMode openMode = dbf::pmReadWriteOpen) {
  {
    // The creating handle lives in its own block and is gone before the table is opened again, so
    // its exclusive hold cannot get in the way and the caller sees a table read from disk.
    dbf::DbfFile create(path);
    create.SetMode(dbf::pmExclusiveCreate);
    create.SetDbfVersion(version);
    create.Open();
    create.CreateStructure(defs, 512);
    create.Close();
  }
  auto table = std::make_unique<dbf::DbfFile>(path);
  table->SetMode(openMode);
  table->Open();
  return table;
}

// InitRecord supplies the starting content, including field defaults where the table has them.
inline std::vector<uint8_t> NewRecord(const dbf::DbfFile& table) {
  std::vector<uint8_t> record(static_cast<size_t>(table.RecordSize()));
  table.InitRecord(record.data());
  return record;
}

// The unsigned type matters: a signed byte above 0x7F would give a negative index. 0x1A becomes
// "1a".
inline std::string Hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace dbf_test
