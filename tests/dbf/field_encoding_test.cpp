// Every field type written and read back through the table file, byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "dbf_test_support.h"
#include "support/c_locale.h"
#include "support/temp_dir.h"

namespace {

using dbf::FieldValue;
using dbf_test::Hex;

// Holds a table with fields of each stored form and one record buffer in memory. The tests write a
// value and look at the bytes, or place bytes and read the value.
class FieldEncoding : public ::testing::Test {
 protected:
  void SetUp() override {
    // The zero sizes are filled in from the type letter, for example 8 for D and 4 for I. N4 and
    // N62 must stay the first two fields and next to each other, as the test of too wide numbers
    // treats them as one range.
    dbf::DbfFieldDefs defs;
    defs.Add("N4", 'N', 4, 0);
    defs.Add("N62", 'N', 6, 2);
    defs.Add("N102", 'N', 10, 2);
    defs.Add("C10", 'C', 10);
    defs.Add("D", 'D', 0);
    defs.Add("L", 'L', 0);
    defs.Add("I", 'I', 0);
    defs.Add("AUTO", '+', 0);
    defs.Add("O", 'O', 0);
    defs.Add("STAMP", '@', 0);
    defs.Add("T", 'T', 14);
    defs.Add("M", 'M', 0);
    defs.Add("N12", 'N', 12, 0);
    table_ = dbf_test::CreateTable(dir_ / "types.dbf", defs, dbf::dvBase7);
    // Comes after the table, whose layout gives the length of the record.
    record_ = dbf_test::NewRecord(*table_);
  }

  int Index(const char* name) const { return table_->FieldIndex(name); }
  std::string Bytes(const char* name) const { return std::string(table_->FieldBytes(Index(name), record_.data())); }
  // Places raw bytes in the field without any conversion, for contents the writer would not
  // produce. The size check protects the copy from running into the next field, but a failed
  // ASSERT leaves just this helper, and the calling test carries on.
  void Put(const char* name, std::string_view bytes) {
    const dbf::DbfFieldDef* def = table_->FieldByName(name);
    ASSERT_EQ(bytes.size(), static_cast<size_t>(def->Size()));
    std::memcpy(record_.data() + def->Offset(), bytes.data(), bytes.size());
  }
  // An empty optional stands for a null field. The type asked for may differ from the field's own,
  // as when a numeric field is read as an integer.
  std::optional<FieldValue> Get(const char* name, dbf::FieldType type) const {
    FieldValue v;
    if (!table_->GetFieldValue(Index(name), type, &v, record_.data())) return std::nullopt;
    return v;
  }

  // Members are destroyed from last to first, so the table goes before the directory its file lies
  // in. Keep dir_ in front.
  testing_support::TempDir dir_;
  std::unique_ptr<dbf::DbfFile> table_;
  std::vector<uint8_t> record_;
};

// The alternative held in value must suit type, because the value read back is compared including
// its alternative.
struct WriteCase {
  const char* field;
  dbf::FieldType type;
  FieldValue value;
  std::string bytes;  // hex for binary fields, text otherwise
  bool hex;
};

TEST_F(FieldEncoding, ValuesRoundTripWithTheirExactBytes) {
  const WriteCase cases[] = {
      {"N4", dbf::ftSmallint, int32_t{5}, "0005", false},
      {"N4", dbf::ftSmallint, int32_t{-5}, "-005", false},
      {"N62", dbf::ftFloat, 72.5, " 72.50", false},
      {"N102", dbf::ftFloat, -3.25, "     -3.25", false},
      {"N102", dbf::ftFloat, 0.0, "      0.00", false},
      {"N12", dbf::ftLargeint, int64_t{1234567890}, "001234567890", false},
      {"C10", dbf::ftString, std::string("abc"), "abc       ", false},
      {"C10", dbf::ftString, std::string("  lead"), "  lead    ", false},
      {"D", dbf::ftDate, int32_t{732750}, "20070315", false},  // 15/03/2007
      {"L", dbf::ftBoolean, true, "T", false},
      {"L", dbf::ftBoolean, false, "F", false},
      {"I", dbf::ftInteger, int32_t{1}, "80000001", true},
      {"I", dbf::ftInteger, int32_t{-1}, "7fffffff", true},
      {"I", dbf::ftInteger, int32_t{0}, "80000000", true},
      {"AUTO", dbf::ftAutoInc, int32_t{5}, "80000005", true},
      {"O", dbf::ftFloat, 1.0, "bff0000000000000", true},
      {"O", dbf::ftFloat, -1.0, "400fffffffffffff", true},
      {"O", dbf::ftFloat, 0.0, "8000000000000000", true},
      {"STAMP", dbf::ftDateTime, 732750.0 * 86400000.0 + 12 * 3600000.0, "42ccca36659b0000", true},
      {"T", dbf::ftDateTime, 732750.0 * 86400000.0 + (13 * 3600 + 45 * 60 + 30) * 1000.0, "20070315134530", false},
      {"M", dbf::ftMemo, int32_t{12}, "0000000012", false},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " <- " + c.bytes);
    table_->SetFieldValue(Index(c.field), c.type, record_.data(), &c.value);
    std::string stored = Bytes(c.field);
    EXPECT_EQ(c.hex ? Hex(stored) : stored, c.bytes);
    auto back = Get(c.field, c.type);
    ASSERT_TRUE(back.has_value());
    // Doubles may differ in the last few bits after passing through text; the other kinds have to
    // match exactly.
    if (std::holds_alternative<double>(c.value)) {
      EXPECT_DOUBLE_EQ(std::get<double>(*back), std::get<double>(c.value));
    } else {
      EXPECT_EQ(*back, c.value);
    }
  }
}

