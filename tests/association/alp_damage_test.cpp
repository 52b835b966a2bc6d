// Randomly damaged tables of every family: opening, walking both ways, reading every field,
// counting, positioning and changing give engine codes, never a crash or an endless walk
// (the sanitizer build checks the reads stay inside their buffers).
#include <gtest/gtest.h>

#include <random>

#include "association/alp_file.h"
#include "association/paradox_create.h"
#include "alp_fixtures.h"
#include "support/temp_dir.h"

namespace association {
namespace {

namespace pt = paradox_type;

std::vector<uint8_t> ParadoxSample(const testing_support::TempDir& dir) {
  auto path = dir / "sample.db";
  // EXPECT is used because a failing ASSERT returns void, which a function with a result cannot
  // do.
  EXPECT_EQ(CreateParadoxTable(path,
                               {{"NOM", pt::kAlpha, 60}, {"AGE", pt::kShort, 0}, {"NUM", pt::kLong, 0},
                                {"TAUX", pt::kNumber, 0}, {"NE", pt::kDate, 0}, {"OK", pt::kLogical, 0},
                                {"B", pt::kBCD, 2}, {"T", pt::kTimestamp, 0}},
                               60),
            AlpResult::kOk);
  AlpFile f;
  EXPECT_EQ(f.Open(path, false, false), AlpResult::kOk);
  std::vector<uint8_t> d(f.DataLength());
  // Next and Update fill the records that creation left in the table; none is appended. Record 6,
  // for example, gets 6000, 2.0, 40006, true and 7.5.
  for (int64_t i = 1; f.Next(d) == AlpResult::kOk; ++i) {
    f.PutField(1, "Nom " + std::to_string(i), d);
    f.PutField(2, i, d);
    f.PutField(3, i * 1000, d);
    f.PutField(4, i / 3.0, d);
    f.PutField(5, 40000.0 + static_cast<double>(i), d);
    f.PutField(6, i % 2 == 0, d);
    f.PutField(7, i * 1.25, d);
    f.PutField(8, 40000.5, d);
    f.Update(d);
  }
  f.Close();
  return alp_test::ReadBytes(path);
}

std::vector<std::vector<uint8_t>> Samples(const testing_support::TempDir& dir) {
  std::vector<std::string> dbfRecords, clarionRecords, privateRecords;
  for (int i = 0; i < 30; ++i) {
    dbfRecords.push_back("Nom" + std::to_string(i) + "      20260315    42   12.50T");
    clarionRecords.push_back("Nom" + std::to_string(i) + std::string(5, '\0') + alp_test::LE32(i) +
                             alp_test::LEDouble(i * 0.5) + std::string("\x01\x23\x45", 3));
    privateRecords.push_back("Nom" + std::to_string(i) + std::string(5, '\0') + alp_test::LE32(i));
  }
  return {
      ParadoxSample(dir),
      alp_test::BuildDbf(0x03, false, {{"NOM", 'C', 10}, {"NE", 'D', 8}, {"AGE", 'N', 6}, {"P", 'N', 7, 2},
                                       {"L", 'L', 1}},
                         dbfRecords, std::vector<bool>(30, false)),
      alp_test::BuildDbf(0x9B, true, {{"NOM", 'C', 10}, {"NE", 'D', 8}}, dbfRecords),
      alp_test::BuildClarion({{"NOM", 3, 8}, {"NUMERO", 1, 4}, {"TAUX", 2, 8}, {"SOLDE", 8, 3, 5, 2}},
                             clarionRecords),
      alp_test::BuildPrivate({{"NOM", 1, 8}, {"NUM", 3, 4}}, privateRecords),
  };
}

// Everything a caller can do with a table, bounded so an endless walk shows as a failure.
void Exercise(AlpFile& f, std::mt19937& random) {
  // The results of many calls are dropped on purpose, since an error code is a fair answer from a
  // damaged table; what counts is that each call returns.
  std::vector<uint8_t> d(f.DataLength());
  auto readAll = [&] {
    for (int n = 1; n <= f.FieldCount(); ++n) {
      Value v;
      f.GetField(n, d, v);
    }
  };
  int steps = 0;
  AlpResult r = AlpResult::kOk;
  // steps reaches the bound only if 100000 calls of Next in a row succeed, far more than these
  // small samples hold, so that marks a loop in the walk.
  for (; steps < 100000 && (r = f.Next(d)) == AlpResult::kOk; ++steps) readAll();
  ASSERT_LT(steps, 100000) << "endless forward walk";
  f.Last();
  for (steps = 0; steps < 100000 && f.Prior(d) == AlpResult::kOk; ++steps) readAll();
  ASSERT_LT(steps, 100000) << "endless backward walk";
  int64_t count = 0;
  f.RecordCount(count);
  for (int i = 0; i < 5; ++i) {
    // Current is checked as well because GoTo can succeed on a deleted record. Update then writes
    // back the bytes just read, and rounds 0, 2 and 4 also try a deletion.
    if (f.GoTo(static_cast<int64_t>(random() % 20000)) == AlpResult::kOk && f.Current(d) == AlpResult::kOk) {
      readAll();
      f.Update(d);
      if (i % 2 == 0) f.Delete();
    }
  }
  f.Blank(d);
  f.Append(d);
  f.First();
  for (steps = 0; steps < 100000 && f.Next(d) == AlpResult::kOk; ++steps) {
  }
  ASSERT_LT(steps, 100000) << "endless walk after changes";
}

TEST(DamagedTables, RandomDamageNeverCrashesOrHangs) {
  testing_support::TempDir dir;
  // A fixed seed, with plain remainders instead of library distributions, repeats the same damage
  // on each run.
  std::mt19937 random(20261220);
  int opened = 0;
  for (const auto& sample : Samples(dir)) {
    for (int round = 0; round < 150; ++round) {
      std::vector<uint8_t> bytes = sample;
      int damage = 1 + static_cast<int>(random() % 8);
      for (int k = 0; k < damage; ++k) {
        // About half the hits are aimed at the first 2100 bytes, where header data lies; the rest
        // can fall anywhere. The minimum keeps the index inside shorter samples.
        size_t limit = random() % 2 == 0 ? std::min<size_t>(bytes.size(), 2100) : bytes.size();
        bytes[random() % limit] = static_cast<uint8_t>(random());
      }
      // Roughly one round in ten also cuts the file to a random shorter length, possibly zero.
      // This comes after the hits because a remainder by a size of zero is undefined.
      if (random() % 10 == 0) bytes.resize(random() % bytes.size());
      // One name without an extension serves the samples of all families, so Open has to tell them
      // apart by content.
      auto path = dir / "damaged";
      alp_test::WriteBytes(path, bytes);
      AlpFile f;
      if (f.Open(path, false, false) != AlpResult::kOk) {
        EXPECT_FALSE(f.IsOpen());
        continue;
      }
      ++opened;
      Exercise(f, random);
    }
  }
  // Five samples of 150 rounds make 750 attempts; without this floor the test would pass even if
  // Open refused them all.
  EXPECT_GT(opened, 100);  // most damage leaves a table the engine still opens
}

}  // namespace
}  // namespace association
