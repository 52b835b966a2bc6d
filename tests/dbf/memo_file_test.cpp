// Memo files: block layout of new files and values, reuse of blocks, dBase III
// terminators, FoxPro lengths, and damaged files.
#include "dbf/memo_file.h"

#include <gtest/gtest.h>

#include "dbf/dbf_bytes.h"
#include "dbf_test_support.h"
#include "support/temp_dir.h"

namespace {

using dbf_test::ReadAll;
using dbf_test::WriteAll;

// Creates or opens a memo file of the class that fits the version; the tests then write values and
// check both what ReadMemo returns and the raw bytes on disk. WriteMemo takes the block number by
// reference and puts the place of the new value there, so one variable can follow a value through
// several writes. Tests that inspect or damage the bytes mostly close the file first and open it
// again afterwards. A block size of 0 goes with existing files, whose own header then supplies the
// size.
std::unique_ptr<dbf::MemoFile> NewMemo(const std::filesystem::path& path, dbf::DbfVersion version,
                                       dbf::PagedFileMode mode = dbf::pmExclusiveCreate, int32_t blockSize = 512) {
  std::unique_ptr<dbf::MemoFile> memo;
  if (version == dbf::dvFoxPro)
    memo = std::make_unique<dbf::FoxProMemoFile>(path, mode, false, blockSize, version);
  else
    memo = std::make_unique<dbf::DbaseMemoFile>(path, mode, false, blockSize, version);
  memo->Open();
  return memo;
}

std::string Text(size_t n) {
  std::string s;
  // The letters repeat every 26 bytes and 512 is no multiple of 26, so a long value read one block
  // off does not compare equal.
  for (size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}

// The pointer is good only while the string lives; a temporary passed here lasts to the end of the
// full expression.
const uint8_t* U(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

class MemoFileTest : public ::testing::Test {
 protected:
  // Declared before the path because the path is built from it.
  testing_support::TempDir dir_;
  std::filesystem::path path_ = dir_ / "t.dbt";
};

TEST_F(MemoFileTest, NewDbaseFourFileIsOneHeaderBlock) {
  NewMemo(path_, dbf::dvBase4)->Close();
  std::string bytes = ReadAll(path_);
  ASSERT_EQ(bytes.size(), 512u);
  // The header itself is block 0, so the first free block is 1.
  EXPECT_EQ(dbf::ReadLE32(U(bytes)), 1u);
  EXPECT_EQ(dbf::ReadLE16(U(bytes) + 20), 512);
}

TEST_F(MemoFileTest, ThousandByteValueTakesTwoBlocksAndANewValueNeverOverwritesIt) {
  auto memo = NewMemo(path_, dbf::dvBase4, dbf::pmReadWriteCreate);
  std::string value = Text(1000);
  int32_t block = 0;
  memo->WriteMemo(block, 0, value);
  EXPECT_EQ(block, 1);
  // 1000 bytes and an 8-byte value header make 1008, which needs two blocks of 512: 1 and 2 are
  // taken and 3 is next.
  EXPECT_EQ(memo->NextFreeBlock(), 3);
  std::string bytes = ReadAll(path_);
  ASSERT_EQ(bytes.size(), 3u * 512);
  EXPECT_EQ(dbf_test::Hex(bytes.substr(512, 4)), "ffff0800");
  // The stored length includes the 8 bytes of the value header.
  EXPECT_EQ(dbf::ReadLE32(U(bytes) + 516), 1008u);
  EXPECT_EQ(bytes.substr(520, 1000), value);
  // Two blocks hold 1024 bytes; the 16 left after 1008 are filled with spaces.
  EXPECT_EQ(bytes.substr(1520), std::string(16, ' '));
  EXPECT_EQ(memo->ReadMemo(1), value);

  // Even a value that would fit goes after the old one: until the record refers to the
  // new value, a crash or a failed post leaves it with the old one whole.
  std::string same = Text(1000);
  same[0] = 'Z';
  memo->WriteMemo(block, 1000, same);
  EXPECT_EQ(block, 3);
  EXPECT_EQ(memo->NextFreeBlock(), 5);
  EXPECT_EQ(memo->ReadMemo(3), same);
  EXPECT_EQ(memo->ReadMemo(1), value);

  std::string longer = Text(1100);
  memo->WriteMemo(block, 1000, longer);
  EXPECT_EQ(block, 5);
  // 1108 bytes with the header need three blocks, 5 to 7.
  EXPECT_EQ(memo->NextFreeBlock(), 8);
  EXPECT_EQ(memo->ReadMemo(5), longer);
  EXPECT_EQ(memo->ReadMemo(3), same);  // the old blocks stay, unreferenced
}

TEST_F(MemoFileTest, ValuesGoAfterTheLastBlockWhateverTheCounterSays) {
  // A counter behind the end (a crash before the header was written, or damage) would
  // hand out blocks other values live in.
  auto memo = NewMemo(path_, dbf::dvBase4, dbf::pmReadWriteCreate);
  int32_t first = 0, second = 0;
  memo->WriteMemo(first, 0, Text(600));
  // The 608 stored bytes fill blocks 1 and 2, so a counter of 1 now points at the live value.
  // Writing the header puts the wrong counter on disk too.
  memo->SetNextFreeBlock(1);
  memo->WriteHeader();
  memo->WriteMemo(second, 0, "new");
  // The file ends after block 2, so the new value goes to 3 and the counter moves on to 4.
  EXPECT_EQ(second, 3);
  EXPECT_EQ(memo->ReadMemo(first), Text(600));
  EXPECT_EQ(memo->NextFreeBlock(), 4);
}

TEST_F(MemoFileTest, EmptyValueWritesNothing) {
  auto memo = NewMemo(path_, dbf::dvBase4);
  // Starts from a block number that is not 0, to show that an empty value resets it. Block 0 is
  // the header, so 0 can stand for no value, and reading it gives an empty string.
  int32_t block = 5;
  memo->WriteMemo(block, 10, "");
  EXPECT_EQ(block, 0);
  EXPECT_EQ(memo->NextFreeBlock(), 1);
  EXPECT_EQ(memo->ReadMemo(0), "");
}

TEST_F(MemoFileTest, DbaseThreeValuesEndWithTwoTerminators) {
  struct Case {
    size_t length;
    int blocks;
  };
  // The two terminators count towards the size: 510 + 2 fills one block exactly, 511 + 2 is one
  // byte too many, and 1022 + 2 fills two.
  for (Case c : {Case{510, 1}, Case{511, 2}, Case{512, 2}, Case{1, 1}, Case{1022, 2}}) {
    SCOPED_TRACE(c.length);
    // A fresh directory for each length, so that each value starts at block 1.
    testing_support::TempDir dir;
    auto memo = NewMemo(dir / "t.dbt", dbf::dvBase3);
    std::string value = Text(c.length);
    int32_t block = 0;
    memo->WriteMemo(block, 0, value);
    EXPECT_EQ(block, 1);
    EXPECT_EQ(memo->NextFreeBlock(), 1 + c.blocks);
    EXPECT_EQ(memo->ReadMemo(block), value);
    memo->Close();
    std::string bytes = ReadAll(dir / "t.dbt");
    EXPECT_EQ(bytes[16], 3);
    EXPECT_EQ(bytes.substr(512, c.length), value);
    // For 511 the pair straddles the blocks: the first terminator is the last byte of block 1, the
    // second the first byte of block 2.
    EXPECT_EQ(bytes.substr(512 + c.length, 2), "\x1A\x1A");
  }
}

TEST_F(MemoFileTest, FoxProValuesCarryABigEndianLength) {
  auto memo = NewMemo(dir_ / "t.fpt", dbf::dvFoxPro, dbf::pmExclusiveCreate, 64);
  EXPECT_EQ(memo->BlockSize(), 64);
  // The header takes 512 bytes, which is blocks 0 to 7 when a block has 64.
  EXPECT_EQ(memo->NextFreeBlock(), 8);
  std::string value = Text(100);
  int32_t block = 0;
  memo->WriteMemo(block, 0, value);
  EXPECT_EQ(block, 8);
  // 100 bytes and the 8-byte value header make 108, so two blocks of 64 are used.
  EXPECT_EQ(memo->NextFreeBlock(), 10);
  EXPECT_EQ(memo->ReadMemo(8), value);
  memo->Close();
  std::string bytes = ReadAll(dir_ / "t.fpt");
  EXPECT_EQ(dbf::ReadBE32(U(bytes)), 10u);
  EXPECT_EQ(dbf::ReadBE16(U(bytes) + 6), 64);
  // Unlike the dBase IV length, this one leaves out the value header.
  EXPECT_EQ(dbf::ReadBE32(U(bytes) + 8 * 64 + 4), 100u);
  // The type word is not looked at.
  bytes[8 * 64 + 3] = 0;
  WriteAll(dir_ / "t.fpt", bytes);
  memo = NewMemo(dir_ / "t.fpt", dbf::dvFoxPro, dbf::pmExclusiveOpen, 0);
  EXPECT_EQ(memo->ReadMemo(8), value);
}

// Read with a block length not the file's, a reference lands in the middle of another value:
// under a table that promises length headers, text without one is damage, never shown.
TEST_F(MemoFileTest, AValueWithoutItsLengthHeaderIsDamageOnlyUnderAHeadedTable) {
  std::string file(512, '\0');
  dbf::WriteLE32(reinterpret_cast<uint8_t*>(file.data()), 2);
  dbf::WriteLE16(reinterpret_cast<uint8_t*>(file.data()) + 20, 512);
  std::string block = "Resultats de quelqu'un d'autre";
  block += "\x1A\x1A";
  block.resize(512, ' ');
  WriteAll(path_, file + block);
  for (bool headed : {false, true}) {
    SCOPED_TRACE(headed ? "headed" : "not headed");
    std::unique_ptr<dbf::MemoFile> memo =
        std::make_unique<dbf::DbaseMemoFile>(path_, dbf::pmReadOnly, false, 0, dbf::dvBase4);
    memo->SetValuesHeaded(headed);
    memo->Open();
    EXPECT_EQ(memo->ValueStartsAt(1), false);
    if (headed) EXPECT_THROW(memo->ReadMemo(1), dbf::DbfDamageError);
    else EXPECT_EQ(memo->ReadMemo(1), "Resultats de quelqu'un d'autre");
  }
}

// Under a dBase IV table, a value is written with its length header even when another program
// marked the memo header as dBase III (byte 16): dBase readers would misread it otherwise.
TEST_F(MemoFileTest, UnderAHeadedTableValuesAreWrittenWithTheirLengthWhateverByte16Says) {
  std::string header(512, '\0');
  dbf::WriteLE32(reinterpret_cast<uint8_t*>(header.data()), 1);
  dbf::WriteLE16(reinterpret_cast<uint8_t*>(header.data()) + 20, 512);
  header[16] = 3;
  for (bool headed : {false, true}) {
    SCOPED_TRACE(headed ? "headed" : "not headed");
    WriteAll(path_, header);
    std::unique_ptr<dbf::MemoFile> memo =
        std::make_unique<dbf::DbaseMemoFile>(path_, dbf::pmExclusiveOpen, false, 0, dbf::dvBase4);
    memo->SetValuesHeaded(headed);
    memo->Open();
    int32_t block = 0;
    memo->WriteMemo(block, 0, "Contacts");
    ASSERT_EQ(block, 1);
    EXPECT_EQ(memo->ReadMemo(1), "Contacts");
    memo->Close();
    const std::string written = ReadAll(path_).substr(512, 10);
    EXPECT_EQ(written, headed ? std::string("\xFF\xFF\x08\x00\x10\x00\x00\x00", 8) + "Co" : std::string("Contacts\x1A\x1A"));
  }
}

// Opening writes nothing: a bad block length is read as 512 for a report and listed.
TEST_F(MemoFileTest, BadBlockLengthIsReadAs512AndReportedWithoutAWrite) {
  std::string header(512, '\0');
  dbf::WriteLE32(reinterpret_cast<uint8_t*>(header.data()), 1);
  dbf::WriteLE16(reinterpret_cast<uint8_t*>(header.data()) + 20, 100);
  WriteAll(path_, header);
  auto memo = NewMemo(path_, dbf::dvBase4, dbf::pmExclusiveOpen, 0);
  EXPECT_EQ(memo->BlockSize(), 512);
  ASSERT_EQ(memo->Damage().size(), 1u);
  EXPECT_NE(memo->Damage()[0].find("block length of 100 bytes"), std::string::npos);
  memo->Close();
  EXPECT_EQ(ReadAll(path_), header);
}

// A dBase III table that names a language driver opens at level 4; its memo file still gets
// dBase III values (text, then 1A 1A), and its header stays as it was. A dBase III header
// has no block length (python3-dbf) or version 3 in byte 16 (Perl's XBase).
TEST_F(MemoFileTest, ADbaseThreeHeaderTakesDbaseThreeValuesAtLevelFour) {
  const struct {
    const char* what;
    uint8_t version;
    uint16_t blockLength;
    bool dbaseThree;
  } cases[] = {
      {"no block length", 0, 0, true},
      {"version 3 with a block length", 3, 512, true},
      {"a dBase IV header", 0, 512, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string header(512, '\0');
    dbf::WriteLE32(reinterpret_cast<uint8_t*>(header.data()), 1);
    header[16] = static_cast<char>(c.version);
    dbf::WriteLE16(reinterpret_cast<uint8_t*>(header.data()) + 20, c.blockLength);
    WriteAll(path_, header);
    auto memo = NewMemo(path_, dbf::dvBase4, dbf::pmReadWriteOpen, 0);
    EXPECT_EQ(memo->BlockSize(), 512);
    int32_t block = 0;
    memo->WriteMemo(block, 0, "ajout\xE9");
    EXPECT_EQ(block, 1);
    EXPECT_EQ(memo->ReadMemo(1), "ajout\xE9");
    memo->Close();
    std::string bytes = ReadAll(path_);
    ASSERT_EQ(bytes.size(), 2u * 512);
    if (c.dbaseThree) {
      EXPECT_EQ(bytes.substr(512, 8), "ajout\xE9\x1A\x1A");
      EXPECT_EQ(bytes.substr(520), std::string(504, ' '));
    } else {
      EXPECT_EQ(dbf_test::Hex(bytes.substr(512, 8)), "ffff08000e000000");
    }
    EXPECT_EQ(dbf::ReadLE32(U(bytes)), 2u);
    header[0] = 2;  // only the next free block changed
    EXPECT_EQ(bytes.substr(0, 512), header);
  }
}

TEST_F(MemoFileTest, DamagedValuesAreReportedNeverReadPast) {
  auto memo = NewMemo(path_, dbf::dvBase4);
  int32_t block = 0;
  memo->WriteMemo(block, 0, Text(600));
  memo->Close();
  std::string bytes = ReadAll(path_);
  std::string hugeLength = bytes;
  dbf::WriteLE32(reinterpret_cast<uint8_t*>(hugeLength.data()) + 516, 0xFFFFFFF0u);
  std::string tinyLength = bytes;
  dbf::WriteLE32(reinterpret_cast<uint8_t*>(tinyLength.data()) + 516, 3);
  std::string noTerminator = bytes;
  noTerminator[512] = 'x';  // no FF FF 08 00 and no end mark
  std::string smallBlocks = bytes;
  dbf::WriteLE16(reinterpret_cast<uint8_t*>(smallBlocks.data()) + 20, 128);  // block 1 then lies in the header
  struct Case {
    const char* what;
    std::string bytes;
    int32_t block;
    const char* damage;  // nullptr: reads as empty
  };
  const Case cases[] = {
      {"no value", bytes, 0, nullptr},
      {"negative block", bytes, -4, nullptr},
      {"block past the end", bytes, 99, "block 99 lies past the end of the file (3 blocks of 512 bytes)"},
      {"block far past the end", bytes, 0x7FFFFFFF, "lies past the end of the file"},
      {"length past the end", hugeLength, 1, "bytes long and runs past the end of the file"},
      {"length below the header", tinyLength, 1, "the value at block 1 gives a length below its own header"},
      {"cut file", bytes.substr(0, 700), 1, "runs past the end of the file"},
      {"unterminated", noTerminator, 1, "has neither a length nor an end mark before the end of the file"},
      {"block length not the file's", smallBlocks, 1, "block 1 lies inside the file header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteAll(path_, c.bytes);
    auto reader = NewMemo(path_, dbf::dvBase4, dbf::pmReadOnly, 0);
    if (c.damage == nullptr) {
      EXPECT_EQ(reader->ReadMemo(c.block), "");
      continue;
    }
    try {
      reader->ReadMemo(c.block);
      ADD_FAILURE() << "read without an error";
    } catch (const dbf::DbfDamageError& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("Memo file \"") + path_.filename().string() + "\" is damaged: "),
                std::string::npos)
          << e.what();
      EXPECT_NE(std::string(e.what()).find(c.damage), std::string::npos) << e.what();
    }
  }
}

TEST_F(MemoFileTest, AHeaderPointingInsideUsedBlocksNeverLetsAnAppendOverwriteThem) {
  auto memo = NewMemo(path_, dbf::dvBase4);
  int32_t first = 0, second = 0;
  memo->WriteMemo(first, 0, Text(700));
  memo->WriteMemo(second, 0, Text(300));
  memo->Close();
  std::string bytes = ReadAll(path_);
  dbf::WriteLE32(reinterpret_cast<uint8_t*>(bytes.data()), 1);  // next free block 1: inside the first value
  WriteAll(path_, bytes);
  auto writer = NewMemo(path_, dbf::dvBase4, dbf::pmReadWriteOpen, 0);
  int32_t third = 0;
  writer->WriteMemo(third, 0, Text(900));
  EXPECT_EQ(third, second + 1);  // at the end of the file
  EXPECT_EQ(writer->ReadMemo(first), Text(700));
  EXPECT_EQ(writer->ReadMemo(second), Text(300));
  EXPECT_EQ(writer->ReadMemo(third), Text(900));
  EXPECT_EQ(writer->NextFreeBlock(), third + 2);
}

TEST_F(MemoFileTest, TwoHoldersAppendingNeverShareBlocks) {
  auto a = NewMemo(path_, dbf::dvBase4, dbf::pmReadWriteCreate);
  auto b = NewMemo(path_, dbf::dvBase4, dbf::pmReadWriteOpen, 0);
  int32_t first = 0, second = 0;
  a->WriteMemo(first, 0, Text(700));
  b->WriteMemo(second, 0, Text(300));
  EXPECT_EQ(first, 1);
  // The second holder opened the file when block 1 was still free, yet it gets 3: the 708 bytes
  // written by the first took blocks 1 and 2.
  EXPECT_EQ(second, 3);
  EXPECT_EQ(a->ReadMemo(second), Text(300));
  EXPECT_EQ(b->ReadMemo(first), Text(700));
}

}  // namespace
