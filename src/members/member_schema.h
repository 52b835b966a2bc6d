// The member table: its 35 fields in table order, with the dBase type, width and decimals
// each is stored with, and the names of the table's files in the data folder.
#pragma once

#include <array>
#include <string_view>

#include "dbf/dbf_fields.h"

namespace members {

constexpr const char* kMemberTableFile = "Tatamix.dbf";
constexpr const char* kMemberMemoFile = "Tatamix.dbt";
constexpr const char* kMemberIndexFile = "Tatamix.mdx";
constexpr const char* kMemberIndexTag = "NOM";
constexpr int kMemberTableLevel = 4;

enum class FieldKind { kText, kDate, kSmallInteger, kFloating, kMemo, kBlob };

struct MemberField {
  std::string_view name;
  FieldKind kind;
  char letter;   // dBase type letter
  int width;     // stored width (0: the letter's fixed size)
  int decimals;
};

constexpr int kMemberFieldCount = 35;

// In table order (the main view's order).
const std::array<MemberField, kMemberFieldCount>& MemberFields();
// The field of that name (upper case), or nullptr.
const MemberField* FindMemberField(std::string_view name);
// The definitions a new member table is created with.
dbf::DbfFieldDefs MemberFieldDefs();

}  // namespace members
