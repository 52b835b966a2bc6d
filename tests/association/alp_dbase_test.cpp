/*
 * Builds small dBase tables as raw bytes in a temporary directory, opens them through AlpFile and
 * compares what comes back with values worked out by hand. Two parameterized suites cover the
 * header variants and the decoding of stored text; a fixture with two deleted records covers
 * moving, counting and deleting; the remaining tests write, append to and damage files. Values
 * pass through a record buffer: Next, Prior or Current fills it, Field and PutField work on it,
 * and Update or Append sends it to the file. Tests that inspect raw bytes call Close before
 * reading the file back.
 */
#include <gtest/gtest.h>

#include <functional>

#include "association/alp_file.h"
#include "alp_fixtures.h"
#include "platform/regional.h"
#include "support/temp_dir.h"

namespace association {
namespace {

using alp_test::BuildDbf;
using alp_test::DbfField;

using alp_test::Data;
using alp_test::Field;

// One header variant: the version byte and layout flag handed to BuildDbf, and the number Format()
// must report for it.
struct LayoutCase {
  uint8_t version;
  bool wide;
  int format;
};

class DBaseLayout : public ::testing::TestWithParam<LayoutCase> {};

// The kind of a field depends on letter, width and decimals together: N of width 6 without
// decimals is a small integer, N of width 11 an integer, N with 2 decimals a float. Field() counts
// fields from 1, while Fields() is indexed from 0.
TEST_P(DBaseLayout, DescriptorsAndValues) {
  const LayoutCase& c = GetParam();
  testing_support::TempDir dir;
  std::vector<DbfField> fields = {{"NOM", 'C', 10},    {"NE", 'D', 8},    {"AGE", 'N', 6},   {"TAILLE", 'N', 11},
                                  {"POIDS", 'N', 8, 2}, {"ACTIF", 'L', 1}, {"NOTE", 'M', 10}, {"COTIS", 'F', 7}};
  // The text has to fill the widths 10, 8, 6, 11, 8, 1, 10 and 7 exactly. A record has no
  // separators, so one character too many or too few shifts every later value.
  alp_test::WriteBytes(dir / "t.dbf", BuildDbf(c.version, c.wide, fields,
                                              {"Dupont    20260315    42     123456   62.86T        12   15.5"}));
  AlpFile f;
  ASSERT_EQ(f.Open(dir / "t.dbf", true, false), AlpResult::kOk);
  EXPECT_EQ(f.Format(), c.format);
  ASSERT_EQ(f.FieldCount(), 8);
  const FieldKind kinds[] = {fkString, fkDate, fkSmallInt, fkInteger, fkFloat, fkLogical, fkMemo, fkFloat};
  // Offsets start at 0 with the first field: the deletion flag in front of each stored record is
  // not part of the buffer.
  size_t offset = 0;
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(f.Fields()[i].name, fields[i].name);
    EXPECT_EQ(f.Fields()[i].kind, kinds[i]) << fields[i].name;
    EXPECT_EQ(f.Fields()[i].offset, offset);
    EXPECT_EQ(f.Fields()[i].number, i + 1);
    offset += static_cast<size_t>(fields[i].length);
  }
  EXPECT_EQ(f.DataLength(), 61u);
  auto d = Data(f);
  ASSERT_EQ(f.Next(d), AlpResult::kOk);
  EXPECT_EQ(Field(f, 1, d), Value(std::string("Dupont")));
  EXPECT_EQ(Field(f, 2, d), Value(platform::EncodeDate(2026, 3, 15)));
  EXPECT_EQ(Field(f, 3, d), Value(int64_t{42}));
  EXPECT_EQ(Field(f, 4, d), Value(int64_t{123456}));
  EXPECT_EQ(Field(f, 5, d), Value(62.86));
  EXPECT_EQ(Field(f, 6, d), Value(true));
  // A memo field gives back its ten stored characters as they are, leading spaces included.
  EXPECT_EQ(Field(f, 7, d), Value(std::string("        12")));
  EXPECT_EQ(Field(f, 8, d), Value(15.5));
  EXPECT_EQ(f.Next(d), AlpResult::kEndOfFile);
}

// Several version bytes may share a format number: 0x03 and 0x83 both give 1, 0x04 and 0x8B both
// give 2.
INSTANTIATE_TEST_SUITE_P(Versions, DBaseLayout,
                         ::testing::Values(LayoutCase{0x03, false, 1}, LayoutCase{0x83, false, 1},
                                           LayoutCase{0x04, false, 2}, LayoutCase{0x8B, false, 2},
                                           LayoutCase{0x05, true, 3}, LayoutCase{0x9B, true, 4}));

struct DecodeCase {
  char type;
  int length;
  int decimals;
  std::string stored;
  Value expected;
};

class DBaseDecode : public ::testing::TestWithParam<DecodeCase> {};

// Writes a table of one field and one record, so the stored text is the whole record buffer.
TEST_P(DBaseDecode, StoredTextGivesValue) {
  const DecodeCase& c = GetParam();
  testing_support::TempDir dir;
  alp_test::WriteBytes(dir / "t.dbf", BuildDbf(0x03, false, {{"F", c.type, c.length, c.decimals}}, {c.stored}));
  AlpFile f;
  ASSERT_EQ(f.Open(dir / "t.dbf", true, false), AlpResult::kOk);
  auto d = Data(f);
  ASSERT_EQ(f.Next(d), AlpResult::kOk);
  // Values are equal only if they hold the same type as well as the same content, so int64_t 0 and
  // 0.0 are different results here.
  EXPECT_EQ(Field(f, 1, d), c.expected) << c.type << " [" << c.stored << "]";
}

// A default-constructed Value is what a blank field reads as.
const Value kEmpty{};

// Numeric text that cannot be read gives zero, while "1234.5" keeps its fraction although the
// field declares no decimals. In dates, "00000000" becomes 1 January 1900, "18501212" keeps month
// and day but has its year raised to 1900, and "2026AB15" takes month 1. A readable but impossible
// part is not repaired: month 13 and 31 February give InvalidDate. The case with an embedded zero
// byte passes the length 6 explicitly, because a string built from the bare literal would end at
// that byte.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DBaseDecode,
    ::testing::Values(
        DecodeCase{'C', 10, 0, "Dupont    ", std::string("Dupont")},
        DecodeCase{'C', 10, 0, "          ", kEmpty},
        DecodeCase{'C', 6, 0, std::string("ab\0cd ", 6), std::string("ab")},
        DecodeCase{'C', 5, 0, "caf\x82 ", std::string("caf\xC2")},  // through the DOS translation
        DecodeCase{'N', 6, 0, "   -7 ", int64_t{-7}},
        DecodeCase{'N', 6, 0, "  4x2 ", int64_t{0}},
        DecodeCase{'N', 8, 2, "  abc   ", 0.0},
        DecodeCase{'N', 8, 0, "  1234.5", 1234.5},
        DecodeCase{'N', 10, 2, "     80,00", 80.0},  // as a comma-decimal C locale wrote it
        DecodeCase{'N', 8, 2, "   62,84", 62.84},
        DecodeCase{'N', 10, 2, "**********", 0.0},
        DecodeCase{'F', 6, 0, "    +9", int64_t{9}},
        DecodeCase{'L', 1, 0, "T", true},
        DecodeCase{'L', 1, 0, "F", false},
        DecodeCase{'L', 1, 0, "Y", true},
        DecodeCase{'L', 1, 0, "N", false},
        DecodeCase{'L', 1, 0, "?", kEmpty},
        DecodeCase{'D', 8, 0, "20260315", platform::EncodeDate(2026, 3, 15)},
        DecodeCase{'D', 8, 0, "00000000", platform::EncodeDate(1900, 1, 1)},
        DecodeCase{'D', 8, 0, "20261301", InvalidDate{}},
        DecodeCase{'D', 8, 0, "20260231", InvalidDate{}},
        DecodeCase{'D', 8, 0, "        ", kEmpty},
        DecodeCase{'D', 8, 0, "18501212", platform::EncodeDate(1900, 12, 12)},
        DecodeCase{'D', 8, 0, "2026AB15", platform::EncodeDate(2026, 1, 15)},
        DecodeCase{'X', 3, 0, "abc", std::string("abc")}));

