// What the club holds on one member, for the member's own copy (a data-protection request):
// every field of the member record as text, the photo's bytes, every register row that is the
// member's (by MEMBRE and fingerprint, as the erasure finds them) with all its fields, and the
// files those rows name. Read only, shared.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "club/companion_table.h"

namespace club {

struct HeldField {
  std::string name;  // the field's name, NOM
  char type = 'C';   // its dBase type
  std::string text;  // UTF-8: dates dd/MM/yyyy, logicals Oui/Non, a picture "image, N octets"
};

struct HeldRow {
  int32_t recNo = 0;
  std::vector<HeldField> fields;
};

struct HeldTable {
  std::string file;  // Saisons.dbf
  std::vector<HeldRow> rows;
};

struct MemberHoldings {
  int32_t member = 0;
  std::vector<HeldField> fields;
  std::string photo;  // the picture field's bytes (IMAGEKAR), empty for none
  std::vector<HeldTable> tables;
  std::vector<std::string> files;  // files of the data folder the rows name

  // "DUPONT Jean", from the fields.
  std::string Name() const;
};

// Throws ClubError for a record number outside the member table or an erased record.
// `schemas` are the register tables to read (default: those of RegisterSchemas()).
MemberHoldings ReadMemberHoldings(const std::filesystem::path& folder, int32_t recNo,
                                  const std::vector<const CompanionSchema*>* schemas = nullptr);

// The holdings as one JSON object and a line end (UTF-8):
// {"member":RECNO,"fields":{NAME:TEXT,…},"photo":BASE64|null,
//  "register":{FILE:[{"_recno":N,"fields":{…}},…],…},"files":[NAME,…]}
std::string HoldingsJson(const MemberHoldings& held);

}  // namespace club
