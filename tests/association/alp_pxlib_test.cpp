// Interoperability with pxlib, an independent Paradox reader and writer, driven through the
// px_oracle helper program.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>

#include "association/alp_file.h"
#include "association/paradox_create.h"
#include "alp_fixtures.h"
#include "platform/numbers.h"
#include "platform/regional.h"
#include "support/temp_dir.h"

namespace association {
namespace {

namespace pt = paradox_type;

// A number as the oracle prints it (a dot for the point).
double Number(const std::string& text) {
  // A text that does not parse records a failure showing that text and then counts as 0, so the
  // test goes on to its remaining checks.
  std::optional<double> value = platform::ParseDotDecimal(text);
  EXPECT_TRUE(value) << text;
  return value.value_or(0);
}

// Returns what the helper prints, with any failure added to the same string. The write commands
// print nothing when they succeed, so a caller that expects "" catches a failed popen and a
// nonzero exit alike. The arguments pass through the shell, hence the single quotes callers put
// around paths.
std::string RunOracle(const std::string& args) {
  // Leak detection is off because the helper exits without freeing all it allocated, such as the
  // date strings of a dump, and a leak report would turn a good run into a nonzero exit.
  std::string command = "ASAN_OPTIONS=detect_leaks=0 '" + std::string(PX_ORACLE) + "' " + args + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "popen failed";
  std::string out;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
  // This is the wait status, not the bare exit code: on Linux a helper that returns 1 shows as
  // 256.
  int status = pclose(pipe);
  if (status != 0) out += "\nexit status " + std::to_string(status);
  return out;
}

// pxlib's reading: one map of NAME to value per record.
std::vector<std::map<std::string, std::string>> Dump(const std::filesystem::path& path) {
  // A dump that fails before printing gives no records, and one that fails midway gives those read
  // so far, so callers check the size before they index.
  std::istringstream in(RunOracle("dump '" + path.string() + "'"));
  std::vector<std::map<std::string, std::string>> records;
  std::string line;
  while (std::getline(in, line)) {
    // The "count=N" line also has an equals sign, but it comes before the first "rec" and is
    // dropped because there is no record yet to put it in.
    if (line.rfind("rec ", 0) == 0) records.emplace_back();
    else if (!records.empty() && line.find('=') != std::string::npos)
      records.back()[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
  }
  return records;
}

// Matches the oracle's "%02x" printing of alpha fields. The loop goes over unsigned char because a
// signed 0xE9 would be widened and print as ffffffe9.
std::string Hex(const std::string& bytes) {
  std::string out;
  char buf[3];
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, "%02x", c);
    out += buf;
  }
  return out;
}

using alp_test::Field;

// The expected values repeat those in write_typed of px_oracle.c, record by record, so the two
// must change together.
TEST(PxlibInterop, TableWrittenByPxlibReadFieldByField) {
  testing_support::TempDir dir;
  auto path = dir / "px.db";
  ASSERT_EQ(RunOracle("write '" + path.string() + "'"), "");
  AlpFile f;
  ASSERT_EQ(f.Open(path, true, false), AlpResult::kOk);
  EXPECT_EQ(f.Format(), 12);
  const char* names[] = {"NOM", "VILLE", "AGE", "COMPTE", "POIDS", "MONTANT", "NE", "ACTIF", "HEURE", "QUAND"};
  // Paired by position with the names above and with the oracle's own type list.
  const FieldKind kinds[] = {fkString, fkString,   fkSmallInt, fkInteger, fkFloat,
                             fkCurrency, fkDate, fkLogical,  fkTime,    fkDateTime};
  ASSERT_EQ(f.FieldCount(), 10);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(f.Fields()[i].name, names[i]);
    EXPECT_EQ(f.Fields()[i].kind, kinds[i]) << names[i];
  }
  std::vector<uint8_t> d(f.DataLength());
  ASSERT_EQ(f.Next(d), AlpResult::kOk);
  // Field numbers start at 1 here, while Fields() is indexed from 0. In these literals a hex
  // escape runs on through any following hex digit, so a letter from a to f right after one needs
  // a split string.
  EXPECT_EQ(Field(f, 1, d), Value(std::string("H\xe9l\xe8ne")));
  EXPECT_EQ(Field(f, 2, d), Value(std::string("Besan\xe7on")));
  EXPECT_EQ(Field(f, 3, d), Value(int64_t{42}));
  EXPECT_EQ(Field(f, 4, d), Value(int64_t{123456}));
  EXPECT_EQ(Field(f, 5, d), Value(62.8575));
  EXPECT_EQ(Field(f, 6, d), Value(1234.5));
  EXPECT_EQ(Field(f, 7, d), Value(platform::EncodeDate(2026, 3, 15)));
  EXPECT_EQ(Field(f, 8, d), Value(true));
  // Times come back as fractions of a day: 10:20:30 is 37230 / 86400, about 0.4309. The oracle
  // stores milliseconds; the tolerance of 1e-9 day is about 0.09 ms, and the 1e-8 for the
  // timestamp about 0.9 ms.
  EXPECT_NEAR(std::get<double>(Field(f, 9, d)), platform::EncodeTime(10, 20, 30), 1e-9);
  EXPECT_NEAR(std::get<double>(Field(f, 10, d)), platform::EncodeDate(2026, 3, 15) + platform::EncodeTime(10, 20, 30),
              1e-8);
  ASSERT_EQ(f.Next(d), AlpResult::kOk);
  EXPECT_EQ(Field(f, 3, d), Value(int64_t{-7}));
  EXPECT_EQ(Field(f, 4, d), Value(int64_t{-1000000}));
  EXPECT_EQ(Field(f, 5, d), Value(-0.5));
  // Day zero of the engine's dates is a real value and must not be taken for NULL, which reads as
  // an empty Value in the next record.
  EXPECT_EQ(Field(f, 7, d), Value(0.0));  // 30/12/1899
  EXPECT_EQ(Field(f, 8, d), Value(false));
  ASSERT_EQ(f.Next(d), AlpResult::kOk);
  // The oracle leaves this record all zero bytes, which Paradox takes as NULL. A stored 0 or false
  // has its high bit set, so the second record's false stays distinct from this one.
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(Field(f, i, d), Value{}) << "all-NULL record, field " << i;
  EXPECT_EQ(f.Next(d), AlpResult::kEndOfFile);
}

