// A data folder of generated members for the club register's tests: every member of one
// season, with fees, papers, a category and a belt, names in the table's code page (850).
#pragma once

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "club/companion_table.h"
#include "dbf/dbf_file.h"
#include "members/data_folder.h"
#include "platform/codepage.h"

namespace club_test {

// Member `i` (from 1): surname MEMBRE0001…, first name with an accent, born 1960 + i % 60 on
// 15 March (so every age band appears), of `season`.
inline std::string Surname(int i) {
  char text[24];
  std::snprintf(text, sizeof text, "MEMBRE%04d", i);
  return text;
}
inline std::string Birth(int i) { return std::to_string(1960 + i % 60) + "0315"; }

inline void PutText(dbf::DbfFile& file, uint8_t* record, const char* field, const std::string& bytes) {
  const dbf::DbfFieldDef& def = file.FieldDefs()[file.FieldIndex(field)];
  std::memset(record + def.Offset(), ' ', static_cast<size_t>(def.Size()));
  std::memcpy(record + def.Offset(), bytes.data(), std::min<size_t>(bytes.size(), def.Size()));
}

inline void PutNumber(dbf::DbfFile& file, uint8_t* record, const char* field, double value) {
  const dbf::DbfFieldDef& def = file.FieldDefs()[file.FieldIndex(field)];
  PutText(file, record, field, club::NumberFieldText(value, def.Size(), def.Precision()));
}

// Appends members `first`…`first + count - 1` of `season` to an open member table.
inline void AppendMembers(dbf::DbfFile& file, int first, int count, int season) {
  std::vector<uint8_t> record(static_cast<size_t>(file.RecordSize()));
  const std::string cp850 = platform::FromUtf8(850, "Séniors");
  for (int i = first; i < first + count; ++i) {
    file.InitRecord(record.data());
    PutText(file, record.data(), "NOM", Surname(i));
    PutText(file, record.data(), "PRENOM", platform::FromUtf8(850, i % 2 ? "Élodie" : "Jérôme"));
    PutText(file, record.data(), "NAISSANCE", Birth(i));
    PutText(file, record.data(), "SAISON", std::to_string(season));
    PutText(file, record.data(), "CATEGORIE", cp850);
    PutText(file, record.data(), "CEINTURES", "Jaunes");
    PutText(file, record.data(), "SEXE", platform::FromUtf8(850, i % 2 ? "Féminin" : "Masculin"));
    PutText(file, record.data(), "NUMERO", "L" + std::to_string(1000 + i));
    PutText(file, record.data(), "PHOTOS", "Vrai");
    PutText(file, record.data(), "CERTIFICAT", i % 3 ? "Vrai" : "Faux");
    PutNumber(file, record.data(), "COTADULTE", 100);
    PutNumber(file, record.data(), "LICENCE", 35.5);
    PutNumber(file, record.data(), "TOTAL", 135.5);
    file.AppendRecord(record.data());
  }
}

// A new data folder with `count` members of `season`.
inline void MakeClub(const std::filesystem::path& folder, int count, int season) {
  members::CreateDataFolder(folder, [&](dbf::DbfFile& file) { AppendMembers(file, 1, count, season); });
}

}  // namespace club_test
