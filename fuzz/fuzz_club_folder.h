// A small data folder of members the journal and register targets run against: made once
// per process, then copied afresh for each input, since completing a journal writes to it.
#pragma once

#include <cstring>
#include <filesystem>
#include <string>

#include "dbf/dbf_file.h"
#include "fuzz_support.h"
#include "members/data_folder.h"

namespace fuzz {

inline void PutField(dbf::DbfFile& file, uint8_t* record, const char* field, const std::string& bytes) {
  const dbf::DbfFieldDef& def = file.FieldDefs()[file.FieldIndex(field)];
  std::memset(record + def.Offset(), ' ', static_cast<size_t>(def.Size()));
  std::memcpy(record + def.Offset(), bytes.data(), std::min<size_t>(bytes.size(), def.Size()));
}

// Three members: DUPONT Jean (12/03/1990), MARTIN Lea (01/02/2012), DURAND Paul (no birth).
inline const std::filesystem::path& MemberFolder() {
  static const std::filesystem::path folder = [] {
    const std::filesystem::path f = ScratchDir() / "members";
    members::CreateDataFolder(f, [](dbf::DbfFile& file) {
      std::string record(static_cast<size_t>(file.RecordSize()), ' ');
      auto* bytes = reinterpret_cast<uint8_t*>(record.data());
      const char* people[][3] = {{"DUPONT", "Jean", "19900312"}, {"MARTIN", "Lea", "20120201"}, {"DURAND", "Paul", ""}};
      for (const auto& p : people) {
        file.InitRecord(bytes);
        PutField(file, bytes, "NOM", p[0]);
        PutField(file, bytes, "PRENOM", p[1]);
        PutField(file, bytes, "NAISSANCE", p[2]);
        PutField(file, bytes, "SAISON", "2026");
        file.AppendRecord(bytes);
      }
    });
    return f;
  }();
  return folder;
}

// A fresh copy of MemberFolder() plus `extra` files, as the input's own folder.
inline std::filesystem::path FreshFolder() {
  const std::filesystem::path work = ScratchDir() / "work";
  std::filesystem::remove_all(work);
  std::filesystem::copy(MemberFolder(), work, std::filesystem::copy_options::recursive);
  return work;
}

}  // namespace fuzz