// The engine reads pxlib's five values, overwrites the first three and fills a table of its own;
// pxlib then reads both files.
TEST(PxlibInterop, BcdFieldsBothWays) {
  testing_support::TempDir dir;
  auto path = dir / "bcd.db";
  ASSERT_EQ(RunOracle("write-bcd '" + path.string() + "'"), "");
  AlpFile f;
  ASSERT_EQ(f.Open(path, false, false), AlpResult::kOk);
  ASSERT_EQ(f.Fields()[0].kind, fkBCD);
  EXPECT_EQ(f.Fields()[0].decimals, 2);
  // The oracle declares the field with 17 bytes and 2 decimals, and the engine must report both.
  EXPECT_EQ(f.Fields()[0].length, 17u);
  std::vector<uint8_t> d(f.DataLength());
  for (double expected : {12.34, -12.34, 0.0, 123456789.5, -0.01}) {
    ASSERT_EQ(f.Next(d), AlpResult::kOk);
    EXPECT_DOUBLE_EQ(std::get<double>(Field(f, 1, d)), expected);
  }
  // First goes to before the first record, so the Next in the loop reads record 1. Update then
  // rewrites the record just read, which is why each pass needs its own Next.
  f.First();
  for (double v : {-7.5, 1234.56, 0.0}) {
    ASSERT_EQ(f.Next(d), AlpResult::kOk);
    ASSERT_EQ(f.PutField(1, v, d), AlpResult::kOk);
    ASSERT_EQ(f.Update(d), AlpResult::kOk);
  }
  f.Close();
  // The last argument asks for one blank record, which the Next and Update below read and fill in
  // place of an Append.
  ASSERT_EQ(CreateParadoxTable(dir / "own.db", {{"MONTANT", pt::kBCD, 2}}, 1), AlpResult::kOk);
  ASSERT_EQ(f.Open(dir / "own.db", false, false), AlpResult::kOk);
  ASSERT_EQ(f.Next(d), AlpResult::kOk);
  ASSERT_EQ(f.PutField(1, -99.99, d), AlpResult::kOk);
  ASSERT_EQ(f.Update(d), AlpResult::kOk);
  f.Close();
  auto records = Dump(path);
  // Still five: the three updates replaced records and added none.
  ASSERT_EQ(records.size(), 5u);
  EXPECT_DOUBLE_EQ(Number(records[0]["MONTANT"]), -7.5);
  EXPECT_DOUBLE_EQ(Number(records[1]["MONTANT"]), 1234.56);
  EXPECT_DOUBLE_EQ(Number(records[2]["MONTANT"]), 0.0);
  auto own = Dump(dir / "own.db");
  ASSERT_EQ(own.size(), 1u);
  EXPECT_DOUBLE_EQ(Number(own[0]["MONTANT"]), -99.99);
}