// A record takes 4 bytes, the flag and three characters, so record n starts at 65 + (n - 1) * 4.
class DBaseTable : public ::testing::Test {
 protected:
  // Ten records "R01".."R10" with records 3 and 7 marked deleted.
  void SetUp() override {
    std::vector<std::string> recs;
    std::vector<bool> del;
    for (int i = 1; i <= 10; ++i) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "R%02d", i);
      recs.push_back(buf);
      del.push_back(i == 3 || i == 7);
    }
    alp_test::WriteBytes(path(), BuildDbf(0x04, false, {{"NOM", 'C', 3}}, recs, del));
  }
  std::filesystem::path path() const { return dir_ / "t.dbf"; }
  // std::get throws if the field holds no string, so this works only on a record whose NOM is
  // filled.
  std::string Name(const std::vector<uint8_t>& d) { return std::get<std::string>(Field(f_, 1, d)); }

  // Declared before f_ and therefore destroyed after it: the table object is gone before its
  // directory object is.
  testing_support::TempDir dir_;
  AlpFile f_;
};

TEST_F(DBaseTable, RecordCountSkipsDeletedAndKeepsCurrentRecord) {
  ASSERT_EQ(f_.Open(path(), false, false), AlpResult::kOk);
  auto d = Data(f_);
  // Four steps reach R05, not R04, because R03 is passed over: R01, R02, R04, R05.
  for (int i = 0; i < 4; ++i) ASSERT_EQ(f_.Next(d), AlpResult::kOk);
  EXPECT_EQ(Name(d), "R05");
  int64_t before = 0, after = 0, count = 0;
  ASSERT_EQ(f_.Position(before), AlpResult::kOk);
  // Counting must leave the current record alone, so the position is compared before and after,
  // and the walk then goes on from R05.
  ASSERT_EQ(f_.RecordCount(count), AlpResult::kOk);
  EXPECT_EQ(count, 8);
  ASSERT_EQ(f_.Position(after), AlpResult::kOk);
  EXPECT_EQ(before, after);
  ASSERT_EQ(f_.Current(d), AlpResult::kOk);
  EXPECT_EQ(Name(d), "R05");
  ASSERT_EQ(f_.Next(d), AlpResult::kOk);
  EXPECT_EQ(Name(d), "R06");
  ASSERT_EQ(f_.Next(d), AlpResult::kOk);
  EXPECT_EQ(Name(d), "R08");  // R07 is deleted
}

