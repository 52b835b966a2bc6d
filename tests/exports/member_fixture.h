// An in-memory record source standing in for the export view, and the three members the
// golden files were worked out for.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "exports/data_set_export.h"
#include "exports/program_settings.h"
#include "exports/record_source.h"
#include "platform/version.h"

namespace export_test {

using exports::ExportValue;
using exports::FieldType;
using exports::SourceField;

class MemorySource : public exports::RecordSource {
 public:
  struct Cell {
    ExportValue text;  // nullopt: null
    bool boolean = false;
  };

  std::vector<SourceField> fields;
  std::vector<std::vector<Cell>> rows;
  bool active = true;
  int position = 0;
  // Set to a row index to make moving onto it fail.
  std::optional<int> failAtRow;
  int marks = 0, returns = 0;
  std::optional<int> marked;

  bool Active() const override { return active; }
  int FieldCount() const override { return static_cast<int>(fields.size()); }
  SourceField FieldAt(int i) const override { return fields.at(static_cast<size_t>(i)); }
  void First() override { position = 0; }
  void Next() override {
    if (position < static_cast<int>(rows.size())) ++position;
    if (failAtRow && position == *failAtRow) throw std::runtime_error("read error in the table");
  }
  bool Eof() const override { return position >= static_cast<int>(rows.size()); }
  bool IsNull(int i) const override { return !At(i).text; }
  std::string AsString(int i) const override { return At(i).text.value_or(""); }
  std::string DisplayText(int i) const override { return At(i).text.value_or(""); }
  bool AsBoolean(int i) const override { return At(i).boolean; }
  void MarkPosition() override {
    ++marks;
    marked = position;
  }
  void ReturnToMark() override {
    ++returns;
    if (marked) position = *marked;
    marked.reset();
  }

  void Add(std::vector<ExportValue> values) {
    std::vector<Cell> row;
    for (auto& v : values) row.push_back(Cell{std::move(v), false});
    rows.push_back(std::move(row));
  }

 private:
  const Cell& At(int i) const { return rows.at(static_cast<size_t>(position)).at(static_cast<size_t>(i)); }
};

// The seven fields of the export view.
inline std::vector<SourceField> ExportViewFields() {
  return {
      {"NOM", "", FieldType::String, 100, true},      {"PRENOM", "", FieldType::String, 100, true},
      {"NAISSANCE", "", FieldType::Date, 0, true},    {"SAISON", "", FieldType::String, 10, true},
      {"CATEGORIE", "", FieldType::String, 245, true}, {"ACTUEL", "", FieldType::Float, 0, true},
      {"CEINTURES", "", FieldType::String, 245, true},
  };
}

// Three members in name order: a blank first name, a decimal weight, an e-mail in a text
// field (with a blank birth date and weight). Texts in code page 1252.
inline MemorySource ThreeMembers() {
  MemorySource s;
  s.fields = ExportViewFields();
  s.Add({"DUPONT", std::nullopt, "14/03/2010", "2024", "Poussins 1", "12", "Blanches"});
  s.Add({"LEROY", "\xC9lodie", "02/11/1995", "2024", "S\xE9niors", "72,5", "Marrons"});
  s.Add({"MARTIN", "Paul", "", "2024", "mailto:p.martin@club.fr", "", "Blanches jaunes"});
  return s;
}

// An exporter with the main window's settings over `source`.
inline void Configure(exports::DataSetExport& e, MemorySource& source) {
  exports::ApplyProgramSettings(e);
  e.DataSet = &source;
}

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

inline std::filesystem::path GoldenPath(const std::string& name) {
  return std::filesystem::path(TATAMIX_SOURCE_DIR) / "tests/exports/golden" / name;
}

// The bytes of an annotated hex listing: '#' starts a comment, the rest are hex pairs.
inline std::string ReadHexListing(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::string line, bytes;
  while (std::getline(in, line)) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string w;
    while (words >> w) bytes += static_cast<char>(std::stoi(w, nullptr, 16));
  }
  return bytes;
}

// A golden file's bytes: hex listings (.hex) decoded, and @VERSION@ (the web page's generator)
// replaced by the program's version.
inline std::string ReadGolden(const std::string& name) {
  if (name.size() > 4 && name.substr(name.size() - 4) == ".hex") return ReadHexListing(GoldenPath(name));
  std::string bytes = ReadFile(GoldenPath(name));
  const std::string mark = "@VERSION@";
  for (size_t at; (at = bytes.find(mark)) != std::string::npos;) bytes.replace(at, mark.size(), platform::kVersion);
  return bytes;
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      out.push_back(text.substr(start));
      break;
    }
    out.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return out;
}

}  // namespace export_test
