/*
 * Creates Paradox tables with CreateParadoxTable, reads and writes them through AlpFile, and
 * checks both the returned values and the bytes on disk. A table is a 2048-byte header followed by
 * 2048-byte blocks linked in both directions, and many expected numbers are file offsets derived
 * from that. The first tests cover creation, header versions and the stored form of values, a
 * fixture of three blocks covers walking, deleting and appending, and the last test damages such a
 * table field by field. Byte-level tests take a table that was just created, alter its image in
 * memory, write it back and open it again.
 */
#include <gtest/gtest.h>

#include <functional>

#include "association/alp_file.h"
#include "association/paradox_create.h"
#include "alp_fixtures.h"
#include "platform/regional.h"
#include "support/temp_dir.h"

namespace association {
namespace {

namespace pt = paradox_type;

using alp_test::Data;
using alp_test::Field;

// Reads field 2 as an integer, which the block tests use to number records; std::get throws if the
// field is blank or of another type.
int64_t Num(const AlpFile& f, const std::vector<uint8_t>& d) { return std::get<int64_t>(Field(f, 2, d)); }

// The last argument of CreateParadoxTable is the number of blank records to create. An existing
// file is refused with kCannotOpen instead of being replaced, and an alpha size of 256 is refused
// as a descriptor error.
TEST(ParadoxCreate, NewTableHoldsOneBlankRecord) {
  testing_support::TempDir dir;
  auto path = dir / "Tatamix.db";
  ASSERT_EQ(CreateParadoxTable(path, {{"TITRE", pt::kAlpha, 250}, {"VILLE", pt::kAlpha, 30}}, 1), AlpResult::kOk);
  EXPECT_EQ(CreateParadoxTable(path, {{"TITRE", pt::kAlpha, 250}}, 1), AlpResult::kCannotOpen);
  EXPECT_EQ(CreateParadoxTable(dir / "x.db", {{"TITRE", pt::kAlpha, 256}}, 1), AlpResult::kInvalidFieldDescriptor);
  AlpFile f;
  ASSERT_EQ(f.Open(path, false, false), AlpResult::kOk);
  EXPECT_EQ(f.Format(), 12);
  EXPECT_EQ(f.FormatName(), "PARADOX7");
  ASSERT_EQ(f.FieldCount(), 2);
  EXPECT_EQ(f.Fields()[1].name, "VILLE");
  // VILLE starts right after the 250 bytes of TITRE, which makes 250 + 30 = 280 bytes of data.
  EXPECT_EQ(f.Fields()[1].offset, 250u);
  EXPECT_EQ(f.DataLength(), 280u);
  int64_t count = 0;
  ASSERT_EQ(f.RecordCount(count), AlpResult::kOk);
  EXPECT_EQ(count, 1);
  auto d = Data(f);
  ASSERT_EQ(f.Next(d), AlpResult::kOk);
  EXPECT_EQ(Field(f, 1, d), Value{});
  ASSERT_EQ(f.PutField(2, std::string("Besan\xe7on"), d), AlpResult::kOk);
  ASSERT_EQ(f.Update(d), AlpResult::kOk);
  // Update rewrote the blank record in place, so there is no second record to move to.
  EXPECT_EQ(f.Next(d), AlpResult::kEndOfFile);
  f.Close();
  ASSERT_EQ(f.Open(path, true, false), AlpResult::kOk);
  ASSERT_EQ(f.Next(d), AlpResult::kOk);
  EXPECT_EQ(Field(f, 2, d), Value(std::string("Besan\xe7on")));
}

// The header of a table written in the Paradox 7 layout, laid out again as `version` stores
// it: field types from 88 (Paradox 3) or 120, names after a 79-byte table name (3, 4, 5) or
// a 261-byte one (7).
void Relayout(std::vector<uint8_t>& b, uint8_t version) {
  // Byte 33 holds the number of fields. Each field has two bytes in the type table at 120, and its
  // name is stored as zero-terminated text.
  const size_t n = b[33];
  std::vector<uint8_t> types(b.begin() + 120, b.begin() + 120 + static_cast<long>(2 * n));
  std::vector<uint8_t> names;
  // Names start at 120 + 4 + 261 = 385 plus 6 bytes per field. With the three fields used here
  // that is offset 403.
  size_t at = 385 + 6 * n;
  for (size_t i = 0; i < n; ++i) {
    // The loop copies the terminating zero as well, so the names stay separated in their new
    // place.
    do names.push_back(b[at]);
    while (b[at++] != 0);
  }
  // Types and names had to be copied out first, because this clears the whole area they came from.
  // Anything left behind could be taken for header data in the new layout.
  std::fill(b.begin() + 88, b.begin() + 2048, 0);
  const size_t typesAt = version == 0x04 ? 88 : 120;
  // The other starts follow the same sum with a 79-byte table name: 88 + 4 + 79 = 171 and 120 + 4
  // + 79 = 203. Three fields add 18, giving 189 and 221.
  const size_t namesAt = (version == 0x04 ? 171 : version == 0x0C ? 385 : 203) + 6 * n;
  std::copy(types.begin(), types.end(), b.begin() + static_cast<long>(typesAt));
  std::copy(names.begin(), names.end(), b.begin() + static_cast<long>(namesAt));
  b[57] = version;
}

// A version byte to put at offset 57 and the number Format() must report for it.
struct VersionCase {
  uint8_t version;
  int format;
};

class ParadoxVersions : public ::testing::TestWithParam<VersionCase> {};

// Fills two records in the layout the library creates, moves the header parts to where the tested
// version keeps them, and expects the same fields and values. The data blocks stay untouched, so a
// difference points to header parsing.
TEST_P(ParadoxVersions, HeaderLayoutOfEachVersion) {
  testing_support::TempDir dir;
  auto path = dir / "t.db";
  ASSERT_EQ(CreateParadoxTable(path, {{"NOM", pt::kAlpha, 20}, {"AGE", pt::kShort, 0}, {"NE", pt::kDate, 0}}, 2),
            AlpResult::kOk);
  {
    // The inner scope ends this handle before the file is read and rewritten as raw bytes.
    AlpFile f;
    ASSERT_EQ(f.Open(path, false, false), AlpResult::kOk);
    std::vector<uint8_t> d(f.DataLength());
    // Next selects the record and Update writes it back in place, so the loop ends after the two
    // blank records made at creation.
    for (int64_t i = 1; f.Next(d) == AlpResult::kOk; ++i) {
      f.PutField(1, "Nom " + std::to_string(i), d);
      f.PutField(2, i * 10, d);
      f.PutField(3, platform::EncodeDate(2000 + static_cast<int>(i), 1, 31), d);
      ASSERT_EQ(f.Update(d), AlpResult::kOk);
    }
  }
  auto bytes = alp_test::ReadBytes(path);
  Relayout(bytes, GetParam().version);
  alp_test::WriteBytes(path, bytes);
  AlpFile f;
  ASSERT_EQ(f.Open(path, true, false), AlpResult::kOk);
  EXPECT_EQ(f.Format(), GetParam().format);
  ASSERT_EQ(f.FieldCount(), 3);
  EXPECT_EQ(f.Fields()[2].name, "NE");
  EXPECT_EQ(f.Fields()[2].kind, fkDate);
  std::vector<uint8_t> d(f.DataLength());
  for (int64_t i = 1; i <= 2; ++i) {
    ASSERT_EQ(f.Next(d), AlpResult::kOk);
    EXPECT_EQ(Field(f, 1, d), Value("Nom " + std::to_string(i)));
    EXPECT_EQ(Field(f, 2, d), Value(i * 10));
    EXPECT_EQ(Field(f, 3, d), Value(platform::EncodeDate(2000 + static_cast<int>(i), 1, 31)));
  }
  EXPECT_EQ(f.Next(d), AlpResult::kEndOfFile);
}

INSTANTIATE_TEST_SUITE_P(Versions, ParadoxVersions,
                         ::testing::Values(VersionCase{0x04, 9}, VersionCase{0x09, 10}, VersionCase{0x0B, 11},
                                           VersionCase{0x0C, 12}));

// A value, the field type it goes into and the bytes it must become; empty bytes mean that just
// the round trip is checked.
struct EncodeCase {
  int type;
  Value value;
  std::vector<uint8_t> bytes;
};

// Stored values are big-endian with the sign bit flipped, so that plain byte order is also numeric
// order: 42 is 0x002A and becomes 0x802A, -1 is 0xFFFF and becomes 0x7FFF. A negative
// floating-point number has all its bits inverted instead: -1.0 is BF F0 00... and becomes 40 0F
// FF...
TEST(ParadoxValues, StoredBytesAndRoundTrip) {
  const EncodeCase cases[] = {
      {pt::kShort, int64_t{42}, {0x80, 0x2A}},
      {pt::kShort, int64_t{-1}, {0x7F, 0xFF}},
      {pt::kLong, int64_t{1}, {0x80, 0x00, 0x00, 0x01}},
      {pt::kLong, int64_t{-2}, {0x7F, 0xFF, 0xFF, 0xFE}},
      {pt::kAutoInc, int64_t{7}, {0x80, 0x00, 0x00, 0x07}},
      {pt::kNumber, 1.0, {0xBF, 0xF0, 0, 0, 0, 0, 0, 0}},
      {pt::kNumber, -1.0, {0x40, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {pt::kNumber, 0.0, {0x80, 0, 0, 0, 0, 0, 0, 0}},
      {pt::kCurrency, 2.5, {0xC0, 0x04, 0, 0, 0, 0, 0, 0}},
      {pt::kLogical, true, {0x81}},
      {pt::kLogical, false, {0x80}},
      // 1 January 1 is day 1; 30/12/1899 is day 693594.
      {pt::kDate, platform::EncodeDate(1899, 12, 30), {0x80, 0x0A, 0x95, 0x5A}},
      {pt::kDate, platform::EncodeDate(1, 1, 1), {0x80, 0x00, 0x00, 0x01}},
      {pt::kTime, platform::EncodeTime(10, 20, 30), {0x80, 0x00, 0x00, 0x00}},  // bytes checked below
      {pt::kTimestamp, platform::EncodeDate(2026, 3, 15) + platform::EncodeTime(10, 20, 30), {}},
  };
  for (const EncodeCase& c : cases) {
    testing_support::TempDir dir;
    // Size 0 is passed for these types because their width follows from the type.
    ASSERT_EQ(CreateParadoxTable(dir / "t.db", {{"F", c.type, 0}}, 1), AlpResult::kOk);
    AlpFile f;
    ASSERT_EQ(f.Open(dir / "t.db", false, false), AlpResult::kOk);
    auto d = Data(f);
    ASSERT_EQ(f.PutField(1, c.value, d), AlpResult::kOk) << c.type;
    // The time case is compared here, not with its table entry: 10:20:30 is 37230 seconds or
    // 37230000 ms, which is 0x023815B0, and the flipped sign bit makes it 0x823815B0. The file
    // size is the header plus one block.
    if (c.type == pt::kTime) {
      EXPECT_EQ(alp_test::ReadBytes(dir / "t.db").size(), 4096u);
      EXPECT_EQ(d, (std::vector<uint8_t>{0x82, 0x38, 0x15, 0xB0})) << "37230000 ms";
    } else if (!c.bytes.empty()) {
      EXPECT_EQ(d, c.bytes) << c.type;
    }
    Value back = Field(f, 1, d);
    // Times are kept in whole milliseconds, so the double that comes back may differ in its last
    // digits and is compared with a tolerance. Other types must match exactly.
    if (auto* dt = std::get_if<double>(&c.value); dt && (c.type == pt::kTime || c.type == pt::kTimestamp)) {
      EXPECT_NEAR(std::get<double>(back), *dt, 1e-8) << c.type;
    } else {
      EXPECT_EQ(back, c.value) << c.type;
    }
  }
}

TEST(ParadoxValues, RefusedValuesLeaveTheFieldAlone) {
  testing_support::TempDir dir;
  ASSERT_EQ(CreateParadoxTable(dir / "t.db", {{"S", pt::kShort, 0}, {"A", pt::kAlpha, 4}}, 1), AlpResult::kOk);
  AlpFile f;
  ASSERT_EQ(f.Open(dir / "t.db", false, false), AlpResult::kOk);
  auto d = Data(f);
  ASSERT_EQ(f.PutField(1, int64_t{5}, d), AlpResult::kOk);
  // A short ends at 32767, so 40000 is refused instead of being cut to 16 bits. Text is refused
  // too, even when it looks like a number.
  EXPECT_EQ(f.PutField(1, int64_t{40000}, d), AlpResult::kInvalidFieldDescriptor);
  EXPECT_EQ(f.PutField(1, std::string("5"), d), AlpResult::kInvalidFieldDescriptor);
  EXPECT_EQ(Field(f, 1, d), Value(int64_t{5}));
  ASSERT_EQ(f.PutField(2, std::string("abcdef"), d), AlpResult::kOk);  // cut to the field's size
  EXPECT_EQ(Field(f, 2, d), Value(std::string("abcd")));
  // The zeros also remove the "cd" left by the longer value before it.
  ASSERT_EQ(f.PutField(2, std::string("ab"), d), AlpResult::kOk);  // padded with zeros
  EXPECT_EQ(std::vector<uint8_t>(d.begin() + 2, d.end()), (std::vector<uint8_t>{'a', 'b', 0, 0}));
  EXPECT_EQ(f.Blank(d), AlpResult::kOk);
  // A blank record is all zero bytes, 2 for the short and 4 for the alpha. That is distinct from a
  // stored number 0, whose first byte is 0x80.
  EXPECT_EQ(d, std::vector<uint8_t>(6, 0));
}

// A damaged timestamp reads as a date-time far beyond any calendar; writing it back is
// refused instead of overflowing the day count.
TEST(ParadoxValues, TimestampBeyondAnyCalendarIsRefused) {
  testing_support::TempDir dir;
  ASSERT_EQ(CreateParadoxTable(dir / "t.db", {{"QUAND", pt::kTimestamp, 0}, {"HEURE", pt::kTime, 0}}, 1), AlpResult::kOk);
  AlpFile f;
  ASSERT_EQ(f.Open(dir / "t.db", false, false), AlpResult::kOk);
  auto d = Data(f);
  // 2e9 would still fit a signed 32-bit integer, so the limit tested is narrower than the integer
  // range. The time field refuses the same values.
  for (double v : {-4.9e25, 4.9e25, 2e9}) {
    std::vector<uint8_t> before = d;
    EXPECT_EQ(f.PutField(1, v, d), AlpResult::kInvalidFieldDescriptor) << v;
    EXPECT_EQ(f.PutField(2, v, d), AlpResult::kInvalidFieldDescriptor) << v;
    EXPECT_EQ(d, before);
  }
  EXPECT_EQ(f.PutField(1, 46000.5, d), AlpResult::kOk);
}

// Stored bytes no calendar date matches (a NaN or infinite timestamp, a day past 31/12/9999)
// are damage: they read as an invalid date, which shows empty, never as a value to format.
TEST(ParadoxValues, DatesNoCalendarHoldsReadAsInvalid) {
  testing_support::TempDir dir;
  ASSERT_EQ(CreateParadoxTable(dir / "t.db", {{"QUAND", pt::kTimestamp, 0}, {"JOUR", pt::kDate, 0}}, 1),
            AlpResult::kOk);
  AlpFile f;
  ASSERT_EQ(f.Open(dir / "t.db", false, false), AlpResult::kOk);
  struct Case {
    std::vector<uint8_t> timestamp, date;
  };
  const Case cases[] = {
      {{0xFF, 0xF8, 0, 0, 0, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0xF0}},  // NaN; day 2147483632
      {{0xFF, 0xF0, 0, 0, 0, 0, 0, 0}, {0x80, 0x40, 0x00, 0x00}},  // +infinity; day 4194304
      {{0x00, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {0x7F, 0xFF, 0xFF, 0xFF}},  // -infinity; day -1
  };
  for (const Case& c : cases) {
    // The buffer is put together by hand, 8 timestamp bytes and then 4 date bytes, because
    // PutField would refuse such values. The file supplies only the field layout.
    std::vector<uint8_t> d = c.timestamp;
    d.insert(d.end(), c.date.begin(), c.date.end());
    EXPECT_EQ(Field(f, 1, d), Value(InvalidDate{}));
    EXPECT_EQ(Field(f, 2, d), Value(InvalidDate{}));
  }
}

// Taking the change lock re-reads what another handle changed since this one read the
// header; a table whose layout changed meanwhile closes the handle instead.
TEST(ParadoxChangeLock, ReReadsTheHeaderAndRefusesANewLayout) {
  testing_support::TempDir dir;
  ASSERT_EQ(CreateParadoxTable(dir / "t.db", {{"NOM", pt::kAlpha, 100}, {"NUM", pt::kLong, 0}}, 1), AlpResult::kOk);
  AlpFile a, b;
  ASSERT_EQ(a.Open(dir / "t.db", false, false), AlpResult::kOk);
  // Both handles read the header while the table has one record, so what a knows is out of date
  // once b has appended.
  ASSERT_EQ(b.Open(dir / "t.db", false, false), AlpResult::kOk);
  auto d = Data(b);
  for (int i = 1; i <= 30; ++i) {  // beyond the first block: the header's block counts change
    // The lock object lives for one pass of the loop, so each append takes the lock afresh.
    ChangeLock lock(b);
    ASSERT_EQ(lock.result(), AlpResult::kOk);
    ASSERT_EQ(b.PutField(2, int64_t{i}, d), AlpResult::kOk);
    ASSERT_EQ(b.Append(d), AlpResult::kOk);
  }
  {
    ChangeLock lock(a);
    ASSERT_EQ(lock.result(), AlpResult::kOk);
    int64_t count = 0;
    ASSERT_EQ(a.RecordCount(count), AlpResult::kOk);
    // The blank record from creation plus 30 appended ones. At 19 records a block they need a
    // second block, which a did not know of before taking the lock.
    EXPECT_EQ(count, 31);
    int n = 0;
    while (a.Next(d) == AlpResult::kOk) ++n;
    EXPECT_EQ(n, 31);
    // The Next that met the end left the buffer as it was, so it still holds the last record.
    EXPECT_EQ(Field(a, 2, d), Value(int64_t{30}));
  }
  // Another program rewrites the file in place as a table of other fields.
  ASSERT_EQ(CreateParadoxTable(dir / "u.db", {{"NOM", pt::kAlpha, 10}}, 1), AlpResult::kOk);
  // Both handles are still open on the old layout at this point. Each finds the change at its own
  // LockTable call and is closed by it.
  alp_test::WriteBytes(dir / "t.db", alp_test::ReadBytes(dir / "u.db"));
  EXPECT_EQ(a.LockTable(), AlpResult::kInvalidFile);
  EXPECT_FALSE(a.IsOpen());
  EXPECT_EQ(b.LockTable(), AlpResult::kInvalidFile);
  EXPECT_FALSE(b.IsOpen());
}

TEST(ParadoxValues, AutoIncrementFieldKind) {
  testing_support::TempDir dir;
  ASSERT_EQ(CreateParadoxTable(dir / "t.db", {{"ID", pt::kAutoInc, 0}, {"NOM", pt::kAlpha, 10}}, 1), AlpResult::kOk);
  AlpFile f;
  ASSERT_EQ(f.Open(dir / "t.db", true, false), AlpResult::kOk);
  EXPECT_EQ(f.Fields()[0].kind, fkAutoInc);
  // The size 0 given at creation is reported as the real width of 4 bytes.
  EXPECT_EQ(f.Fields()[0].length, 4u);
}

// 50 records of (NOM alpha 100, NUM long): 19 records in each 2 KiB block, so blocks of
// 19, 19 and 12 records; NUM holds 1 to 50.
class ParadoxBlocks : public ::testing::Test {
 protected:
  // Numbers the blank records in file order, so that a test can tell from NUM which record it is
  // on. A record takes 104 bytes, and 19 * 104 = 1976 fits the 2042 bytes left after the 6-byte
  // block header while 20 * 104 = 2080 does not.
  void SetUp() override {
    ASSERT_EQ(CreateParadoxTable(path(), {{"NOM", pt::kAlpha, 100}, {"NUM", pt::kLong, 0}}, 50), AlpResult::kOk);
    ASSERT_EQ(f_.Open(path(), false, false), AlpResult::kOk);
    d_ = Data(f_);
    for (int64_t i = 1; f_.Next(d_) == AlpResult::kOk; ++i) {
      ASSERT_EQ(f_.PutField(2, i, d_), AlpResult::kOk);
      ASSERT_EQ(f_.Update(d_), AlpResult::kOk);
    }
  }
  std::filesystem::path path() const { return dir_ / "t.db"; }
  // Starts outside the chosen end and steps until the first result other than kOk, so an error
  // shows up as a shortened list.
  std::string Walk(bool forward) {
    std::string out;
    (forward ? f_.First() : f_.Last());
    while ((forward ? f_.Next(d_) : f_.Prior(d_)) == AlpResult::kOk) out += std::to_string(Num(f_, d_)) + " ";
    return out;
  }
  // Gives the text Walk produces for consecutive numbers, counting down when from is greater than
  // to. The space after each number lets ranges be joined with +.
  static std::string Range(int from, int to) {
    std::string s;
    if (from <= to)
      for (int i = from; i <= to; ++i) s += std::to_string(i) + " ";
    else
      for (int i = from; i >= to; --i) s += std::to_string(i) + " ";
    return s;
  }
  // Makes record NUM = n current.
  void Select(int64_t n) {
    // Searches by value from the start, so it still finds a record after deletions have moved it.
    f_.First();
    while (f_.Next(d_) == AlpResult::kOk)
      if (Num(f_, d_) == n) return;
    // FAIL returns from this helper alone; the calling test goes on with whatever record is then
    // current.
    FAIL() << "no record " << n;
  }

  testing_support::TempDir dir_;
  AlpFile f_;
  std::vector<uint8_t> d_;
};

TEST_F(ParadoxBlocks, WalksAcrossBlocksBothWays) {
  EXPECT_EQ(Walk(true), Range(1, 50));
  EXPECT_EQ(Walk(false), Range(50, 1));
  Select(20);
  int64_t pos = 0;
  ASSERT_EQ(f_.Position(pos), AlpResult::kOk);
  EXPECT_EQ(pos, 2048 + 2048 + 6);  // first record of block 2
  // Slot 4 of block 1: header, block header and three records of 104 bytes.
  ASSERT_EQ(f_.GoTo(2048 + 6 + 104 * 3), AlpResult::kOk);
  ASSERT_EQ(f_.Current(d_), AlpResult::kOk);
  EXPECT_EQ(Num(f_, d_), 4);
  // A 20th slot would start at 4030, inside block 1 but after its 19 records.
  EXPECT_EQ(f_.GoTo(2048 + 6 + 104 * 19), AlpResult::kCannotSeek);  // past the block's records
  EXPECT_EQ(f_.GoTo(2048 + 3 * 2048 + 6), AlpResult::kCannotSeek);  // past the last block
  EXPECT_EQ(f_.GoTo(100), AlpResult::kCannotSeek);
}

TEST_F(ParadoxBlocks, EmptiedMiddleBlockIsPassedOver) {
  Select(20);
  // Each Delete moves the following record into the current place, so 19 calls without any step
  // remove records 20 to 38.
  for (int i = 0; i < 19; ++i) ASSERT_EQ(f_.Delete(), AlpResult::kOk);
  // The current block now holds no record at all, which has its own code. Both walks must follow
  // the links past it instead of ending there.
  EXPECT_EQ(f_.Current(d_), AlpResult::kBufferEmpty);
  EXPECT_EQ(Walk(true), Range(1, 19) + Range(39, 50));
  EXPECT_EQ(Walk(false), Range(50, 39) + Range(19, 1));
  int64_t count = 0;
  ASSERT_EQ(f_.RecordCount(count), AlpResult::kOk);
  EXPECT_EQ(count, 31);
  f_.Close();
  ASSERT_EQ(f_.Open(path(), true, false), AlpResult::kOk);
  ASSERT_EQ(f_.RecordCount(count), AlpResult::kOk);
  EXPECT_EQ(count, 31);
  EXPECT_EQ(Walk(true), Range(1, 19) + Range(39, 50));
}

// When no record follows in the block, the one before it becomes current: deleting 19 selects 18,
// not 20 from the next block.
TEST_F(ParadoxBlocks, DeletingTheLastRecordOfABlockSelectsTheNewLast) {
  Select(19);
  ASSERT_EQ(f_.Delete(), AlpResult::kOk);
  ASSERT_EQ(f_.Current(d_), AlpResult::kOk);
  EXPECT_EQ(Num(f_, d_), 18);
  Select(5);
  ASSERT_EQ(f_.Delete(), AlpResult::kOk);
  ASSERT_EQ(f_.Current(d_), AlpResult::kOk);
  EXPECT_EQ(Num(f_, d_), 6);  // a middle record: the next one moves into its place
  EXPECT_EQ(Walk(true), Range(1, 4) + Range(6, 18) + Range(20, 50));
  // Read while the table is still open: Delete has already brought the file up to date.
  auto bytes = alp_test::ReadBytes(path());
  // The record count in the header, 50 less two deletions. Unlike in a dBase table, deleted
  // records are not counted here.
  EXPECT_EQ(alp_test::ReadBytes(path())[6], 48);
  // Bytes 4 and 5 of a block give the offset of its last record from its first. Block 1 has 17
  // records left, so the last one is 16 records further on.
  EXPECT_EQ(static_cast<int16_t>(bytes[2048 + 4] | (bytes[2048 + 5] << 8)), 16 * 104);
}

TEST_F(ParadoxBlocks, RecordCountKeepsTheCurrentRecord) {
  // Record 33 lies inside block 2, so counting must not leave the table on another block or at an
  // end.
  Select(33);
  int64_t count = 0;
  ASSERT_EQ(f_.RecordCount(count), AlpResult::kOk);
  EXPECT_EQ(count, 50);
  ASSERT_EQ(f_.Current(d_), AlpResult::kOk);
  EXPECT_EQ(Num(f_, d_), 33);
  ASSERT_EQ(f_.Next(d_), AlpResult::kOk);
  EXPECT_EQ(Num(f_, d_), 34);
}

TEST_F(ParadoxBlocks, AppendFillsTheLastBlockThenLinksANewOne) {
  for (int64_t i = 51; i <= 58; ++i) {  // 12 + 7 = 19 fill block 3, the 8th needs block 4
    ASSERT_EQ(f_.Blank(d_), AlpResult::kOk);
    ASSERT_EQ(f_.PutField(2, i, d_), AlpResult::kOk);
    ASSERT_EQ(f_.Append(d_), AlpResult::kOk);
    ASSERT_EQ(f_.Current(d_), AlpResult::kOk);
    EXPECT_EQ(Num(f_, d_), i);
  }
  // The header and four blocks, 10240 bytes: records 51 to 57 used the free room in block 3 and 58
  // made the table grow.
  EXPECT_EQ(alp_test::ReadBytes(path()).size(), 2048u + 4 * 2048);
  f_.Close();
  ASSERT_EQ(f_.Open(path(), false, false), AlpResult::kOk);
  // Walking both ways after reopening checks the links to the new block in each direction, as they
  // were stored.
  EXPECT_EQ(Walk(true), Range(1, 58));
  EXPECT_EQ(Walk(false), Range(58, 1));
  int64_t count = 0;
  ASSERT_EQ(f_.RecordCount(count), AlpResult::kOk);
  EXPECT_EQ(count, 58);
}

// With zero records there is no block to fill, so the first Append has to create one and make it
// reachable from the header.
TEST(ParadoxAppend, IntoATableWithoutBlocks) {
  testing_support::TempDir dir;
  ASSERT_EQ(CreateParadoxTable(dir / "t.db", {{"NOM", pt::kAlpha, 10}}, 0), AlpResult::kOk);
  AlpFile f;
  ASSERT_EQ(f.Open(dir / "t.db", false, false), AlpResult::kOk);
  auto d = Data(f);
  // An empty table is at its end and at its beginning at once, depending on the direction asked
  // for.
  EXPECT_EQ(f.Next(d), AlpResult::kEndOfFile);
  EXPECT_EQ(f.Prior(d), AlpResult::kBeginOfFile);
  ASSERT_EQ(f.Blank(d), AlpResult::kOk);
  ASSERT_EQ(f.PutField(1, std::string("Premier"), d), AlpResult::kOk);
  ASSERT_EQ(f.Append(d), AlpResult::kOk);
  f.Close();
  ASSERT_EQ(f.Open(dir / "t.db", true, false), AlpResult::kOk);
  ASSERT_EQ(f.Next(d), AlpResult::kOk);
  EXPECT_EQ(Field(f, 1, d), Value(std::string("Premier")));
  int64_t count = 0;
  ASSERT_EQ(f.RecordCount(count), AlpResult::kOk);
  EXPECT_EQ(count, 1);
}

// One damage to a valid image, with the result of Open and, if that succeeds, the result that ends
// the forward walk.
struct BadParadox {
  const char* label;
  std::function<void(std::vector<uint8_t>&)> damage;
  AlpResult atOpen;
  AlpResult atNext;  // when the open succeeds
};

// A three-block table, damaged in many ways: every damage gives an engine code, at open or
// on the walk, and never a crash or an endless walk.
TEST(ParadoxBadInput, DamagedFilesGiveEngineCodes) {
  using alp_test::PutLE16;
  // The table has three blocks, so block numbers above 3 point past the end, and a next link of 1
  // in block 3 or a previous link of 3 in block 1 closes a ring. A header length of 400 cuts the
  // names, which start at 385 + 12 = 397. Links and lengths are checked at Open; the contents of a
  // block show their damage when the walk loads it. The empty braces are placeholders, since no
  // walk follows a refused Open.
  const BadParadox cases[] = {
      {"record length 0", [](auto& b) { PutLE16(b, 0, 0); }, AlpResult::kInvalidFile, {}},
      {"record longer than a block", [](auto& b) { PutLE16(b, 0, 3000); }, AlpResult::kInvalidFile, {}},
      {"fields longer than the record", [](auto& b) { PutLE16(b, 0, 50); }, AlpResult::kInvalidFile, {}},
      {"first block past the end", [](auto& b) { PutLE16(b, 14, 500); }, AlpResult::kInvalidFile, {}},
      {"last block past the end", [](auto& b) { PutLE16(b, 16, 9); }, AlpResult::kInvalidFile, {}},
      {"next link past the end", [](auto& b) { PutLE16(b, 2048 + 2048, 77); }, AlpResult::kInvalidFile, {}},
      {"forward chain loops", [](auto& b) { PutLE16(b, 2048 + 2 * 2048, 1); }, AlpResult::kInvalidFile, {}},
      {"backward chain loops", [](auto& b) { PutLE16(b, 2048 + 2, 3); }, AlpResult::kInvalidFile, {}},
      {"header length inside the names", [](auto& b) { PutLE16(b, 2, 400); }, AlpResult::kInvalidFile, {}},
      {"names run past 2048 bytes", [](auto& b) { b[33] = 255; }, AlpResult::kInvalidFile, {}},
      {"truncated inside the header", [](auto& b) { b.resize(1500); }, AlpResult::kInvalidFile, {}},
      {"truncated inside the last block", [](auto& b) { b.resize(2048 + 2 * 2048 + 300); }, AlpResult::kOk,
       AlpResult::kInvalidFile},
      {"last-record offset past the block", [](auto& b) { PutLE16(b, 2048 + 4, 0x7FF0); }, AlpResult::kOk,
       AlpResult::kInvalidFile},
  };
  for (const BadParadox& c : cases) {
    testing_support::TempDir dir;
    ASSERT_EQ(CreateParadoxTable(dir / "t.db", {{"NOM", pt::kAlpha, 100}, {"NUM", pt::kLong, 0}}, 50), AlpResult::kOk);
    auto bytes = alp_test::ReadBytes(dir / "t.db");
    c.damage(bytes);
    alp_test::WriteBytes(dir / "t.db", bytes);
    AlpFile f;
    AlpResult r = f.Open(dir / "t.db", false, false);
    EXPECT_EQ(r, c.atOpen) << c.label << ": " << ResultMessage(r);
    if (r != AlpResult::kOk) {
      EXPECT_FALSE(f.IsOpen());
      continue;
    }
    auto d = Data(f);
    AlpResult walk = AlpResult::kOk;
    // The guard bounds the test itself: the table has 50 records, so a walk still returning kOk
    // after 1000 steps is going round, and the comparison below then fails.
    for (int guard = 0; guard < 1000 && walk == AlpResult::kOk; ++guard) walk = f.Next(d);
    EXPECT_EQ(walk, c.atNext) << c.label;
    f.Last();
    walk = AlpResult::kOk;
    for (int guard = 0; guard < 1000 && walk == AlpResult::kOk; ++guard) walk = f.Prior(d);
    // Backward, any stop will do, since where the walk meets the damage depends on the block it is
    // in.
    EXPECT_NE(walk, AlpResult::kOk) << c.label;
  }
}

}  // namespace
}  // namespace association