TEST_F(DBaseTable, WalksBothWaysAndStopsAtTheEnds) {
  ASSERT_EQ(f_.Open(path(), true, false), AlpResult::kOk);
  auto d = Data(f_);
  // A freshly opened table stands before its first record, so there is nothing to read and nothing
  // further back.
  EXPECT_EQ(f_.Current(d), AlpResult::kBeginOfFile);
  EXPECT_EQ(f_.Prior(d), AlpResult::kBeginOfFile);
  std::string forward;
  while (f_.Next(d) == AlpResult::kOk) forward += Name(d).substr(1) + " ";
  EXPECT_EQ(forward, "01 02 04 05 06 08 09 10 ");
  EXPECT_EQ(f_.Current(d), AlpResult::kEndOfFile);
  // The failed Next left the position behind the last record, so the backward walk starts at R10
  // without a call to Last().
  std::string backward;
  while (f_.Prior(d) == AlpResult::kOk) backward += Name(d).substr(1) + " ";
  EXPECT_EQ(backward, "10 09 08 06 05 04 02 01 ");
  // Last() also stands behind the last record; the Prior that follows is what loads R10.
  ASSERT_EQ(f_.Last(), AlpResult::kOk);
  ASSERT_EQ(f_.Prior(d), AlpResult::kOk);
  EXPECT_EQ(Name(d), "R10");
  // Positions are file offsets: header 32 + 32 + 1, then 4-byte records.
  int64_t pos = 0;
  ASSERT_EQ(f_.Position(pos), AlpResult::kOk);
  EXPECT_EQ(pos, 65 + 9 * 4);
  ASSERT_EQ(f_.GoTo(65 + 1 * 4), AlpResult::kOk);
  ASSERT_EQ(f_.Current(d), AlpResult::kOk);
  EXPECT_EQ(Name(d), "R02");
  // Moving onto deleted record 3 succeeds; it is the read that reports the deletion.
  EXPECT_EQ(f_.GoTo(65 + 2 * 4), AlpResult::kOk);
  EXPECT_EQ(f_.Current(d), AlpResult::kRecordDeleted);
  // Refused positions: 66 lies inside record 1, 105 is the first byte after record 10, and 3 is in
  // the header.
  EXPECT_EQ(f_.GoTo(66), AlpResult::kCannotSeek);
  EXPECT_EQ(f_.GoTo(65 + 10 * 4), AlpResult::kCannotSeek);
  EXPECT_EQ(f_.GoTo(3), AlpResult::kCannotSeek);
}

TEST_F(DBaseTable, DeleteMarksTheRecordAndKeepsTheHeaderCount) {
  ASSERT_EQ(f_.Open(path(), false, false), AlpResult::kOk);
  auto d = Data(f_);
  ASSERT_EQ(f_.Next(d), AlpResult::kOk);
  ASSERT_EQ(f_.Delete(), AlpResult::kOk);
  EXPECT_EQ(f_.Current(d), AlpResult::kRecordDeleted);
  int64_t count = 0;
  ASSERT_EQ(f_.RecordCount(count), AlpResult::kOk);
  // Eight live records less the one just deleted.
  EXPECT_EQ(count, 7);
  f_.Close();
  auto bytes = alp_test::ReadBytes(path());
  EXPECT_EQ(bytes[65], '*');
  EXPECT_EQ(bytes[4], 10);  // deleted records stay counted in the header
}

