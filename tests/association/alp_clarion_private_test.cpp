/*
 * Checks that AlpFile reads and changes two table layouts, Clarion and the private QVR one, on
 * bytes built by hand and written to a temporary directory. A record travels through one buffer:
 * Next fills it, Field decodes from it, PutField encodes into it and Update writes it back to the
 * current record. Delete acts on that current record too, so a Next has to come first. Tests that
 * look at stored bytes close the table before reading the file, and others reopen it to show that
 * a change lasted.
 */
#include <gtest/gtest.h>

#include "association/alp_file.h"
#include "alp_fixtures.h"
#include "platform/regional.h"
#include "support/temp_dir.h"

namespace association {
namespace {

using alp_test::LE16;
using alp_test::LE32;
using alp_test::LEDouble;

using alp_test::Data;
using alp_test::Field;

// The lengths add up to 8 + 4 + 4 + 8 + 1 + 2 + 3 = 30 data bytes, which ClarionRecord must fill
// in the same order. SOLDE also gives its digits and decimals, since three packed bytes hold a
// sign and five digits.
std::vector<alp_test::ClarionField> ClarionFields() {
  return {{"NOM", 3, 8}, {"NUMERO", 1, 4}, {"DATENAIS", 1, 4}, {"TAUX", 2, 8}, {"AGE", 5, 1},
          {"POINTS", 6, 2}, {"SOLDE", 8, 3, 5, 2}};
}

// NOM "Dupont", NUMERO 123456, DATENAIS 30/12/1899 + 46096, TAUX 2.5, AGE 200, POINTS -3,
// SOLDE -123.45 packed.
std::string ClarionRecord(const std::string& name) {
  std::string nom = name;
  nom.resize(8, '\0');
  // The values sit on sign and offset edges: C8 is 200 only when read unsigned, FFFD is -3 only
  // when read signed, and the date is stored 36161 above the engine's own number, as 82257 for
  // 46096. In F1 23 45 the first half-byte is the minus sign and the other five are the digits
  // 12345, which two decimals turn into -123.45.
  return nom + LE32(123456) + LE32(36161 + 46096) + LEDouble(2.5) + std::string(1, '\xC8') + LE16(0xFFFD) +
         std::string("\xF1\x23\x45", 3);
}

TEST(Clarion, FieldsAndValues) {
  testing_support::TempDir dir;
  alp_test::WriteBytes(dir / "t.dat", alp_test::BuildClarion(ClarionFields(), {ClarionRecord("Dupont")}));
  AlpFile f;
  ASSERT_EQ(f.Open(dir / "t.dat", true, false), AlpResult::kOk);
  EXPECT_EQ(f.Format(), 14);
  ASSERT_EQ(f.FieldCount(), 7);
  const FieldKind kinds[] = {fkString, fkInteger, fkDate, fkFloat, fkSmallInt, fkSmallInt, fkFloat};
  const char* names[] = {"NOM", "NUMERO", "DATENAIS", "TAUX", "AGE", "POINTS", "SOLDE"};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(f.Fields()[i].kind, kinds[i]) << i;
    EXPECT_EQ(f.Fields()[i].name, names[i]);
  }
  EXPECT_EQ(f.Fields()[4].length, 1u);
  auto d = Data(f);
  ASSERT_EQ(f.Next(d), AlpResult::kOk);
  EXPECT_EQ(Field(f, 1, d), Value(std::string("Dupont")));
  EXPECT_EQ(Field(f, 2, d), Value(int64_t{123456}));
  EXPECT_EQ(Field(f, 3, d), Value(46096.0));
  EXPECT_EQ(Field(f, 4, d), Value(2.5));
  EXPECT_EQ(Field(f, 5, d), Value(int64_t{200}));
  EXPECT_EQ(Field(f, 6, d), Value(int64_t{-3}));
  EXPECT_NEAR(std::get<double>(Field(f, 7, d)), -123.45, 1e-9);
  int64_t pos = 0;
  ASSERT_EQ(f.Position(pos), AlpResult::kOk);
  // The position is the file offset of the record just read: an 85-byte header and seven 27-byte
  // descriptors put the first one at 274.
  EXPECT_EQ(pos, 85 + 27 * 7);
}

TEST(Clarion, EncodingsRoundTrip) {
  testing_support::TempDir dir;
  alp_test::WriteBytes(dir / "t.dat", alp_test::BuildClarion(ClarionFields(), {ClarionRecord("X")}));
  AlpFile f;
  ASSERT_EQ(f.Open(dir / "t.dat", false, false), AlpResult::kOk);
  auto d = Data(f);
  ASSERT_EQ(f.Next(d), AlpResult::kOk);
  ASSERT_EQ(f.PutField(1, std::string("Ab"), d), AlpResult::kOk);
  EXPECT_EQ(std::string(d.begin(), d.begin() + 8), std::string("Ab\0\0\0\0\0\0", 8));
  ASSERT_EQ(f.PutField(3, platform::EncodeDate(2026, 3, 15), d), AlpResult::kOk);
  // 98.76 becomes the digits 9876 and fits; 1000.0 would need 100000, six digits, and is refused
  // rather than cut.
  ASSERT_EQ(f.PutField(7, 98.76, d), AlpResult::kOk);
  EXPECT_EQ(f.PutField(7, 1000.0, d), AlpResult::kInvalidFieldDescriptor);  // five digits, two decimals
  ASSERT_EQ(f.PutField(5, int64_t{255}, d), AlpResult::kOk);
  EXPECT_EQ(f.PutField(5, int64_t{256}, d), AlpResult::kInvalidFieldDescriptor);
  // The refused 1000.0 and 256 must leave the buffer as it was: the values read back after
  // reopening are the 98.76 and 255 put just before them.
  ASSERT_EQ(f.Update(d), AlpResult::kOk);
  f.Close();
  ASSERT_EQ(f.Open(dir / "t.dat", true, false), AlpResult::kOk);
  ASSERT_EQ(f.Next(d), AlpResult::kOk);
  EXPECT_EQ(Field(f, 3, d), Value(platform::EncodeDate(2026, 3, 15)));
  EXPECT_NEAR(std::get<double>(Field(f, 7, d)), 98.76, 1e-9);
  EXPECT_EQ(Field(f, 5, d), Value(int64_t{255}));
}

TEST(Clarion, DeleteMarksThePrefixAndCountsInTheHeader) {
  testing_support::TempDir dir;
  auto path = dir / "t.dat";
  alp_test::WriteBytes(path, alp_test::BuildClarion(ClarionFields(), {ClarionRecord("A"), ClarionRecord("B"),
                                                                        ClarionRecord("C")},
                                                    {0x02, 0x10, 0x02}, 1));
  AlpFile f;
  ASSERT_EQ(f.Open(path, false, false), AlpResult::kOk);
  auto d = Data(f);
  int64_t count = 0;
  ASSERT_EQ(f.RecordCount(count), AlpResult::kOk);
  EXPECT_EQ(count, 2);  // B carries the deleted flag
  ASSERT_EQ(f.Next(d), AlpResult::kOk);
  ASSERT_EQ(f.Next(d), AlpResult::kOk);
  EXPECT_EQ(Field(f, 1, d), Value(std::string("C")));
  ASSERT_EQ(f.Delete(), AlpResult::kOk);
  EXPECT_EQ(f.Current(d), AlpResult::kRecordDeleted);
  ASSERT_EQ(f.RecordCount(count), AlpResult::kOk);
  EXPECT_EQ(count, 1);
  f.Close();
  auto bytes = alp_test::ReadBytes(path);
  // A record is a 5-byte prefix and 30 data bytes, so the third prefix starts at 274 + 70 = 344.
  // Deleting C turns its first byte from 02 to 10.
  const size_t recLen = 5 + 30;
  EXPECT_EQ(bytes[85 + 27 * 7 + 2 * recLen], 0x10);
  EXPECT_EQ(bytes[9], 2);
}

// Key and array descriptions of varying size lie between the field descriptors and the records, so
// the reader must measure them to find the first record. A wrong skip would show in both the text
// and the position.
TEST(Clarion, KeysAndArraysBeforeTheRecords) {
  testing_support::TempDir dir;
  auto bytes = alp_test::BuildClarion({{"NOM", 3, 4}}, {});
  bytes[4] = 1;                  // one key of two components: 19 + 12 bytes
  alp_test::PutLE16(bytes, 17, 1);  // one array of three dimensions: 6 + 12 bytes
  std::vector<uint8_t> key(31, 0), array(18, 0);
  // The block sizes follow from these two counts: 19 bytes plus 6 for each of two components, and
  // 6 bytes plus 4 for each of three dimensions.
  key[0] = 2;
  array[2] = 3;
  bytes.insert(bytes.end(), key.begin(), key.end());
  bytes.insert(bytes.end(), array.begin(), array.end());
  // The explicit length 5 keeps the zero bytes; a plain C string would end after the flag.
  std::string rec = std::string("\x02\0\0\0\0", 5) + "Abcd";
  bytes.insert(bytes.end(), rec.begin(), rec.end());
  alp_test::PutLE32(bytes, 5, 1);
  alp_test::WriteBytes(dir / "t.dat", bytes);
  AlpFile f;
  ASSERT_EQ(f.Open(dir / "t.dat", true, false), AlpResult::kOk);
  auto d = Data(f);
  ASSERT_EQ(f.Next(d), AlpResult::kOk);
  EXPECT_EQ(Field(f, 1, d), Value(std::string("Abcd")));
  int64_t pos = 0;
  ASSERT_EQ(f.Position(pos), AlpResult::kOk);
  EXPECT_EQ(pos, 85 + 27 + 31 + 18);
}

TEST(Clarion, AppendIsRefused) {
  testing_support::TempDir dir;
  alp_test::WriteBytes(dir / "t.dat", alp_test::BuildClarion({{"NOM", 3, 4}}, {"Abcd"}));
  AlpFile f;
  ASSERT_EQ(f.Open(dir / "t.dat", false, false), AlpResult::kOk);
  auto d = Data(f);
  EXPECT_EQ(f.Append(d), AlpResult::kUnsupportedFormat);
}

std::vector<alp_test::PrivateField> PrivateFields() {
  return {{"NOM", 1, 10}, {"AGE", 2, 2}, {"NUM", 3, 4}, {"TAUX", 6, 8}, {"ACTIF", 5, 1}, {"NE", 9, 4}};
}

std::string PrivateRecord(const std::string& name, int num) {
  std::string nom = name;
  nom.resize(10, '\0');
  // The date goes in as 46096 itself, without the shift that Clarion dates carry.
  return nom + LE16(42) + LE32(static_cast<uint32_t>(num)) + LEDouble(-1.25) + std::string(1, '\1') + LE32(46096);
}

TEST(PrivateFormat, FieldsValuesAndDeletion) {
  testing_support::TempDir dir;
  auto path = dir / "t.qvr";
  alp_test::WriteBytes(path, alp_test::BuildPrivate(PrivateFields(), {PrivateRecord("Dupont", 1),
                                                                       PrivateRecord("", 2),
                                                                       PrivateRecord("Martin", 3)}));
  AlpFile f;
  ASSERT_EQ(f.Open(path, false, false), AlpResult::kOk);
  EXPECT_EQ(f.Format(), 16);
  EXPECT_EQ(f.FormatName(), "QVR");
  ASSERT_EQ(f.FieldCount(), 6);
  EXPECT_EQ(f.Fields()[5].name, "NE");
  EXPECT_EQ(f.Fields()[5].kind, fkDate);
  auto d = Data(f);
  ASSERT_EQ(f.Next(d), AlpResult::kOk);
  EXPECT_EQ(Field(f, 1, d), Value(std::string("Dupont")));
  EXPECT_EQ(Field(f, 2, d), Value(int64_t{42}));
  EXPECT_EQ(Field(f, 3, d), Value(int64_t{1}));
  EXPECT_EQ(Field(f, 4, d), Value(-1.25));
  EXPECT_EQ(Field(f, 5, d), Value(true));
  EXPECT_EQ(Field(f, 6, d), Value(46096.0));
  ASSERT_EQ(f.Next(d), AlpResult::kOk);
  EXPECT_EQ(Field(f, 1, d), Value{});  // empty text is the private format's empty field
  ASSERT_EQ(f.Delete(), AlpResult::kOk);
  EXPECT_EQ(f.Current(d), AlpResult::kRecordDeleted);
  int64_t count = 0;
  ASSERT_EQ(f.RecordCount(count), AlpResult::kOk);
  EXPECT_EQ(count, 2);
  f.Close();
  ASSERT_EQ(f.Open(path, true, false), AlpResult::kOk);
  ASSERT_EQ(f.RecordCount(count), AlpResult::kOk);
  EXPECT_EQ(count, 2);
  std::string nums;
  while (f.Next(d) == AlpResult::kOk) nums += std::to_string(std::get<int64_t>(Field(f, 3, d)));
  EXPECT_EQ(nums, "13");
  ASSERT_EQ(f.Blank(d), AlpResult::kOk);  // no blank byte: nothing changes
}

TEST(PrivateFormat, NamesPastTheFirst2048BytesAreRefused) {
  testing_support::TempDir dir;
  std::vector<alp_test::PrivateField> many;
  // The names run from 14 to 16 characters, 3090 in all, so the names alone overrun 2048 bytes.
  for (int i = 0; i < 200; ++i) many.push_back({"CHAMP_NUMERO_" + std::to_string(i), 1, 1});
  alp_test::WriteBytes(dir / "t.qvr", alp_test::BuildPrivate(many, {""}));
  AlpFile f;
  EXPECT_EQ(f.Open(dir / "t.qvr", true, false), AlpResult::kInvalidFile);
}

}  // namespace
}  // namespace association