// NUM holds the record number, so one counter checks order and completeness across the block
// boundaries.
TEST(PxlibInterop, ManyBlocksWrittenByPxlibWalkedBothWays) {
  testing_support::TempDir dir;
  auto path = dir / "many.db";
  ASSERT_EQ(RunOracle("write-many '" + path.string() + "' 300"), "");
  AlpFile f;
  ASSERT_EQ(f.Open(path, true, false), AlpResult::kOk);
  int64_t count = 0;
  ASSERT_EQ(f.RecordCount(count), AlpResult::kOk);
  EXPECT_EQ(count, 300);
  std::vector<uint8_t> d(f.DataLength());
  int64_t expected = 1;
  while (f.Next(d) == AlpResult::kOk) {
    ASSERT_EQ(Field(f, 2, d), Value(expected));
    ASSERT_EQ(Field(f, 1, d), Value("Membre " + std::to_string(expected)));
    ++expected;
  }
  // Counting from 1, 300 successful reads leave 301. The position is now after the last record, so
  // 300 steps back must bring the counter to 1 again.
  EXPECT_EQ(expected, 301);
  while (f.Prior(d) == AlpResult::kOk) --expected;
  EXPECT_EQ(expected, 1);
}

TEST(PxlibInterop, TableCreatedAndChangedByTheEngineReadByPxlib) {
  testing_support::TempDir dir;
  auto path = dir / "Tatamix.db";
  // A record takes 250 + 30 + 250 + 4 + 4 + 1 + 8 + 4 + 8 = 559 bytes, so the 2042 bytes a 2 KiB
  // block has after its 6-byte head hold three. Changing a width can move the block boundary this
  // test relies on.
  ASSERT_EQ(CreateParadoxTable(path,
                               {{"TITRE", pt::kAlpha, 250}, {"VILLE", pt::kAlpha, 30}, {"CONTACTS", pt::kAlpha, 250},
                                {"NUM", pt::kLong, 0}, {"NE", pt::kDate, 0}, {"ACTIF", pt::kLogical, 0},
                                {"TAUX", pt::kNumber, 0}, {"HEURE", pt::kTime, 0}, {"QUAND", pt::kTimestamp, 0}},
                               1),
            AlpResult::kOk);
  {
    // The table is created with one blank record, which pxlib must see as a record of NULLs before
    // the engine has changed anything.
    auto empty = Dump(path);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0]["TITRE"], "NULL");
  }
  AlpFile f;
  ASSERT_EQ(f.Open(path, false, false), AlpResult::kOk);
  std::vector<uint8_t> d(f.DataLength());
  ASSERT_EQ(f.Next(d), AlpResult::kOk);
  ASSERT_EQ(f.PutField(1, std::string("Karat\xe9 Club de Besan\xe7on"), d), AlpResult::kOk);
  ASSERT_EQ(f.PutField(2, std::string("Besan\xe7on"), d), AlpResult::kOk);
  ASSERT_EQ(f.PutField(3, std::string("M. \xc9mile Leli\xe8vre"), d), AlpResult::kOk);
  ASSERT_EQ(f.PutField(4, int64_t{-12}, d), AlpResult::kOk);
  ASSERT_EQ(f.PutField(5, platform::EncodeDate(1987, 2, 28), d), AlpResult::kOk);
  ASSERT_EQ(f.PutField(6, true, d), AlpResult::kOk);
  ASSERT_EQ(f.PutField(7, -62.8575, d), AlpResult::kOk);
  ASSERT_EQ(f.PutField(8, platform::EncodeTime(23, 59, 58), d), AlpResult::kOk);
  ASSERT_EQ(f.PutField(9, platform::EncodeDate(2026, 12, 20) + platform::EncodeTime(8, 5, 3), d), AlpResult::kOk);
  ASSERT_EQ(f.Update(d), AlpResult::kOk);
  // Three more records; a 2 KiB block holds three, so the last one goes into a new block.
  for (int64_t i = 1; i <= 3; ++i) {
    // Blank clears what the previous record left in the buffer. Without it TITRE would carry over
    // and not read as NULL below.
    ASSERT_EQ(f.Blank(d), AlpResult::kOk);
    ASSERT_EQ(f.PutField(2, "Ville " + std::to_string(i), d), AlpResult::kOk);
    ASSERT_EQ(f.PutField(4, i, d), AlpResult::kOk);
    ASSERT_EQ(f.Append(d), AlpResult::kOk);
  }
  // Delete "Ville 1".
  f.First();
  ASSERT_EQ(f.Next(d), AlpResult::kOk);
  ASSERT_EQ(f.Next(d), AlpResult::kOk);
  // Delete takes no argument and acts on the current record, so this makes sure that it is "Ville
  // 1" first.
  ASSERT_EQ(Field(f, 4, d), Value(int64_t{1}));
  ASSERT_EQ(f.Delete(), AlpResult::kOk);
  f.Close();

  auto records = Dump(path);
  // The first block now holds two records and the second still holds "Ville 3", so pxlib has to
  // follow both blocks to find three.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0]["TITRE"], Hex("Karat\xe9 Club de Besan\xe7on"));
  EXPECT_EQ(records[0]["VILLE"], Hex("Besan\xe7on"));
  EXPECT_EQ(records[0]["CONTACTS"], Hex("M. \xc9mile Leli\xe8vre"));
  EXPECT_EQ(records[0]["NUM"], "-12");
  EXPECT_EQ(records[0]["NE"], "1987-02-28");
  EXPECT_EQ(records[0]["ACTIF"], "1");
  EXPECT_EQ(records[0]["TAUX"], "-62.8575");
  // The oracle prints a time as milliseconds since midnight: 23:59:58 is 86398000.
  EXPECT_EQ(records[0]["HEURE"], std::to_string((23 * 3600 + 59 * 60 + 58) * 1000));
  EXPECT_EQ(records[0]["QUAND"], "2026-12-20 08:05:03");
  EXPECT_EQ(records[1]["VILLE"], Hex("Ville 2"));
  EXPECT_EQ(records[1]["NUM"], "2");
  EXPECT_EQ(records[1]["TITRE"], "NULL");
  EXPECT_EQ(records[2]["VILLE"], Hex("Ville 3"));
  EXPECT_EQ(records[2]["NUM"], "3");
}

