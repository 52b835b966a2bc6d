// tatamix-admin subject-access: the member's own copy. pdftotext finds every non-empty field of
// the record and every register row in the PDF; the JSON holds every field, the photo and
// every row; another member's data is in neither.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include "admin_run.h"
#include "support/temp_dir.h"

namespace {

using admin_test::Admin;
namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Collapsed(std::string text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\f' || c == '\t';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  return out;
}

TEST(SubjectAccess, ThePdfAndTheJsonHoldEveryFieldAndRegisterRow) {
  testing_support::TempDir dir;
  const fs::path data = dir / "data";
  ASSERT_EQ(Admin({"init", "--data", data.string(), "--demo", "12"}, dir.path()).status, 0);
  std::mt19937 random(7);
  std::string photo = "\xFF\xD8\xFF\xE0";
  for (int i = 0; i < 500; ++i) photo += static_cast<char>(random() & 0xFF);
  std::ofstream(dir / "photo.jpg", std::ios::binary) << photo;
  // Every kind of field filled: text with accents, a date, numbers, logicals, both memos, the photo.
  const std::vector<std::pair<std::string, std::string>> given = {
      {"NOM", "QUÉRÉ"},          {"PRENOM", "Anaïs"},         {"NAISSANCE", "04/07/2011"},
      {"VILLE", "SAINT-BRIEUC"}, {"PHONE", "0699887766"},    {"MAIL", "anais.quere@exemple.fr"},
      {"SAISON", "2009"},        {"COTENFANT", "45,50"},      {"CERTIFICAT", "Vrai"},
      {"CONTACTS", "Sa tante Léa, 0611111111"}, {"RESULTATS", "Médaille de bronze, open de Rennes"},
  };
  std::vector<std::string> add = {"add", "--data", data.string()};
  for (const auto& [name, value] : given) add.push_back(name + "=" + value);
  add.push_back("IMAGEKAR=@" + (dir / "photo.jpg").string());
  ASSERT_EQ(Admin(add, dir.path()).status, 0);
  ASSERT_EQ(Admin({"season", "rollover", "--data", data.string(), "--to", "2010"}, dir.path()).status, 0);
  ASSERT_EQ(Admin({"grade", "add", "--data", data.string(), "--member", "13", "--grade", "Jaunes", "--date",
                   "2010-06-01", "--exam", "Examen du club de Plérin"},
                  dir.path())
                .status,
            0);

  auto run = Admin({"subject-access", "--data", data.string(), "--member", "13", "--pdf", (dir / "copie.pdf").string(),
                    "--json", (dir / "copie.json").string()},
                   dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\"rows\":3"), std::string::npos) << run.out;  // two seasons, one grade

  const std::string json = ReadAll(dir / "copie.json");
  auto text = testing_support::RunProgram("pdftotext", {(dir / "copie.pdf").string(), "-"}, dir / "pdf-err.txt");
  ASSERT_EQ(text.status, 0) << text.err;
  const std::string pdf = Collapsed(text.out);
  const std::pair<const char*, const char*> shown[] = {
      {"NOM", "QUÉRÉ"},
      {"PRENOM", "Anaïs"},
      {"NAISSANCE", "04/07/2011"},
      {"VILLE", "SAINT-BRIEUC"},
      {"PHONE", "0699887766"},
      {"MAIL", "anais.quere@exemple.fr"},
      {"SAISON", "2010"},  // renewed by the re-registration
      {"COTENFANT", "45,50"},
      {"CERTIFICAT", "Vrai"},
      {"CONTACTS", "Sa tante Léa, 0611111111"},
      {"RESULTATS", "Médaille de bronze, open de Rennes"},
  };
  for (const auto& [name, value] : shown) {
    EXPECT_NE(pdf.find(std::string(name) + " " + value), std::string::npos) << name << " in " << pdf;
    EXPECT_NE(json.find("\"" + std::string(name) + "\":\"" + value + "\""), std::string::npos) << name;
  }
  // The register's rows: both seasons and the grade, with their own fields.
  for (const char* row : {"SAISON : 2009", "SAISON : 2010", "GRADE : Jaunes", "EXAMEN : Examen du club de Plérin"})
    EXPECT_NE(pdf.find(row), std::string::npos) << row << " in " << pdf;
  EXPECT_NE(json.find("\"Saisons.dbf\":[{\"_recno\":"), std::string::npos) << json;
  EXPECT_NE(json.find("\"GRADE\":\"Jaunes\""), std::string::npos);
  EXPECT_NE(json.find("\"EXAMEN\":\"Examen du club de Plérin\""), std::string::npos);
  EXPECT_NE(json.find("\"photo\":\"/9j/4"), std::string::npos);  // base64 of FF D8 FF E0
  // Nobody else's data.
  auto other = Admin({"dump", "--data", data.string(), "--record-order"}, dir.path());
  const size_t at = other.out.find("\"NOM\":\"");
  ASSERT_NE(at, std::string::npos) << other.out << other.err;
  const std::string surname = other.out.substr(at + 7, other.out.find('"', at + 7) - at - 7);
  EXPECT_EQ(pdf.find(surname), std::string::npos);
  EXPECT_EQ(json.find(surname), std::string::npos);

  // An erased member has nothing left to give; a bad number is bad usage.
  ASSERT_EQ(Admin({"erase", "--data", data.string(), "--member", "13", "--yes"}, dir.path()).status, 0);
  EXPECT_EQ(Admin({"subject-access", "--data", data.string(), "--member", "13", "--pdf", (dir / "b.pdf").string()},
                  dir.path())
                .status,
            3);
  EXPECT_EQ(Admin({"subject-access", "--data", data.string(), "--member", "x", "--pdf", (dir / "b.pdf").string()},
                  dir.path())
                .status,
            2);
  EXPECT_FALSE(fs::exists(dir / "b.pdf"));
}

}  // namespace