TEST_F(FieldEncoding, NullWritesBlanksOrZerosAndReadsBackAsNull) {
  FieldValue some = int32_t{7};
  for (const char* name : {"N4", "C10", "D", "L", "I", "AUTO", "O", "STAMP", "T", "M"}) {
    SCOPED_TRACE(name);
    const dbf::DbfFieldDef* def = table_->FieldByName(name);
    table_->SetFieldValue(Index(name), def->GetFieldType(), record_.data(), &some);
    // A null pointer for the value means null. It follows a first write, so it has to clear the
    // field whatever that write left there.
    table_->SetFieldValue(Index(name), def->GetFieldType(), record_.data(), nullptr);
    std::string expected(static_cast<size_t>(def->Size()), def->IsBinary() ? '\0' : ' ');
    EXPECT_EQ(Bytes(name), expected);
    // Without a place for the value the call just answers whether the field holds one.
    EXPECT_FALSE(table_->GetFieldValue(Index(name), def->GetFieldType(), nullptr, record_.data()));
  }
}

TEST_F(FieldEncoding, TextFieldsReadAsTheStoredTextSays) {
  struct ReadCase {
    const char* field;
    std::string bytes;
    dbf::FieldType type;
    std::optional<FieldValue> expected;
  };
  // The answer for a date text that is filled in but names no real day. A blank date is null
  // instead, so the two cases stay apart.
  const int32_t zeroDate = dbf::kZeroDateDays;
  // Blank and star-filled numbers are null, but text that does not parse is 0. In 2007xx15 the
  // month counts as 1, giving 15 January 2007, day 732691. Two-digit 99 is read as 1999 and 10 as
  // 2010. For a logical field Y is an ordinary false, not a null. Character fields lose trailing
  // blanks but keep leading and inner ones, and a wholly blank one is null.
  const ReadCase cases[] = {
      {"N4", "    ", dbf::ftSmallint, std::nullopt},
      {"N4", " abc", dbf::ftSmallint, int32_t{0}},
      {"N4", "  12", dbf::ftSmallint, int32_t{12}},
      {"N62", "  7.25", dbf::ftFloat, 7.25},
      {"N62", "   abc", dbf::ftFloat, 0.0},
      {"D", "        ", dbf::ftDate, std::nullopt},
      {"D", "20070230", dbf::ftDate, zeroDate},  // 30 February
      {"D", "00000000", dbf::ftDate, zeroDate},
      {"D", "20000101", dbf::ftDate, int32_t{730120}},
      {"D", "2007xx15", dbf::ftDate, int32_t{732691}},  // a part that does not parse counts as 1
      {"D", "  991231", dbf::ftDate, int32_t{730119}},  // two-digit years: a 50-year window
      {"D", "  100101", dbf::ftDate, int32_t{733773}},
      {"L", "t", dbf::ftBoolean, true},
      {"L", "Y", dbf::ftBoolean, false},
      {"L", " ", dbf::ftBoolean, std::nullopt},
      {"L", "?", dbf::ftBoolean, std::nullopt},  // dBase's unknown
      {"L", "?", dbf::ftString, std::nullopt},
      {"N4", "****", dbf::ftSmallint, std::nullopt},  // another program's value that did not fit
      {"N62", "  ****", dbf::ftFloat, std::nullopt},
      {"N62", "  **.*", dbf::ftFloat, 0.0},  // not a fill: a text that does not parse, as "abc"
      {"C10", "  a b     ", dbf::ftString, std::string("  a b")},
      {"C10", "          ", dbf::ftString, std::nullopt},
      {"C10", "ab        ", dbf::ftString, std::string("ab")},  // blanks cut eight at a time, then one by one
      {"C10", "x         ", dbf::ftString, std::string("x")},
      {"C10", "a        b", dbf::ftString, std::string("a        b")},
      {"T", "20070315256000", dbf::ftDateTime, static_cast<double>(zeroDate) * 86400000.0},  // hour 25
      {"M", "        12", dbf::ftMemo, int32_t{12}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " = '" + c.bytes + "'");
    Put(c.field, c.bytes);
    auto got = Get(c.field, c.type);
    // Stops at the first entry where one side is null and the other is not; past this line both
    // optionals agree, so reading the expected value is valid.
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
      EXPECT_EQ(*got, *c.expected);
    }
  }
}