// Tables pxlib writes with large blocks or another code page: text is read in the header's
// code page and written back in it, so pxlib reads what we stored.
struct PxlibTextCase {
  const char* label;
  const char* codePage;
  // Number of alpha fields, bytes in each, and records. A record takes fields * width bytes: 255,
  // 800 and 80 in the cases below.
  int fields, width, count;
  int blockKiB;                // as pxlib chose it; 0: whatever it chose
  const char* storedName;      // "Élodie" in the table's code page, hex
  const char* storedWritten;   // "Émilie François" in the table's code page, hex
};

class PxlibText : public ::testing::TestWithParam<PxlibTextCase> {};

TEST_P(PxlibText, ReadAndWrittenInTheHeadersCodePage) {
  const PxlibTextCase& c = GetParam();
  testing_support::TempDir dir;
  const auto path = dir / "px.db";
  // Only one hex name is passed, so F1 holds the same name in each record.
  ASSERT_EQ(RunOracle("write-alpha '" + path.string() + "' " + c.codePage + " " + std::to_string(c.fields) + " " +
                      std::to_string(c.width) + " " + std::to_string(c.count) + " " + c.storedName),
            "");
  std::vector<uint8_t> bytes = alp_test::ReadBytes(path);
  if (c.blockKiB != 0) {
    // Byte 5 of the header is the block size in KiB. Without this check a different choice by
    // pxlib would leave large blocks untested while the case still passed.
    ASSERT_EQ(bytes.at(5), c.blockKiB) << "pxlib chose another block size";
  }

  AlpFile f;
  ASSERT_EQ(f.Open(path, false, false), AlpResult::kOk) << c.label;
  // The engine reports code page 1252 as 0, and 850 under its own number.
  EXPECT_EQ(f.CodePage(), std::string(c.codePage) == "1252" ? 0 : std::stoi(c.codePage));
  auto d = alp_test::Data(f);
  int n = 0;
  while (f.Next(d) == AlpResult::kOk) {
    ++n;
    // Text comes back in code page 1252 whatever the file uses: a stored 0x90 from an 850 table is
    // read as 0xC9.
    ASSERT_EQ(Field(f, 1, d), Value(std::string("\xc9lodie"))) << c.label << " record " << n;
    if (c.fields > 1) {
      // The last field holds "record.field", such as "7.20", and shows that the offsets are right
      // up to the end of the record. With a single field it would be F1, checked above.
      ASSERT_EQ(Field(f, c.fields, d), Value(std::to_string(n) + "." + std::to_string(c.fields)));
    }
  }
  EXPECT_EQ(n, c.count);

  // Change the first record and add one; pxlib reads both.
  f.First();
  ASSERT_EQ(f.Next(d), AlpResult::kOk);
  ASSERT_EQ(f.PutField(1, std::string("\xc9milie Fran\xe7ois"), d), AlpResult::kOk);
  ASSERT_EQ(f.Update(d), AlpResult::kOk);
  // The buffer is not blanked, so the added record is a copy of the changed first one; the last
  // check below relies on that.
  ASSERT_EQ(f.Append(d), AlpResult::kOk);
  f.Close();
  auto records = Dump(path);
  ASSERT_EQ(records.size(), static_cast<size_t>(c.count + 1));
  EXPECT_EQ(records[0]["F1"], c.storedWritten);
  // The second record must keep its old name, which shows that the update stayed within its own
  // record.
  EXPECT_EQ(records[1]["F1"], c.storedName);
  EXPECT_EQ(records[static_cast<size_t>(c.count)]["F1"], c.storedWritten);
}

