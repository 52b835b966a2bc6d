// A club of 300 generated members over three seasons whose figures are known by construction,
// for the statistics' tests (the library, the command, the window and the annual report):
//   records 1-150    SAISON 2026; register 2024 N, 2025 R, 2026 R (121-150 without a 2026 row)
//   records 151-200  SAISON 2026; register 2024 N, 2025 L (came back after a season away: new)
//   records 201-260  SAISON 2026; register 2025 N, 2026 R
//   records 261-290  SAISON 2025; register 2025 N, 2026 L
//   records 291-300  SAISON 2026; no row (joined after the re-registration: new)
// So 2026 has 270 members (60 new, 210 renewed, 30 lapsed), 2025 240 (90 new, 150 renewed,
// 50 lapsed), 2024 200 (all new), and 2017-2023 none. Per member i: the sex is empty when
// i % 10 == 0, else Féminin for odd i, Masculin for even; the birth date is empty when
// i % 25 == 0, else 15/03/(1960 + i % 60); the category is kCategories[i % 9]; the belt is
// empty when i % 30 == 0, else belt i % 11; the town is empty when i % 25 == 0, " MONTARGIS"
// when i % 9 == 0, "Montargis" when i % 3 == 0, else "VILLE NN" with NN = i % 20; the
// nationality is "Portugaise" when i % 7 == 0, empty when i % 11 == 0, else "Française";
// TOTAL is 135,50 €. Grades: members 1-20 obtained Jaunes on 10/12/2026 (season 2026), members
// 21-25 1er dan on 01/06/2026 (season 2025). Payments: members 1-10 paid 100,00 € for 2026,
// member 11 50,00 € for 2025.
#pragma once

#include <filesystem>
#include <string>

#include "club/grade_register.h"
#include "club/payment_register.h"
#include "club/season_register.h"
#include "club_fixture.h"

namespace club_test {

inline constexpr int kStatsMembers = 300;
inline constexpr const char* kCategories[] = {"Poussins 1", "Poussins 2", "Pupilles", "Benjamins", "Minimes",
                                              "Cadets",     "Juniors",    "Séniors",  "Vétérans"};

// The fixture's values per member, UTF-8 ("" for empty).
inline std::string StatsSex(int i) { return i % 10 == 0 ? "" : i % 2 ? "Féminin" : "Masculin"; }
inline std::string StatsBirth(int i) { return i % 25 == 0 ? "" : Birth(i); }
inline std::string StatsCategory(int i) { return kCategories[i % 9]; }
inline std::string StatsBelt(int i) { return i % 30 == 0 ? "" : club::GradeName(i % 11); }
inline std::string StatsTown(int i) {
  if (i % 25 == 0) return "";
  if (i % 9 == 0) return " MONTARGIS";
  if (i % 3 == 0) return "Montargis";
  const int n = i % 20;
  return std::string("VILLE ") + (n < 10 ? "0" : "") + std::to_string(n);
}
inline std::string StatsNation(int i) { return i % 7 == 0 ? "Portugaise" : i % 11 == 0 ? "" : "Française"; }
inline int StatsRecordSeason(int i) { return i > 260 && i <= 290 ? 2025 : 2026; }

inline void MakeStatsClub(const std::filesystem::path& folder) {
  members::CreateDataFolder(folder, [](dbf::DbfFile& file) {
    std::vector<uint8_t> record(static_cast<size_t>(file.RecordSize()));
    for (int i = 1; i <= kStatsMembers; ++i) {
      file.InitRecord(record.data());
      auto put = [&](const char* field, const std::string& utf8) {
        PutText(file, record.data(), field, platform::FromUtf8(850, utf8));
      };
      put("NOM", Surname(i));
      put("PRENOM", i % 2 ? "Élodie" : "Jérôme");
      put("NAISSANCE", StatsBirth(i));
      put("SAISON", std::to_string(StatsRecordSeason(i)));
      put("CATEGORIE", StatsCategory(i));
      put("CEINTURES", StatsBelt(i));
      put("SEXE", StatsSex(i));
      put("VILLE", StatsTown(i));
      put("NATION", StatsNation(i));
      put("NUMERO", "L" + std::to_string(1000 + i));
      PutNumber(file, record.data(), "COTADULTE", 100);
      PutNumber(file, record.data(), "LICENCE", 35.5);
      PutNumber(file, record.data(), "TOTAL", 135.5);
      file.AppendRecord(record.data());
    }
  });
  club::SeasonRegister seasons(folder, true, true);
  auto row = [&](int i, int season, club::Status status) {
    club::SeasonRow r;
    r.member = i;
    r.fingerprint = {Surname(i), platform::FromUtf8(850, i % 2 ? "Élodie" : "Jérôme"), StatsBirth(i)};
    r.season = season;
    r.status = status;
    r.sex = platform::FromUtf8(850, StatsSex(i));
    r.category = platform::FromUtf8(850, StatsCategory(i));
    r.belt = StatsBelt(i);
    r.fees[club::kFeeCount - 1] = 135.5;
    seasons.Append(r);
  };
  using club::Status;
  for (int i = 1; i <= 200; ++i) row(i, 2024, Status::kNew);
  for (int i = 1; i <= 150; ++i) row(i, 2025, Status::kRenewed);
  for (int i = 151; i <= 200; ++i) row(i, 2025, Status::kLapsed);
  for (int i = 201; i <= 290; ++i) row(i, 2025, Status::kNew);
  for (int i = 1; i <= 120; ++i) row(i, 2026, Status::kRenewed);
  for (int i = 201; i <= 260; ++i) row(i, 2026, Status::kRenewed);
  for (int i = 261; i <= 290; ++i) row(i, 2026, Status::kLapsed);

  club::GradeRegister grades(folder, true, true);
  auto grade = [&](int i, int which, const char* date) {
    club::GradeRow g;
    g.member = i;
    g.fingerprint = {Surname(i), platform::FromUtf8(850, i % 2 ? "Élodie" : "Jérôme"), StatsBirth(i)};
    g.grade = which;
    g.obtained = date;
    grades.Append(g);
  };
  for (int i = 1; i <= 20; ++i) grade(i, 2, "20261210");
  for (int i = 21; i <= 25; ++i) grade(i, 11, "20260601");

  club::PaymentRegister payments(folder, true, true);
  auto pay = [&](int i, int season, int64_t cents) {
    std::vector<club::PaymentRow> rows(1);
    rows[0].member = i;
    rows[0].fingerprint = {Surname(i), platform::FromUtf8(850, i % 2 ? "Élodie" : "Jérôme"), StatsBirth(i)};
    rows[0].season = season;
    rows[0].received = std::to_string(season) + "0915";
    rows[0].cents = cents;
    payments.Append(rows);
  };
  for (int i = 1; i <= 10; ++i) pay(i, 2026, 10000);
  pay(11, 2025, 5000);
}

}  // namespace club_test
