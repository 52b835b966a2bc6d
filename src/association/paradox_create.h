// Creating new Paradox 7 tables (the association table "Tatamix.db" among them).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "association/alp_result.h"

namespace association {

// Paradox stored field types.
namespace paradox_type {
constexpr int kAlpha = 0x01;
constexpr int kDate = 0x02;
constexpr int kShort = 0x03;
constexpr int kLong = 0x04;
constexpr int kCurrency = 0x05;
constexpr int kNumber = 0x06;
constexpr int kLogical = 0x09;
constexpr int kTime = 0x14;
constexpr int kTimestamp = 0x15;
constexpr int kAutoInc = 0x16;
constexpr int kBCD = 0x17;
constexpr int kBytes = 0x18;
}  // namespace paradox_type

struct ParadoxFieldSpec {
  std::string name;  // 1 to 25 characters, code page 1252
  int type = paradox_type::kAlpha;
  int size = 0;      // alpha and bytes: 1 to 255; BCD: decimal places (0 to 32); else ignored
};

// Creates a Paradox 7 table (no primary key, code page 1252) holding `blankRecords` records whose
// fields are all empty. Refuses to replace an existing file (kCannotOpen); a field list the format
// cannot hold gives kInvalidFieldDescriptor; a failed write kCannotWrite (the file is removed).
AlpResult CreateParadoxTable(const std::filesystem::path& path, const std::vector<ParadoxFieldSpec>& fields,
                             int blankRecords);

}  // namespace association