// The hex strings differ only in the accented letters: É is c9 in 1252 and 90 in 850, ç is e7 and
// 87. Labels contain blanks and commas, which test names do not allow, so the cases are named by
// number.
INSTANTIATE_TEST_SUITE_P(
    Tables, PxlibText,
    ::testing::Values(
        // 255-byte records: pxlib takes 16 KiB blocks; 150 records fill three of them.
        PxlibTextCase{"16 KiB blocks, 1252", "1252", 1, 255, 150, 16, "c96c6f646965", "c96d696c6965204672616ee76f6973"},
        PxlibTextCase{"16 KiB blocks, 850", "850", 20, 40, 30, 16, "906c6f646965", "906d696c6965204672616e876f6973"},
        PxlibTextCase{"small blocks, 850", "850", 2, 40, 60, 0, "906c6f646965", "906d696c6965204672616e876f6973"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// A Paradox 7 table of (NOM alpha 40, NUM long) with blocks of `blockKiB`, every block full
// but the last: our header, the data blocks laid out by hand.
void ParadoxWithBlocks(const std::filesystem::path& path, int blockKiB, int records) {
  // Created without records, so that the hand-made blocks can be appended directly.
  ASSERT_EQ(CreateParadoxTable(path, {{"NOM", pt::kAlpha, 40}, {"NUM", pt::kLong, 0}}, 0), AlpResult::kOk);
  std::vector<uint8_t> bytes = alp_test::ReadBytes(path);
  const size_t blockSize = static_cast<size_t>(blockKiB) * 1024, recordLength = 44;
  // Each block starts with a 6-byte head. For 1 KiB, 1018 / 44 gives 23 whole records; the bytes
  // left over stay zero.
  const int perBlock = static_cast<int>((blockSize - 6) / recordLength);
  // Rounded up: 49 records at 23 a block make (49 + 22) / 23 = 3 blocks.
  const int blocks = (records + perBlock - 1) / perBlock;
  bytes[5] = static_cast<uint8_t>(blockKiB);
  alp_test::PutLE32(bytes, 6, static_cast<uint32_t>(records));
  // Blocks are numbered from 1 in file order, so their count is also the number of the last one.
  // The header must agree with the chain built below.
  for (size_t at : {size_t{0x0A}, size_t{0x0C}, size_t{0x10}, size_t{0x3A}}) alp_test::PutLE16(bytes, at, static_cast<uint32_t>(blocks));
  alp_test::PutLE16(bytes, 0x0E, 1);
  for (int k = 1; k <= blocks; ++k) {
    std::vector<uint8_t> block(blockSize, 0);
    const int here = std::min(perBlock, records - (k - 1) * perBlock);
    // The head holds the next block, the previous block and the offset of the last record from the
    // first, with 0 ending the chain at both ends. A block of 23 records has offset 22 * 44 = 968,
    // and one of 3 has 88.
    alp_test::PutLE16(block, 0, static_cast<uint32_t>(k < blocks ? k + 1 : 0));
    alp_test::PutLE16(block, 2, static_cast<uint32_t>(k - 1));
    alp_test::PutLE16(block, 4, static_cast<uint32_t>((here - 1) * static_cast<int>(recordLength)));
    for (int i = 0; i < here; ++i) {
      const int n = (k - 1) * perBlock + i + 1;
      uint8_t* rec = block.data() + 6 + static_cast<size_t>(i) * recordLength;
      std::string name = "Membre " + std::to_string(n);
      std::memcpy(rec, name.data(), name.size());
      // Paradox stores a long high byte first with the sign bit flipped: 24 becomes 80 00 00 18.
      // This keeps a stored 0 apart from NULL, which is all zero bytes.
      const uint32_t v = static_cast<uint32_t>(n) ^ 0x80000000u;
      for (int b = 0; b < 4; ++b) rec[40 + b] = static_cast<uint8_t>(v >> (24 - 8 * b));
    }
    bytes.insert(bytes.end(), block.begin(), block.end());
  }
  alp_test::WriteBytes(path, bytes);
}

class ParadoxBlockSize : public ::testing::TestWithParam<int> {};

// Every block size Paradox writes: all records read in order, one added at the end, and
// pxlib reads the table we changed.
TEST_P(ParadoxBlockSize, ReadThroughAndAppendedTo) {
  const int kib = GetParam();
  testing_support::TempDir dir;
  const auto path = dir / "t.db";
  // Must be the same sum as in ParadoxWithBlocks, or the block boundary checked below moves. For 1
  // KiB it gives 23, hence 49 records.
  const int perBlock = static_cast<int>((static_cast<size_t>(kib) * 1024 - 6) / 44);
  const int records = 2 * perBlock + 3;  // three blocks, the last one short
  ParadoxWithBlocks(path, kib, records);

  AlpFile f;
  ASSERT_EQ(f.Open(path, false, false), AlpResult::kOk) << kib << " KiB";
  auto d = alp_test::Data(f);
  int n = 0;
  while (f.Next(d) == AlpResult::kOk) {
    ++n;
    ASSERT_EQ(Field(f, 2, d), Value(int64_t{n})) << kib << " KiB, record " << n;
  }
  ASSERT_EQ(n, records);
  while (f.Prior(d) == AlpResult::kOk) --n;  // back from after the last record
  EXPECT_EQ(n, 0);
  // Both fields are set, so it does not matter what the failed Prior left in the buffer.
  ASSERT_EQ(f.PutField(1, std::string("Dernier"), d), AlpResult::kOk);
  ASSERT_EQ(f.PutField(2, int64_t{-5}, d), AlpResult::kOk);
  // The position is before the first record, yet the new one must land at the end, in the room
  // left in the short last block.
  ASSERT_EQ(f.Append(d), AlpResult::kOk);
  f.Close();

  auto dumped = Dump(path);
  ASSERT_EQ(dumped.size(), static_cast<size_t>(records + 1)) << kib << " KiB";
  // The first record of the second block, where a wrong link or record count in the first block
  // would show.
  EXPECT_EQ(dumped[static_cast<size_t>(perBlock)]["NUM"], std::to_string(perBlock + 1));
  EXPECT_EQ(dumped[static_cast<size_t>(records - 1)]["NOM"], Hex("Membre " + std::to_string(records)));
  EXPECT_EQ(dumped[static_cast<size_t>(records)]["NOM"], Hex("Dernier"));
  EXPECT_EQ(dumped[static_cast<size_t>(records)]["NUM"], "-5");
}

INSTANTIATE_TEST_SUITE_P(KiB, ParadoxBlockSize, ::testing::Values(1, 2, 4, 8, 16, 32));

}  // namespace
}  // namespace association