TEST_F(FieldEncoding, NumbersTooWideForTheFieldStayInsideIt) {
  const std::string before = Hex(std::string(record_.begin(), record_.end()));
  // With two decimals this needs 12 characters, twice the width of the field. The 123456 below is
  // two digits too long for N4 and keeps its lowest four, 3456.
  FieldValue big = 123456789.0;
  table_->SetFieldValue(Index("N62"), dbf::ftFloat, record_.data(), &big);
  FieldValue wide = int32_t{123456};
  table_->SetFieldValue(Index("N4"), dbf::ftSmallint, record_.data(), &wide);
  EXPECT_EQ(Bytes("N62").size(), 6u);
  EXPECT_EQ(Bytes("N4"), "3456");
  // Only the two fields changed.
  std::string after = Hex(std::string(record_.begin(), record_.end()));
  const dbf::DbfFieldDef* n4 = table_->FieldByName("N4");
  const dbf::DbfFieldDef* n62 = table_->FieldByName("N62");
  // Hex() writes two characters per byte, so the offsets are doubled. The range runs from the
  // start of N4 to the end of N62, and everything before and after it must be unchanged.
  size_t from = 2 * static_cast<size_t>(n4->Offset()), to = 2 * static_cast<size_t>(n62->Offset() + n62->Size());
  EXPECT_EQ(after.substr(0, from), before.substr(0, from));
  EXPECT_EQ(after.substr(to), before.substr(to));
}

TEST(FieldDefs, TypeLettersFixTypesAndForceSizes) {
  struct Case {
    char letter;
    int size, precision;
    bool useFloat;
    dbf::FieldType type;
    int forcedSize, forcedPrecision;
  };
  // For N without decimals the width picks the type: 4 digits give a small integer, 12 a 64-bit
  // one, and 9 an integer, or a float when float fields are asked for. F is cut back to 20 and 18,
  // C to the range 0 to 65534 with no decimals. Letters with a fixed size ignore the given one, a
  // lower-case m is accepted, and the unknown X keeps its size.
  const Case cases[] = {
      {'N', 4, 0, true, dbf::ftSmallint, 4, 0},   {'N', 6, 2, true, dbf::ftFloat, 6, 2},
      {'N', 9, 0, true, dbf::ftFloat, 9, 0},      {'N', 9, 0, false, dbf::ftInteger, 9, 0},
      {'N', 12, 0, false, dbf::ftLargeint, 12, 0}, {'F', 30, 25, true, dbf::ftFloat, 20, 18},
      {'C', 70000, 3, true, dbf::ftString, 65534, 0}, {'C', -4, 0, true, dbf::ftString, 0, 0},
      {'D', 3, 1, true, dbf::ftDate, 8, 0},        {'L', 5, 0, true, dbf::ftBoolean, 1, 0},
      {'m', 4, 0, true, dbf::ftMemo, 10, 0},       {'B', 4, 0, true, dbf::ftBlob, 10, 0},
      {'G', 4, 0, true, dbf::ftDBaseOle, 10, 0},   {'I', 9, 2, true, dbf::ftInteger, 4, 0},
      {'+', 9, 0, true, dbf::ftAutoInc, 4, 0},     {'O', 3, 0, true, dbf::ftFloat, 8, 0},
      {'@', 3, 0, true, dbf::ftDateTime, 8, 0},    {'T', 14, 0, true, dbf::ftDateTime, 14, 0},
      {'X', 5, 0, true, dbf::ftUnknown, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.letter) + std::to_string(c.size));
    dbf::DbfFieldDef def;
    def.SetUseFloatFields(c.useFloat);
    def.SetSize(c.size);
    def.SetPrecision(c.precision);
    // The letter is set last, so that its limits apply to the size and precision already given.
    def.SetNativeFieldType(c.letter);
    EXPECT_EQ(def.GetFieldType(), c.type);
    EXPECT_EQ(def.Size(), c.forcedSize);
    EXPECT_EQ(def.Precision(), c.forcedPrecision);
  }
}