TEST_F(DBaseTable, ReadOnlyUpdateFailsWithoutChangingTheFile) {
  ASSERT_EQ(f_.Open(path(), true, false), AlpResult::kOk);
  auto d = Data(f_);
  ASSERT_EQ(f_.Next(d), AlpResult::kOk);
  // PutField succeeds on a read-only table because it changes just the buffer; Update and Delete
  // are the calls that need write access.
  ASSERT_EQ(f_.PutField(1, std::string("XYZ"), d), AlpResult::kOk);
  EXPECT_EQ(f_.Update(d), AlpResult::kCannotWrite);
  EXPECT_EQ(f_.Delete(), AlpResult::kCannotWrite);
  f_.Close();
  auto bytes = alp_test::ReadBytes(path());
  // The slice is the flag, a space for a live record, followed by the three characters of NOM.
  EXPECT_EQ(std::string(bytes.begin() + 65, bytes.begin() + 69), " R01");
}

TEST(DBaseWrite, EncodingsRoundTripThroughTheFile) {
  testing_support::TempDir dir;
  alp_test::WriteBytes(dir / "t.dbf", BuildDbf(0x03, false,
                                               {{"NOM", 'C', 8}, {"NE", 'D', 8}, {"AGE", 'N', 6}, {"POIDS", 'N', 7, 2},
                                                {"ACTIF", 'L', 1}, {"PETIT", 'N', 3}},
                                               {""}));
  AlpFile f;
  ASSERT_EQ(f.Open(dir / "t.dbf", false, false), AlpResult::kOk);
  auto d = Data(f);
  ASSERT_EQ(f.Next(d), AlpResult::kOk);
  ASSERT_EQ(f.PutField(1, std::string("El\xe9na"), d), AlpResult::kOk);  // ANSI é
  ASSERT_EQ(f.PutField(2, platform::EncodeDate(1999, 12, 31), d), AlpResult::kOk);
  ASSERT_EQ(f.PutField(3, int64_t{-42}, d), AlpResult::kOk);
  ASSERT_EQ(f.PutField(4, 62.857, d), AlpResult::kOk);
  ASSERT_EQ(f.PutField(5, false, d), AlpResult::kOk);
  // Five digits do not fit a width of 3. The call still succeeds and fills the field with
  // asterisks.
  ASSERT_EQ(f.PutField(6, int64_t{12345}, d), AlpResult::kOk);
  // A string for a numeric field and field number 9 of 6 give the same code. The buffer comparison
  // below also shows that neither call changed anything.
  EXPECT_EQ(f.PutField(3, std::string("x"), d), AlpResult::kInvalidFieldDescriptor);
  EXPECT_EQ(f.PutField(9, int64_t{1}, d), AlpResult::kInvalidFieldDescriptor);
  EXPECT_EQ(std::string(d.begin(), d.end()), "El\x82na   19991231   -42  62.86F***");  // OEM 850 é
  ASSERT_EQ(f.Update(d), AlpResult::kOk);
  // This blanks AGE in the buffer after Update, so the file keeps -42, as the reopened table
  // confirms.
  ASSERT_EQ(f.PutField(3, Value{}, d), AlpResult::kOk);
  EXPECT_EQ(Field(f, 3, d), kEmpty);
  f.Close();
  ASSERT_EQ(f.Open(dir / "t.dbf", true, false), AlpResult::kOk);
  ASSERT_EQ(f.Next(d), AlpResult::kOk);
  EXPECT_EQ(Field(f, 2, d), Value(platform::EncodeDate(1999, 12, 31)));
  EXPECT_EQ(Field(f, 3, d), Value(int64_t{-42}));
  EXPECT_EQ(Field(f, 4, d), Value(62.86));
  EXPECT_EQ(Field(f, 5, d), Value(false));
  EXPECT_EQ(Field(f, 6, d), Value(0.0));  // the overflow asterisks read as an unreadable number
}

