/*
 * Recognizes table formats from header bytes built in memory, and checks the format names, the
 * byte translation, the rules for opening and closing a handle, and the result texts. The
 * parameterized suite passes a header vector straight to RecognizeFormat, while the Open tests use
 * a real Paradox table that CreateParadoxTable writes into a temporary directory. The format
 * numbers expected from recognition are the same ones that FormatName takes, so renumbering the
 * formats affects both groups.
 */
#include <gtest/gtest.h>

#include <vector>

#include "association/alp_file.h"
#include "association/alp_formats.h"
#include "association/paradox_create.h"
#include "alp_fixtures.h"
#include "support/temp_dir.h"

namespace association {
namespace {

struct RecognitionCase {
  const char* label;
  std::vector<std::pair<size_t, uint8_t>> bytes;  // set on a zero header
  size_t size;                                    // header length (shorter files count as zero)
  int format;
};

class Recognition : public ::testing::TestWithParam<RecognitionCase> {};

// Bytes that a case does not list stay zero, and the offsets it lists must lie below `size`
// because they are written unchecked. The label goes into the failure message, as the generated
// test name holds just an index.
TEST_P(Recognition, FirstMatchingEntryGivesTheFormat) {
  const RecognitionCase& c = GetParam();
  std::vector<uint8_t> h(c.size, 0);
  for (auto [at, v] : c.bytes) h[at] = v;
  EXPECT_EQ(RecognizeFormat(h), c.format) << c.label;
}

// For dBase, byte 0 picks the format, and the cases with byte 12 set, or with 2 in byte 14 or 28,
// are refused, while 1 in bytes 14, 15 and 28 passes. For Paradox, byte 57 picks the version, byte
// 4 is 0 or 2 in the accepted cases, and byte 5 is the block size in KiB: 1 to 4, 8, 16 and 32
// pass, but 5, 12 and 64 do not. Tests are named by index because labels contain spaces and
// commas, which test names may not.
INSTANTIATE_TEST_SUITE_P(
    AllEntries, Recognition,
    ::testing::Values(
        RecognitionCase{"dBase III", {{0, 0x03}}, 2048, 1},
        RecognitionCase{"dBase III with memo", {{0, 0x83}, {14, 1}, {15, 1}, {28, 1}}, 2048, 1},
        RecognitionCase{"dBase IV", {{0, 0x04}}, 2048, 2},
        RecognitionCase{"dBase IV 7B", {{0, 0x7B}}, 2048, 2},
        RecognitionCase{"dBase IV 8B", {{0, 0x8B}}, 2048, 2},
        RecognitionCase{"dBase IV 8E", {{0, 0x8E}}, 2048, 2},
        RecognitionCase{"dBase 5", {{0, 0x05}}, 2048, 3},
        RecognitionCase{"dBase 7", {{0, 0x9B}}, 2048, 4},
        RecognitionCase{"dBase byte 12 set", {{0, 0x03}, {12, 1}}, 2048, 0},
        RecognitionCase{"dBase byte 14 = 2", {{0, 0x03}, {14, 2}}, 2048, 0},
        RecognitionCase{"dBase byte 28 = 2", {{0, 0x04}, {28, 2}}, 2048, 0},
        RecognitionCase{"Paradox 3", {{4, 2}, {5, 1}, {57, 0x04}}, 2048, 9},
        RecognitionCase{"Paradox 4", {{4, 0}, {5, 2}, {57, 0x09}}, 2048, 10},
        RecognitionCase{"Paradox 5", {{4, 2}, {5, 3}, {57, 0x0B}}, 2048, 11},
        RecognitionCase{"Paradox 7", {{4, 2}, {5, 4}, {57, 0x0C}}, 2048, 12},
        RecognitionCase{"Paradox version 0A", {{4, 2}, {5, 2}, {57, 0x0A}}, 2048, 0},
        RecognitionCase{"Paradox block of 5 KiB", {{4, 2}, {5, 5}, {57, 0x0C}}, 2048, 0},
        RecognitionCase{"Paradox 7, 8 KiB blocks", {{4, 2}, {5, 8}, {57, 0x0C}}, 2048, 12},
        RecognitionCase{"Paradox 7, 16 KiB blocks", {{4, 2}, {5, 16}, {57, 0x0C}}, 2048, 12},
        RecognitionCase{"Paradox 5, 32 KiB blocks", {{4, 0}, {5, 32}, {57, 0x0B}}, 2048, 11},
        RecognitionCase{"Paradox block of 12 KiB", {{4, 2}, {5, 12}, {57, 0x0C}}, 2048, 0},
        RecognitionCase{"Paradox block of 64 KiB", {{4, 2}, {5, 64}, {57, 0x0C}}, 2048, 0},
        RecognitionCase{"Paradox file type 1", {{4, 1}, {5, 2}, {57, 0x0C}}, 2048, 0},
        RecognitionCase{"Clarion 2", {{0, 0x43}, {1, 0x33}}, 2048, 14},
        RecognitionCase{"Clarion 2, two-byte file", {{0, 0x43}, {1, 0x33}}, 2, 14},
        RecognitionCase{"private format", {{0, 0x09}, {1, 0x04}, {2, 0x4A}, {3, 0x13}}, 2048, 16},
        RecognitionCase{"one-byte dBase file", {{0, 0x03}}, 1, 1},
        RecognitionCase{"FoxPro version byte", {{0, 0x30}}, 2048, 0},
        RecognitionCase{"empty file", {}, 0, 0}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// The position in the array is the format number, so it needs an entry for each number below
// kFormatCount. A number past the last format, here 17, gives an empty name.
TEST(FormatTable, NamesInOrder) {
  const char* names[] = {"UNKNOWN",  "dBASE3",   "dBASE4",   "dBASE5",   "dBASE7",   "FOXPRO1",
                         "FOXPRO2",  "FOXPRO3",  "FOXPRO4",  "PARADOX3", "PARADOX4", "PARADOX5",
                         "PARADOX7", "CLARION1", "CLARION2", "EXCEL",    "QVR"};
  for (int i = 0; i < kFormatCount; ++i) EXPECT_EQ(FormatName(i), names[i]);
  EXPECT_EQ(FormatName(17), "");
}

// Both ends of 80h-AFh move up by 40h and both ends of E0h-EFh by 10h, while 41h and 7Fh stay as
// they are. The remaining pairs, such as B3h to A6h, fit no common shift and are sampled one by
// one.
TEST(FormatTable, StringTranslation) {
  const std::pair<uint8_t, uint8_t> cases[] = {
      {0x41, 0x41}, {0x00, 0x00}, {0x0F, 0xA4}, {0x14, 0xB6}, {0x15, 0xA7}, {0x7F, 0x7F}, {0x80, 0xC0},
      {0xAF, 0xEF}, {0xB0, 0x2D}, {0xB3, 0xA6}, {0xBF, 0xAC}, {0xC0, 0x4C}, {0xC9, 0xE3}, {0xCD, 0x3D},
      {0xD0, 0xA6}, {0xDB, 0x2D}, {0xDF, 0x2D}, {0xE0, 0xF0}, {0xEF, 0xFF}, {0xF0, 0xA8}, {0xF9, 0x95},
      {0xFB, 0x76}, {0xFF, 0xA0}};
  // The cast makes the stream print a number; a uint8_t would be printed as a character.
  for (auto [in, out] : cases) EXPECT_EQ(TranslateDosByte(in), out) << std::hex << int(in);
}

TEST(Open, ParadoxVersion0AIsUnsupported) {
  testing_support::TempDir dir;
  auto path = dir / "t.db";
  ASSERT_EQ(CreateParadoxTable(path, {{"NOM", paradox_type::kAlpha, 10}}, 1), AlpResult::kOk);
  auto bytes = alp_test::ReadBytes(path);
  // Changes the version byte alone in an otherwise valid table, so the refusal can come from
  // nothing else.
  bytes[57] = 0x0A;
  alp_test::WriteBytes(path, bytes);
  AlpFile f;
  AlpResult r = f.Open(path, false, false);
  EXPECT_EQ(r, AlpResult::kUnsupportedFormat);
  EXPECT_STREQ(ResultMessage(r), "Unsupported file format");
  // A refused open must leave the handle closed and not half set up.
  EXPECT_FALSE(f.IsOpen());
}

TEST(Open, HandleRulesAndMissingFile) {
  testing_support::TempDir dir;
  AlpFile f;
  // The handle stays closed after this failure, which is why the next two calls report an invalid
  // handle.
  EXPECT_EQ(f.Open(dir / "absent.db", false, false), AlpResult::kCannotOpen);
  EXPECT_EQ(f.Next(), AlpResult::kInvalidHandle);
  EXPECT_EQ(f.Close(), AlpResult::kInvalidHandle);
  ASSERT_EQ(CreateParadoxTable(dir / "t.db", {{"NOM", paradox_type::kAlpha, 10}}, 1), AlpResult::kOk);
  ASSERT_EQ(f.Open(dir / "t.db", false, false), AlpResult::kOk);
  // An open handle refuses a second Open, even of the same file, and keeps the table it has; it
  // must be closed first.
  EXPECT_EQ(f.Open(dir / "t.db", false, false), AlpResult::kInvalidHandle);
  EXPECT_TRUE(f.IsOpen());
  EXPECT_EQ(f.Close(), AlpResult::kOk);
  EXPECT_FALSE(f.IsOpen());
}

// Texts are listed in code order from 1, so code 2, kCannotOpen, is at index 1. A code inserted in
// the middle shifts the rest and has to be inserted here at the same place.
TEST(Messages, EveryCodeHasItsText) {
  const char* texts[] = {"Unsupported file format", "Cannot open file",       "Cannot close file",
                         "Invalid file",            "Invalid handle",         "Invalid file name",
                         "File not found",          "Cannot seek",            "Cannot read file",
                         "Cannot write file",       "At the begin of file",   "At the end of file",
                         "Buffer is empty",         "Invalid field descriptor", "Invalid index descriptor",
                         "Record deleted",          "Table is locked by another user; try again"};
  for (int code = 1; code <= 17; ++code) EXPECT_STREQ(ResultMessage(static_cast<AlpResult>(code)), texts[code - 1]);
  // The exception carries both the text, for display, and the code, for callers that act on it.
  ALPException e(AlpResult::kCannotOpen);
  EXPECT_STREQ(e.what(), "Cannot open file");
  EXPECT_EQ(e.result(), AlpResult::kCannotOpen);
}

}  // namespace
}  // namespace association