TEST(FieldDefs, DatasetTypesMapBackToLettersWithDefaultSizes) {
  struct Case {
    dbf::FieldType type;
    dbf::DbfVersion version;
    char letter;
    int size, precision;
  };
  const Case cases[] = {
      {dbf::ftInteger, dbf::dvBase4, 'N', 9, 0}, {dbf::ftInteger, dbf::dvBase7, 'I', 4, 0},
      {dbf::ftSmallint, dbf::dvBase4, 'N', 4, 0}, {dbf::ftFloat, dbf::dvBase4, 'N', 18, 9},
      {dbf::ftCurrency, dbf::dvBase4, 'N', 16, 2}, {dbf::ftLargeint, dbf::dvBase4, 'N', 18, 0},
      {dbf::ftDate, dbf::dvBase4, 'D', 8, 0},    {dbf::ftDateTime, dbf::dvBase7, '@', 8, 0},
      {dbf::ftBoolean, dbf::dvBase4, 'L', 1, 0}, {dbf::ftAutoInc, dbf::dvBase7, '+', 4, 0},
      {dbf::ftBlob, dbf::dvBase4, 'B', 10, 0},   {dbf::ftMemo, dbf::dvBase4, 'M', 10, 0},
      {dbf::ftDBaseOle, dbf::dvBase4, 'G', 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    dbf::DbfFieldDef def;
    def.SetFieldType(c.type, c.version);
    EXPECT_EQ(def.NativeFieldType(), c.letter);
    EXPECT_EQ(def.Size(), c.size);
    EXPECT_EQ(def.Precision(), c.precision);
  }
  dbf::DbfFieldDef def;
  // The name has to be set first, because the message quotes it. The message also holds the number
  // of the type, so renumbering FieldType would change this text.
  def.SetFieldName("PIC");
  try {
    def.SetFieldType(dbf::ftGraphic, dbf::dvBase4);
    FAIL() << "no error";
  } catch (const dbf::DbfError& e) {
    EXPECT_STREQ(e.what(), "Cannot create field \"PIC\", field type 11 not supported by DBF.");
  }
}

}  // namespace

namespace {

// Qt sets the process locale from the desktop: under French or German settings the C library
// formats 80 as "80,00". The fields hold the dot whatever the locale, and what the comma
// locale wrote before is read as the number it meant.
TEST_F(FieldEncoding, NumbersTakeTheDotUnderEveryLocaleAndCommaNumbersReadAsMeant) {
  for (const char* name : testing_support::kTriedLocales) {
    testing_support::ScopedCLocale locale(name);
    // A locale that did not take effect is passed over, so how many are really tried depends on
    // the machine.
    if (!locale.Active()) continue;
    SCOPED_TRACE(name);
    FieldValue weight = 62.84, fee = 80.0;
    table_->SetFieldValue(Index("N102"), dbf::ftFloat, record_.data(), &weight);
    table_->SetFieldValue(Index("N62"), dbf::ftFloat, record_.data(), &fee);
    // The dot has to appear even where the C library would print 62,84, since other readers of the
    // table expect the same bytes under any locale.
    EXPECT_EQ(Bytes("N102"), "     62.84");
    EXPECT_EQ(Bytes("N62"), " 80.00");
    EXPECT_EQ(Get("N102", dbf::ftFloat), FieldValue(62.84));

    // Both separators are read under each locale: the values above came back from a dot, these
    // from a comma. A reader that stopped at the comma would get 2 from 2,75.
    Put("N102", "     80,00");
    Put("N62", "  2,75");
    EXPECT_EQ(Get("N102", dbf::ftFloat), FieldValue(80.0));
    EXPECT_EQ(Get("N102", dbf::ftInteger), FieldValue(int32_t{80}));
    EXPECT_EQ(Get("N102", dbf::ftLargeint), FieldValue(int64_t{80}));
    EXPECT_EQ(Get("N62", dbf::ftFloat), FieldValue(2.75));
    // Reading as an integer rounds, so 2,75 gives 3; cutting off the decimals would give 2.
    EXPECT_EQ(Get("N62", dbf::ftInteger), FieldValue(int32_t{3}));
  }
}

}  // namespace