TEST(DBaseWrite, AppendAddsRecordsAfterTheLast) {
  testing_support::TempDir dir;
  alp_test::WriteBytes(dir / "t.dbf", BuildDbf(0x03, false, {{"NOM", 'C', 4}}, {"AAAA"}));
  AlpFile f;
  ASSERT_EQ(f.Open(dir / "t.dbf", false, false), AlpResult::kOk);
  auto d = Data(f);
  // Blank fills a dBase buffer with spaces, which is why the unused part of NOM needs no further
  // padding.
  ASSERT_EQ(f.Blank(d), AlpResult::kOk);
  EXPECT_EQ(std::string(d.begin(), d.end()), "    ");
  ASSERT_EQ(f.PutField(1, std::string("BB"), d), AlpResult::kOk);
  ASSERT_EQ(f.Append(d), AlpResult::kOk);
  // Append makes the new record current, so it can be read without moving.
  ASSERT_EQ(f.Current(d), AlpResult::kOk);
  EXPECT_EQ(Field(f, 1, d), Value(std::string("BB")));
  int64_t count = 0;
  ASSERT_EQ(f.RecordCount(count), AlpResult::kOk);
  EXPECT_EQ(count, 2);
  f.Close();
  auto bytes = alp_test::ReadBytes(dir / "t.dbf");
  EXPECT_EQ(bytes[4], 2);
  // Header of 65 bytes, two records of flag plus four characters, and one end mark.
  EXPECT_EQ(bytes.size(), 65u + 2 * 5 + 1);
  EXPECT_EQ(bytes.back(), 0x1A);
}

// One way to spoil a valid table image in memory, and the code Open must return for it.
struct BadCase {
  const char* label;
  std::function<void(std::vector<uint8_t>&)> damage;
  AlpResult expected;
};

TEST(DBaseBadInput, RefusedWithAnEngineCode) {
  const BadCase cases[] = {
      {"record length 0", [](auto& b) { alp_test::PutLE16(b, 10, 0); }, AlpResult::kInvalidFile},
      {"record shorter than its fields", [](auto& b) { alp_test::PutLE16(b, 10, 3); }, AlpResult::kInvalidFile},
      {"header length inside the descriptors", [](auto& b) { alp_test::PutLE16(b, 8, 40); }, AlpResult::kInvalidFile},
      {"no terminator in the first 2048 bytes",
       [](auto& b) {
         // Offset 64 holds the terminator after the single descriptor, so filling from there
         // removes it. The file grows to 4096 bytes so that the header length of 4000 still lies
         // within it.
         b.resize(4096, 'A');
         for (size_t i = 64; i < 4096; ++i) b[i] = 'A';
         alp_test::PutLE16(b, 8, 4000);
       },
       AlpResult::kInvalidFile},
  };
  for (const BadCase& c : cases) {
    testing_support::TempDir dir;
    auto bytes = BuildDbf(0x03, false, {{"NOM", 'C', 10}}, {"Dupont"});
    c.damage(bytes);
    alp_test::WriteBytes(dir / "t.dbf", bytes);
    AlpFile f;
    EXPECT_EQ(f.Open(dir / "t.dbf", true, false), c.expected) << c.label;
    // A refused Open must leave the object closed, not half initialized.
    EXPECT_FALSE(f.IsOpen()) << c.label;
  }
}

// The number of records comes from the file size here: two whole 11-byte records follow the
// 65-byte header, whatever the header claims.
TEST(DBaseBadInput, TruncatedFileEndsAtTheLastWholeRecord) {
  testing_support::TempDir dir;
  auto bytes = BuildDbf(0x03, false, {{"NOM", 'C', 10}}, {"A", "B", "C"});
  alp_test::PutLE32(bytes, 4, 0xFFFFFFFF);  // the header claims far more records than stored
  bytes.resize(bytes.size() - 5);           // and the last one is cut
  alp_test::WriteBytes(dir / "t.dbf", bytes);
  AlpFile f;
  ASSERT_EQ(f.Open(dir / "t.dbf", false, false), AlpResult::kOk);
  int64_t count = -1;
  ASSERT_EQ(f.RecordCount(count), AlpResult::kOk);
  EXPECT_EQ(count, 2);
  std::vector<uint8_t> d(f.DataLength());
  ASSERT_EQ(f.Last(), AlpResult::kOk);
  ASSERT_EQ(f.Prior(d), AlpResult::kOk);
  EXPECT_EQ(Field(f, 1, d), Value(std::string("B")));
  // An append goes right after the last whole record.
  ASSERT_EQ(f.PutField(1, std::string("D"), d), AlpResult::kOk);
  ASSERT_EQ(f.Append(d), AlpResult::kOk);
  f.Close();
  // Three records again: the appended one took the place of the cut one, and an end mark follows.
  EXPECT_EQ(alp_test::ReadBytes(dir / "t.dbf").size(), 65u + 3 * 11 + 1);
}

}  // namespace
}  // namespace association
