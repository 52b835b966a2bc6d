/*
 * Exercises IndexFile over an in-memory table and judges it from three sides: the raw bytes of the
 * file, cursor walks in both directions, and the findings of its own Check. The usual path is to
 * append a record to the table, pass its number and bytes to InsertKey, UpdateKey or DeleteKey,
 * then compare a walk with an expected list of record numbers. Rebuilt trees are held against
 * trees grown by insertion. The damage tests patch the bytes of a closed file, write them back and
 * reopen it. Bytes are read through a separate stream, so the index must be flushed or closed
 * first, and a walk follows whichever tag is selected.
 */
#include "dbf/index/index_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <random>

#include "dbf/index/index_cursor.h"
#include "dbf/index/index_test_table.h"
#include "platform/file.h"
#include "support/temp_dir.h"

namespace dbf {
namespace {

using index_test::MemoryTable;
using index_test::CreateNomIndex;
using testing_support::TempDir;

// Opens a stream of its own and so sees just what has reached the file: callers flush or close the
// index beforehand. The empty braces become a default-constructed iterator, which marks the end of
// the stream.
std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole file, so an image that was shortened leaves no tail of the longer file behind
// it.
void WriteAll(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Puts the low byte first: 08 00 00 00 gives 8. The top byte is made unsigned before the shift, as
// a value of 0x80 or more moved up 24 places does not fit a signed int. The caller keeps `at + 3`
// inside the vector.
uint32_t LE32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t LE16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

// The mode has to be set before Open. Tag 0 is then selected so that a cursor can walk at once; a
// file without tags is left with none selected. The index reads the caller's table later on, in
// Check for instance, so the table must outlive the returned object.
std::unique_ptr<IndexFile> OpenIndex(const std::filesystem::path& path, MemoryTable& table,
                                     PagedFileMode mode = pmExclusiveOpen) {
  auto f = std::make_unique<IndexFile>(path, table);
  f->SetMode(mode);
  f->Open();
  if (f->TagCount() > 0) f->SelectTag(0);
  return f;
}

// First leaves the cursor ahead of the first entry, so the loop moves with Next before it reads a
// record number. An empty tree gives an empty list.
std::vector<int32_t> WalkForward(IndexFile& f) {
  IndexCursor c(f);
  c.First();
  std::vector<int32_t> out;
  while (c.Next()) out.push_back(c.RecNo());
  return out;
}

// Walks from the end with Prior, then reverses the result, so that one expected list serves both
// directions. A broken step between neighbouring leaves may show in one direction and not in the
// other.
std::vector<int32_t> WalkBackward(IndexFile& f) {
  IndexCursor c(f);
  c.Last();
  std::vector<int32_t> out;
  while (c.Prior()) out.push_back(c.RecNo());
  std::reverse(out.begin(), out.end());
  return out;
}

// The records whose keys a test removed on purpose are the only findings.
bool OnlyMissingKeys(const IndexCheckReport& report) {
  // An empty report passes as well. A finding with other words, such as a key out of order or a
  // bad page, makes the answer false.
  for (const std::string& p : report.problems)
    if (p.find("has no entry") == std::string::npos) return false;
  return true;
}

// The append comes first because it yields the record number that the index entry must point to.
// Numbers start at 1. The record stays in the table even when a unique tag skips its key or a
// distinct tag refuses it.
int32_t AppendAndIndex(MemoryTable& table, IndexFile& f, const std::string& name) {
  int32_t n = table.Append(name);
  f.InsertKey(n, table.Record(n).data());
  return n;
}

// ---------------------------------------------------------------------------------------
// Byte layouts

TEST(IndexFileLayout, NewMdxFileIsFourBlocksThenTagNomTakesBlocksFourToSeven) {
  TempDir dir;
  MemoryTable table(100, 0x0E, 850);
  auto path = dir / "Tatamix.mdx";
  {
    IndexFile f(path, table);
    f.SetMode(pmExclusiveCreate);
    f.Open();
    // Without the flush the size on disk could lag behind what is held in memory. Four blocks of
    // 512 bytes make the 2048 expected next.
    f.Flush();
    EXPECT_EQ(std::filesystem::file_size(path), 2048u);
    f.AddTag("NOM", "NOM", ixExpression);
    f.Close();
  }
  // The tag added two blocks of header (4-5) and two of root page (6-7): eight blocks, 4096 bytes,
  // which is also why the next free block below is 8.
  std::vector<uint8_t> b = ReadAll(path);
  ASSERT_EQ(b.size(), 4096u);
  EXPECT_EQ(b[0], 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[4])), "Tatamix");
  EXPECT_EQ(LE16(b, 20), 2);
  EXPECT_EQ(LE16(b, 22), 1024);
  EXPECT_EQ(b[24], 1);
  EXPECT_EQ(b[25], 48);
  EXPECT_EQ(b[26], 32);
  EXPECT_EQ(LE16(b, 28), 1);
  EXPECT_EQ(b[31], 0x0E);
  EXPECT_EQ(LE32(b, 32), 8u);  // next free block
  // Tag entries start at byte 512 and take 32 bytes each. The dummy fills the first, so tag 0
  // begins at 512 + 32 = 544.
  EXPECT_EQ(b[529], 1);        // the dummy entry
  // Tag entry 0 at 544.
  EXPECT_EQ(LE32(b, 544), 4u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[548])), "NOM");
  EXPECT_EQ(b[544 + 15], 0);  // key format: created with the expression option
  EXPECT_EQ(b[544 + 19], 2);
  EXPECT_EQ(b[544 + 20], 'C');
  // Tag header in blocks 4-5.
  size_t h = 4 * 512;
  EXPECT_EQ(LE32(b, h + 0), 6u);  // root in blocks 6-7
  EXPECT_EQ(LE32(b, h + 4), 4u);
  EXPECT_EQ(b[h + 8], 16);  // flags: character key
  EXPECT_EQ(b[h + 9], 'C');
  // A key of 100 bytes and its 4-byte pointer make an entry of 104. A page of 1024 bytes has an
  // 8-byte prefix and one more pointer after the last key: 8 + 9 * 104 + 4 = 948 fits, while ten
  // entries alone would end at 1048. Hence at most nine keys, the number the split tests count on.
  EXPECT_EQ(LE16(b, h + 12), 100);
  EXPECT_EQ(LE16(b, h + 14), 9);
  EXPECT_EQ(LE16(b, h + 18), 104);
  EXPECT_EQ(LE16(b, h + 20), 2);
  EXPECT_EQ(b[h + 23], 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[h + 24])), "NOM");
  EXPECT_EQ(b[h + 246], 1);
  // Empty root: no keys, no pointer.
  EXPECT_EQ(LE32(b, 6 * 512), 0u);
  EXPECT_EQ(LE32(b, 6 * 512 + 8), 0u);

  // Reopening derives the same facts from the bytes just examined, which shows that reading and
  // writing agree on the layout.
  auto f = OpenIndex(path, table);
  TagInfo info = f->GetTagInfo(0);
  EXPECT_EQ(info.name, "NOM");
  EXPECT_EQ(info.expression, "NOM");
  EXPECT_EQ(info.options, static_cast<IndexOptions>(ixExpression));
  EXPECT_EQ(info.keyLength, 100);
  EXPECT_EQ(info.entrySize, 104);
  EXPECT_EQ(info.maxKeys, 9);
  EXPECT_EQ(info.flags, 16);
  EXPECT_EQ(info.keyFormat, 0);
}

TEST(IndexFileLayout, TagOptionsReachTheHeaderAndComeBack) {
  TempDir dir;
  MemoryTable table;
  IndexFile f(dir / "t.mdx", table);
  f.SetMode(pmExclusiveCreate);
  f.Open();
  f.AddTag("NOM", "a_very_long_tag_name", ixUnique | ixDescending);
  f.AddTag("NUM", "byNum", ixPrimary);
  f.AddTag("INUM", "byInt", 0);
  // Names come back in capitals and cut to ten characters.
  EXPECT_EQ(f.TagNames(), (std::vector<std::string>{"A_VERY_LON", "BYNUM", "BYINT"}));
  TagInfo a = f.GetTagInfo(0), n = f.GetTagInfo(1), i = f.GetTagInfo(2);
  EXPECT_EQ(a.flags, 16 + 8 + 64);
  // The options read back include ixExpression although AddTag was called without it, here and for
  // BYNUM below.
  EXPECT_EQ(a.options, static_cast<IndexOptions>(ixExpression | ixUnique | ixDescending));
  EXPECT_EQ(n.flags, 96);
  EXPECT_EQ(n.keyType, 'N');
  // The same arithmetic as for the name tag, with shorter keys: 12 + 4 = 16 bytes an entry, and 8
  // + 63 * 16 + 4 = 1020 fits in 1024 where a 64th entry would not.
  EXPECT_EQ(n.keyLength, 12);
  EXPECT_EQ(n.entrySize, 16);
  EXPECT_EQ(n.maxKeys, 63);
  EXPECT_EQ(n.options, static_cast<IndexOptions>(ixExpression | ixPrimary));
  EXPECT_EQ(i.keyFormat, 16);
  // The lookup ignores case; a name that is not there gives -1 and no exception.
  EXPECT_EQ(f.FindTag("bynum"), 1);
  EXPECT_EQ(f.FindTag("nothing"), -1);
  // A field that cannot be a key is refused before a tag exists for it: \"BAD\" is absent from the
  // names listed below.
  EXPECT_THROW(f.AddTag("FLAG", "bad", 0), DbfError);
  // Removing the middle tag closes the gap, so BYINT moves from index 2 to index 1. Indexes kept
  // from before a removal no longer hold. The reopened file shows that the change was written too.
  f.RemoveTag("BYNUM");
  EXPECT_EQ(f.TagNames(), (std::vector<std::string>{"A_VERY_LON", "BYINT"}));
  f.Close();
  auto g = OpenIndex(dir / "t.mdx", table);
  EXPECT_EQ(g->TagNames(), (std::vector<std::string>{"A_VERY_LON", "BYINT"}));
}

TEST(IndexFileLayout, FortyEighthTagIsRefused) {
  TempDir dir;
  MemoryTable table;
  IndexFile f(dir / "t.mdx", table);
  f.SetMode(pmExclusiveCreate);
  f.Open();
  for (int i = 0; i < 47; ++i) f.AddTag("INUM", "T" + std::to_string(i), 0);
  // FAIL() leaves the test at once. Without it a call that throws nothing would pass unnoticed,
  // since the expectations on the message sit in the handler.
  try {
    f.AddTag("INUM", "T47", 0);
    FAIL();
  } catch (const DbfError& e) {
    EXPECT_STREQ(e.what(), "Can not create index: too many indexes in file.");
  }
  // The refusal leaves the 47 tags as they were.
  EXPECT_EQ(f.TagCount(), 47);
}

TEST(IndexFileLayout, AddingATagWhileSharedNeedsExclusiveAccess) {
  TempDir dir;
  MemoryTable table;
  IndexFile f(dir / "t.mdx", table);
  f.SetMode(pmExclusiveCreate);
  f.Open();
  // The file itself was created exclusively, so the refusal comes from the shared state of the
  // table.
  table.SetShared(true);
  try {
    f.AddTag("NOM", "NOM", 0);
    FAIL();
  } catch (const DbfError& e) {
    EXPECT_STREQ(e.what(), "Exclusive access is required for this operation.");
  }
}

// ---------------------------------------------------------------------------------------
// Tree shape

struct PageView {
  // Number of keys in the page, kept apart from the sizes of the two vectors, which depend on how
  // many entries the caller asked for.
  uint32_t n;
  std::vector<uint32_t> pointers;
  std::vector<std::string> keys;
};

// Reads a page from the file image, with blocks counted in 512 bytes: block 6 starts at 3072.
// `entries` may exceed the key count by one on purpose, because pointers[n] is the end marker of a
// leaf or the last child of an inner page; the key text in that slot has no meaning. The stride of
// 104 suits keys of 100 characters, and the first letter of each is enough for these tests.
PageView ReadMdxPage(const std::vector<uint8_t>& b, uint32_t block, int entries) {
  PageView v;
  size_t at = block * 512u;
  v.n = LE32(b, at);
  for (int i = 0; i < entries; ++i) {
    size_t e = at + 8 + static_cast<size_t>(i) * 104;
    v.pointers.push_back(LE32(b, e));
    v.keys.emplace_back(reinterpret_cast<const char*>(&b[e + 4]), 1);
  }
  return v;
}

// A full leaf of nine one-letter names, the name that overflows it, and the number of keys
// expected on either side of the split.
struct SplitCase {
  std::string nine;  // first letters of the nine keys
  char tenth;
  uint32_t left, right;  // keys in the two leaves afterwards
};

class IndexSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(IndexSplit, TenthKeySplitsTheLeafIntoTwoHalvesOfFive) {
  const SplitCase& c = GetParam();
  TempDir dir;
  MemoryTable table;
  auto path = dir / "t.mdx";
  auto f = CreateNomIndex(path, table);
  for (char ch : c.nine) AppendAndIndex(table, *f, std::string(1, ch));
  // Brings the single full leaf to disk, where it is still the root in blocks 6-7. ReadMdxPage is
  // asked for ten entries to include the slot after the ninth key.
  f->Flush();
  std::vector<uint8_t> b = ReadAll(path);
  PageView root = ReadMdxPage(b, 6, 10);
  EXPECT_EQ(root.n, 9u);
  AppendAndIndex(table, *f, std::string(1, c.tenth));
  f->Flush();
  b = ReadAll(path);
  // The first field of the tag header in block 4 names the root, so this is how a reader of the
  // file finds the tree after the split.
  uint32_t rootBlock = LE32(b, 4 * 512);
  EXPECT_EQ(rootBlock, 8u);  // blocks 8-9: the new root, 10-11 and 12-13: the two halves
  // One key parts two children, so two entries are read: the first holds the pointer to the left
  // leaf and the separator, the second just the pointer to the right leaf.
  PageView top = ReadMdxPage(b, rootBlock, 2);
  EXPECT_EQ(top.n, 1u);
  EXPECT_EQ(top.pointers[0], 10u);
  EXPECT_EQ(top.pointers[1], 12u);
  // The old leaf is left whole: until the tag header named the new root, it was the tree.
  EXPECT_EQ(ReadMdxPage(b, 6, 10).n, 9u);
  PageView left = ReadMdxPage(b, 10, 10), right = ReadMdxPage(b, 12, 10);
  EXPECT_EQ(left.n, c.left);
  EXPECT_EQ(right.n, c.right);
  EXPECT_EQ(top.keys[0], left.keys[left.n - 1]);  // separator = highest key of the left leaf
  EXPECT_EQ(left.pointers[left.n], 0u);           // end marker
  EXPECT_EQ(right.pointers[right.n], 0u);
  // The check covers the links between pages; the walk then confirms that all ten names come out
  // in order across the new boundary.
  EXPECT_TRUE(f->Check().Ok());
  std::vector<int32_t> walk = WalkForward(*f);
  ASSERT_EQ(walk.size(), 10u);
  for (size_t i = 1; i < walk.size(); ++i) EXPECT_LE(table.Name(walk[i - 1]), table.Name(walk[i]));
}

// Ten keys are halved after the new one is counted in. BCDEFGHIJ with K gives B-F and G-K; with A
// it gives A-E and F-J. In the last case the new key E is itself the fifth of the ten, so it ends
// the left leaf and becomes the separator.
INSTANTIATE_TEST_SUITE_P(NineKeysPerPage, IndexSplit,
                         ::testing::Values(SplitCase{"BCDEFGHIJ", 'K', 5, 5},  // new key goes right
                                           SplitCase{"BCDEFGHIJ", 'A', 5, 5},  // new key goes left
                                           SplitCase{"ABCDEFGHJ", 'I', 5, 5},
                                           SplitCase{"ABCDFGHIJ", 'E', 5, 5}));

// A new key must go behind all its equals, even when these fill several leaves. At nine keys to a
// leaf, 200 equal names need at least 23 leaves, more than the ten children one page can have, so
// equal separators also occur on more than one level. Record order is then the expected order in
// both directions.
TEST(IndexTree, EqualNamesKeepInsertionOrderAcrossSplits) {
  TempDir dir;
  MemoryTable table;
  auto f = CreateNomIndex(dir / "t.mdx", table);
  std::vector<int32_t> expected;
  for (int i = 0; i < 200; ++i) expected.push_back(AppendAndIndex(table, *f, "DUPONT"));
  EXPECT_EQ(WalkForward(*f), expected);
  EXPECT_EQ(WalkBackward(*f), expected);
  EXPECT_TRUE(f->Check().Ok());
}

TEST(IndexTree, RemovingTheLastKeyOfALeafUpdatesTheSeparatorAbove) {
  TempDir dir;
  MemoryTable table;
  auto path = dir / "t.mdx";
  auto f = CreateNomIndex(path, table);
  for (char ch : std::string("ABCDEFGHIJ")) AppendAndIndex(table, *f, std::string(1, ch));
  // Leaves: A-E (block 10) and F-J (block 12), root in block 8. Remove E, the left leaf's
  // highest key.
  f->DeleteKey(5, table.Record(5).data());
  f->Flush();
  // With E gone, D is the highest key of the left leaf, and the separator in the root has to
  // follow it down.
  std::vector<uint8_t> b = ReadAll(path);
  PageView top = ReadMdxPage(b, 8, 2);
  EXPECT_EQ(top.keys[0], "D");
  EXPECT_TRUE(OnlyMissingKeys(f->Check()));
  // Empty the left leaf: it leaves the root, which keeps only the right leaf.
  for (int32_t n = 1; n <= 4; ++n) f->DeleteKey(n, table.Record(n).data());
  f->Flush();
  b = ReadAll(path);
  top = ReadMdxPage(b, 8, 2);
  // An inner page with no keys still has one child: the pointer after zero keys, now the right
  // leaf in block 12.
  EXPECT_EQ(top.n, 0u);
  EXPECT_EQ(top.pointers[0], 12u);
  EXPECT_TRUE(OnlyMissingKeys(f->Check()));
  EXPECT_EQ(WalkForward(*f), (std::vector<int32_t>{6, 7, 8, 9, 10}));
  // Empties the tree entirely. A walk must then end at once, and the tree must still accept a key.
  for (int32_t n = 6; n <= 10; ++n) f->DeleteKey(n, table.Record(n).data());
  EXPECT_TRUE(WalkForward(*f).empty());
  EXPECT_TRUE(f->Check().problems.size() > 0);  // every record lost its key
  AppendAndIndex(table, *f, "Z");
  // The table kept its ten records although their keys are gone, so Z became record 11.
  EXPECT_EQ(WalkForward(*f), std::vector<int32_t>{11});
}

// ---------------------------------------------------------------------------------------
// Random work against a sorted model

// Names of the letters A-F sort the same in bytes and in the French locale, so one model
// serves both collations.
void RunAgainstSortedModel(uint8_t driver, int codePage, bool shared) {
  TempDir dir;
  MemoryTable table(100, driver, codePage);
  auto path = dir / "t.mdx";
  auto f = CreateNomIndex(path, table);
  PagedFileMode mode = shared ? pmReadWriteOpen : pmExclusiveOpen;
  // The file has to be created with exclusive access, hence the close and the second opening in
  // shared mode. The close is explicit because the assignment destroys the old object after the
  // new one has opened.
  if (shared) {
    f->Close();
    f = OpenIndex(path, table, mode);
  }
  // The seed is fixed, so a failing batch comes back the same on the next run.
  std::mt19937 rng(1234);
  // Up to eight letters out of six, and 300 names for thousands of operations: equal keys come up
  // often, which is where the order is hardest to keep.
  std::vector<std::string> pool;
  for (int i = 0; i < 300; ++i) {
    std::string s;
    int len = 1 + static_cast<int>(rng() % 8);
    for (int k = 0; k < len; ++k) s += static_cast<char>('A' + rng() % 6);
    pool.push_back(s);
  }
  // Model: record -> indexed or not; order = (padded name, record number).
  std::map<int32_t, bool> indexed;
  auto model = [&] {
    std::vector<std::pair<std::string, int32_t>> v;
    for (auto& [n, in] : indexed)
      if (in) v.emplace_back(table.Name(n), n);
    std::stable_sort(v.begin(), v.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<int32_t> out;
    for (auto& p : v) out.push_back(p.second);
    return out;
  };
  // Equal keys keep insertion order, so the model tracks an insertion stamp.
  std::map<int32_t, int64_t> stamp;
  // Counts insertions, not time. A record gets a new stamp when its key enters the tree or moves
  // within it.
  int64_t clock = 0;
  // Gives the order the tree should have: by name, then by stamp. No two stamps are equal, so the
  // record number in the tuple never decides. Records whose key was removed are left out.
  auto modelWithStamps = [&] {
    std::vector<std::tuple<std::string, int64_t, int32_t>> v;
    for (auto& [n, in] : indexed)
      if (in) v.emplace_back(table.Name(n), stamp[n], n);
    std::sort(v.begin(), v.end());
    std::vector<int32_t> out;
    for (auto& t : v) out.push_back(std::get<2>(t));
    return out;
  };
  (void)model;
  for (int batch = 0; batch < 12; ++batch) {
    for (int op = 0; op < 400; ++op) {
      // Of ten values, 0-4 append, 5-7 rename and 8-9 delete a key, so the tree keeps growing
      // while pages also shrink. An empty map forces an append, which also keeps the modulo by its
      // size below from being zero.
      int kind = static_cast<int>(rng() % 10);
      if (kind < 5 || indexed.empty()) {
        int32_t n = table.Append(pool[rng() % pool.size()]);
        f->InsertKey(n, table.Record(n).data());
        indexed[n] = true;
        stamp[n] = clock++;
      } else {
        auto it = indexed.begin();
        std::advance(it, static_cast<long>(rng() % indexed.size()));
        int32_t n = it->first;
        // Records whose key was deleted stay in the map marked false. Drawing one of them uses up
        // the turn.
        if (!it->second) continue;
        if (kind < 8) {
          // Copied before the rename, since UpdateKey needs both images: the old one to find the
          // entry and the new one for the key that replaces it.
          std::vector<uint8_t> before = table.Record(n);
          std::string old = table.Name(n);
          table.SetName(n, pool[rng() % pool.size()]);
          f->UpdateKey(n, before.data(), table.Record(n).data());
          // A new name puts the entry behind its equals, as an insertion would, so it takes a
          // fresh stamp. When the draw gives back the same name the entry stays where it is, and
          // so does the stamp.
          if (table.Name(n) != old) stamp[n] = clock++;
        } else {
          f->DeleteKey(n, table.Record(n).data());
          it->second = false;
          table.Record(n)[0] = '*';
        }
      }
    }
    std::vector<int32_t> expected = modelWithStamps();
    ASSERT_EQ(WalkForward(*f), expected) << "batch " << batch;
    ASSERT_EQ(WalkBackward(*f), expected) << "batch " << batch;
    // Deleted keys are gone from the tree on purpose here, so only those may be missing.
    ASSERT_TRUE(OnlyMissingKeys(f->Check())) << "batch " << batch;
    // The next batch works on a tree read back from disk, so a page that was changed in memory and
    // not written would show here or later on.
    f->Close();
    f = OpenIndex(path, table, mode);
    ASSERT_EQ(WalkForward(*f), expected) << "reopened, batch " << batch;
  }
}

TEST(IndexTree, RandomAppendsRenamesAndDeletionsMatchASortedModel) { RunAgainstSortedModel(0, 1252, false); }

// The seed is the same as above, so the operations are too; what differs is the collation, the
// code page and the shared mode.
TEST(IndexTree, RandomWorkInTheFrenchLocaleOnASharedFileMatchesTheModel) { RunAgainstSortedModel(0x0E, 850, true); }

TEST(IndexTree, RebuildFromAllRecordsPassesTheCheck) {
  TempDir dir;
  MemoryTable table;
  std::mt19937 rng(99);
  for (int i = 0; i < 3000; ++i) {
    // Every seventh record is marked deleted and keeps its key in an ordinary tag: the check must
    // count 3000 keys, not the 2571 of the live records.
    int32_t n = table.Append("NAME" + std::to_string(rng() % 500));
    if (i % 7 == 0) table.Record(n)[0] = '*';
  }
  auto f = CreateNomIndex(dir / "t.mdx", table);
  f->Rebuild("");
  IndexCheckReport report = f->Check();
  EXPECT_TRUE(report.Ok()) << (report.problems.empty() ? "" : report.problems[0]);
  EXPECT_EQ(report.keysChecked, 3000);
  // An empty name rebuilt all tags above; a tag's name rebuilds that one, by its own path, and
  // must end in a sound tree as well.
  f->Rebuild("NOM");
  EXPECT_TRUE(f->Check().Ok());
  EXPECT_EQ(WalkForward(*f).size(), 3000u);
}

// A rebuild sorts in runs of bounded size merged afterwards: with runs of a few entries it
// must build the tree the one-run rebuild builds, equal keys in record order, for every
// kind of tag.
TEST(IndexTree, ARebuildSortedInManyRunsBuildsTheSameTree) {
  struct Case {
    const char* what;
    dbf::IndexOptions options;
  };
  const Case cases[] = {{"ascending", dbf::ixExpression},
                        {"descending", dbf::ixExpression | dbf::ixDescending},
                        {"unique", dbf::ixExpression | dbf::ixUnique}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    MemoryTable table(12, 0x0E, 850);
    std::mt19937 rng(11);
    // The literal is in two pieces because a c right after \\x90 would be read as another hex
    // digit. With eleven characters and names of one to three there are at most 11 + 121 + 1331 =
    // 1463 different names, so 3000 records must repeat many of them.
    const std::string letters = "aAeE\x82\x90" "cC\x87 -";
    for (int i = 0; i < 3000; ++i) {
      std::string name;
      for (int k = 0, len = 1 + static_cast<int>(rng() % 3); k < len; ++k) name += letters[rng() % letters.size()];
      table.Append(name);  // many equal keys
    }
    auto oneRun = CreateNomIndex(dir / "one.mdx", table, c.options);
    // Rebuilt before the run size is lowered, so this is the tree to compare with.
    oneRun->Rebuild("");
    // The run size is a static setting that later rebuilds in the process share. It is kept here
    // and put back as soon as both rebuilds are done.
    const size_t bound = dbf::BulkSorter::DefaultRunBytes();
    dbf::BulkSorter::SetDefaultRunBytesForTests(2048);  // some twenty entries a run
    auto runs = CreateNomIndex(dir / "runs.mdx", table, c.options);
    // Both ways of rebuilding are tried with the short runs: the whole file, then the one tag.
    runs->Rebuild("");
    runs->Rebuild("NOM");
    dbf::BulkSorter::SetDefaultRunBytesForTests(bound);
    const std::vector<int32_t> walk = WalkForward(*oneRun);
    EXPECT_EQ(WalkForward(*runs), walk);
    EXPECT_EQ(WalkBackward(*runs), walk);
    EXPECT_TRUE(runs->Check().Ok());
    // A unique tag holds one record for each different key, so its walk is much shorter than the
    // table. The two other kinds list all 3000 records.
    if (c.options & dbf::ixUnique) {
      EXPECT_LT(walk.size(), 1000u);
    } else {
      EXPECT_EQ(walk.size(), 3000u);
    }
  }
}

TEST(IndexTree, RebuiltTagWalksAsInsertionOrdersIt) {
  TempDir dir;
  MemoryTable table(12, 0x0E, 850);  // French locale over code page 850
  std::mt19937 rng(3);
  const std::string letters = "aAeE\x82\x90\x8A\xD4" "cC\x87\x80 -'";  // accents, cedillas, case
  // Grown key by key, this index sets the expected order; the second one below is built from the
  // same records in a single rebuild.
  auto inc = CreateNomIndex(dir / "inc.mdx", table);
  for (int i = 0; i < 2500; ++i) {
    std::string name;
    for (int k = 0, len = 1 + static_cast<int>(rng() % 6); k < len; ++k) name += letters[rng() % letters.size()];
    AppendAndIndex(table, *inc, name);
  }
  auto built = CreateNomIndex(dir / "built.mdx", table);
  built->Rebuild("");
  EXPECT_EQ(WalkForward(*built), WalkForward(*inc));
  EXPECT_EQ(WalkBackward(*built), WalkForward(*inc));
  EXPECT_TRUE(built->Check().Ok());
  // Full pages: positions are exact.
  IndexCursor cursor(*built);
  std::vector<int32_t> walk = WalkForward(*built);
  // Positions count from 1 while the vector counts from 0, hence k - 1. The step of 97 samples
  // places all along the tree without visiting each entry.
  for (int32_t k = 1; k <= static_cast<int32_t>(walk.size()); k += 97) {
    cursor.SetPosition(k);
    ASSERT_EQ(cursor.RecNo(), walk[static_cast<size_t>(k - 1)]) << k;
    ASSERT_EQ(cursor.Position(), k);
  }
  // Count is held to a lower bound here, whereas the positions above must match exactly.
  EXPECT_EQ(cursor.Count() >= static_cast<int32_t>(walk.size()), true);
  // The rebuilt tree takes further changes.
  for (int i = 0; i < 300; ++i) AppendAndIndex(table, *built, "ZZ" + std::to_string(i % 17));
  // From 2500 records, 300 insertions and 200 removals leave the 2600 entries expected at the end.
  // The insertions repeat 17 names, so they crowd into the same pages at the end of the order and
  // split them.
  for (int32_t n = 1; n <= 200; ++n) {
    built->DeleteKey(n, table.Record(n).data());
    table.Record(n)[0] = '*';
  }
  EXPECT_TRUE(OnlyMissingKeys(built->Check()));
  EXPECT_EQ(WalkForward(*built).size(), 2600u);
}

TEST(IndexTree, RebuildKeepsUniquenessRules) {
  TempDir dir;
  MemoryTable table;
  for (const char* n : {"MARTIN", "DURAND", "MARTIN", "AUBERT"}) table.Append(n);
  auto unique = CreateNomIndex(dir / "u.mdx", table, ixUnique);
  unique->Rebuild("");
  // AUBERT is record 4, DURAND 2 and MARTIN 1. Record 3 repeats MARTIN and is left out without an
  // error: the lowest record number keeps the key.
  EXPECT_EQ(WalkForward(*unique), (std::vector<int32_t>{4, 2, 1}));
  // Creating a distinct tag over repeated names succeeds; the rebuild is what meets both MARTINs
  // and refuses, naming record 1, the first holder of the key.
  auto distinct = CreateNomIndex(dir / "d.mdx", table, ixPrimary);
  try {
    distinct->Rebuild("NOM");
    FAIL();
  } catch (const DbfError& e) {
    EXPECT_NE(std::string(e.what()).find("Record=1 Key='MARTIN'"), std::string::npos) << e.what();
  }
}

// Every tag is rebuilt into a new file that replaces the old one only when complete: a
// rebuild that fails half-way leaves the index as it was, not emptied.
TEST(IndexTree, FailedRebuildOfEveryTagLeavesTheFileAsItWas) {
  TempDir dir;
  MemoryTable table;
  auto path = dir / "d.mdx";
  auto f = CreateNomIndex(path, table, ixPrimary);
  for (const char* n : {"MARTIN", "DURAND", "AUBERT"}) AppendAndIndex(table, *f, n);
  f->Flush();
  const std::vector<uint8_t> before = ReadAll(path);
  table.SetName(3, "MARTIN");  // the rebuild meets the key twice
  EXPECT_THROW(f->Rebuild(""), DbfError);
  // Compared byte for byte: neither the header nor a page may have been touched. The new file
  // under its temporary name must be gone as well.
  EXPECT_EQ(ReadAll(path), before);
  EXPECT_FALSE(std::filesystem::exists(dir / "d.rebuild.mdx"));
  // The same open object still works after the failure. Record 3 comes first because its entry
  // keeps the old key AUBERT, whatever the table now says.
  EXPECT_EQ(WalkForward(*f), (std::vector<int32_t>{3, 2, 1}));
}

TEST(IndexTree, CheckReportsARecordWhoseKeyDisagrees) {
  TempDir dir;
  MemoryTable table;
  auto f = CreateNomIndex(dir / "t.mdx", table);
  for (int i = 0; i < 30; ++i) AppendAndIndex(table, *f, "N" + std::to_string(i));
  // The table changes with no call to UpdateKey, so the entry of record 7 still holds N6, the name
  // it was appended with.
  table.SetName(7, "CHANGED BEHIND ITS BACK");
  IndexCheckReport report = f->Check();
  ASSERT_FALSE(report.Ok());
  EXPECT_NE(report.problems[0].find("record 7"), std::string::npos) << report.problems[0];
}

// The check meets each entry with its record's key in hand: a wrong entry gives exactly its
// findings, the tree's first, then the records' in record order, then the repeated keys.
TEST(IndexTree, CheckHoldsEachEntryAgainstItsRecord) {
  constexpr int kWidth = 40;
  const std::string longName = "DE LA TOUR D'AUVERGNE-LAURAGUAIS";  // longer than most, kept apart
  const std::vector<std::string> names = {"MARTIN", "DURAND", "AUBERT", "", "MARTINEZ", longName};
  // The offset of the key `name` in the file's single leaf.
  auto keyAt = [](const std::vector<uint8_t>& file, std::string name) {
    // Keys are stored padded with blanks to the full width, and the padding keeps MARTIN from
    // matching the start of MARTINEZ. The expectations below insist on exactly one match, since a
    // second one would leave it unclear which entry is damaged.
    name.resize(kWidth, ' ');
    auto at = std::search(file.begin(), file.end(), name.begin(), name.end());
    EXPECT_NE(at, file.end()) << name;
    EXPECT_EQ(std::search(at + 1, file.end(), name.begin(), name.end()), file.end()) << name;
    return static_cast<size_t>(at - file.begin());
  };
  auto pointTo = [&](std::vector<uint8_t>& file, const std::string& name, uint32_t recNo) {
    // The record number sits in the four bytes before the key, low byte first. Changing it
    // redirects the entry while its key and its place in the order stay the same.
    const size_t at = keyAt(file, name) - 4;
    for (int i = 0; i < 4; ++i) file[at + static_cast<size_t>(i)] = static_cast<uint8_t>(recNo >> (8 * i));
  };
  struct Case {
    const char* what;
    IndexOptions options;
    // Receives both the file image and the table, because a disagreement can be made from either
    // side.
    std::function<void(std::vector<uint8_t>& file, MemoryTable& table)> damage;
    std::vector<std::string> problems;
    // In these cases the two counts add up to the number of problems. A missing entry, a key that
    // differs from its record and a deleted record's key in a distinct tag count as stale; a
    // second entry for a record, a pointer outside the table and a key repeated in a unique tag
    // count as damage.
    int64_t stale, damaged;
  };
  // Records 1 to 6 are the names in the order above. In the first case the entry of MARTINEZ is
  // pointed at record 1: that record now has two entries and record 5 none, and the true one is
  // met first because MARTIN sorts before MARTINEZ. The second case turns this round, so that the
  // first entry met for record 5 holds the wrong key.
  const std::vector<Case> cases = {
      {"two entries for a record, the first matching",
       ixExpression,
       [&](auto& file, auto&) { pointTo(file, "MARTINEZ", 1); },
       {"Tag NOM: record 1 has more than one entry", "Tag NOM: record 5 has no entry"},
       1,
       1},
      {"two entries for a record, the first not matching",
       ixExpression,
       [&](auto& file, auto&) { pointTo(file, "MARTIN", 5); },
       {"Tag NOM: record 1 has no entry", "Tag NOM: record 5 has more than one entry"},
       1,
       1},
      {"entries past the table and before its first record",
       ixExpression,
       [&](auto& file, auto&) {
         // The finding about record 0 is expected first although its entry is changed second: the
         // walk meets AUBERT before MARTINEZ. Records 3 and 5, which lost these entries, are
         // reported after that.
         pointTo(file, "MARTINEZ", 7);
         pointTo(file, "AUBERT", 0);
       },
       {"Tag NOM: an entry points to record 0, outside the 6 records of the table",
        "Tag NOM: an entry points to record 7, outside the 6 records of the table", "Tag NOM: record 3 has no entry",
        "Tag NOM: record 5 has no entry"},
       2,
       2},
      {"two records' entries swapped",
       ixExpression,
       [&](auto& file, auto&) {
         // Each record still has exactly one entry, so counting entries finds nothing; comparing
         // the keys does.
         pointTo(file, "MARTIN", 2);
         pointTo(file, "DURAND", 1);
       },
       {"Tag NOM: the entry of record 1 holds another key than the record",
        "Tag NOM: the entry of record 2 holds another key than the record"},
       2,
       0},
      {"a key equal but for a last byte that is not a blank",
       ixExpression,
       [&](auto& file, auto&) { file[keyAt(file, "MARTIN") + kWidth - 1] = 'X'; },
       {"Tag NOM: the entry of record 1 holds another key than the record"},
       1,
       0},
      {"a blank key with a last byte that is not a blank",
       ixExpression,
       [&](auto& file, auto&) { file[keyAt(file, "") + kWidth - 1] = 'X'; },
       {"Tag NOM: the entry of record 4 holds another key than the record"},
       1,
       0},
      {"a record longer than its key",
       ixExpression,
       [&](auto&, auto& table) { table.SetName(1, "MARTINS"); },
       {"Tag NOM: the entry of record 1 holds another key than the record"},
       1,
       0},
      {"a long key that differs in its last letter",
       ixExpression,
       [&](auto&, auto& table) { table.SetName(6, "DE LA TOUR D'AUVERGNE-LAURAGUAIT"); },
       {"Tag NOM: the entry of record 6 holds another key than the record"},
       1,
       0},
      {"a deleted record renamed in a distinct tag",
       ixPrimary,
       [&](auto&, auto& table) {
         // The index is not told of either change, so the entry of record 2 gives two findings: it
         // should have gone with the deletion, and it holds DURAND where the record says DUPONT.
         table.SetName(2, "DUPONT");
         table.Record(2)[0] = '*';
       },
       {"Tag NOM: deleted record 2 still holds its key in a distinct tag",
        "Tag NOM: the entry of record 2 holds another key than the record"},
       2,
       0},
      {"a key repeated in a unique tag",
       ixUnique,
       [&](auto& file, auto&) {
         // Just the 40 key bytes are overwritten and the pointer still says 5. The entry therefore
         // disagrees with its record and also repeats the key of record 1.
         std::string martin = "MARTIN";
         martin.resize(kWidth, ' ');
         std::copy(martin.begin(), martin.end(), file.begin() + static_cast<std::ptrdiff_t>(keyAt(file, "MARTINEZ")));
       },
       {"Tag NOM: the entry of record 5 holds another key than the record",
        "Tag NOM: key of record 5 appears twice in a unique tag"},
       1,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    MemoryTable table(kWidth);
    auto path = dir / "t.mdx";
    {
      auto f = CreateNomIndex(path, table, c.options);
      for (const std::string& name : names) AppendAndIndex(table, *f, name);
      // The tree must be sound before the damage, else the findings below could not be put down to
      // it.
      ASSERT_TRUE(f->Check().Ok());
      f->Close();
    }
    std::vector<uint8_t> file = ReadAll(path);
    c.damage(file, table);
    WriteAll(path, file);
    auto f = OpenIndex(path, table);
    std::vector<int32_t> visited;
    IndexCheckReport report = f->Check([&](int32_t recNo, const uint8_t*) { visited.push_back(recNo); });
    EXPECT_EQ(report.problems, c.problems);
    EXPECT_EQ(report.staleFindings, c.stale);
    EXPECT_EQ(report.damageFindings, c.damaged);
    // The count is of the entries met, so it stays at six even where pointers lead outside the
    // table.
    EXPECT_EQ(report.keysChecked, 6);
    // However many passes the findings take, a caller's visitor sees each record once.
    EXPECT_EQ(visited, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  }
}

TEST(IndexTree, CheckOfASharedFileReadsUnderOneLockOrPageByPageWhenAWriterHoldsOne) {
  TempDir dir;
  MemoryTable table;
  {
    auto f = CreateNomIndex(dir / "t.mdx", table);
    for (int i = 0; i < 200; ++i) AppendAndIndex(table, *f, "N" + std::to_string(i));
  }
  IndexFile f(dir / "t.mdx", table);
  index_test::OpenShared(f);
  // A second handle plays another user of the file. Its lock lies past the end of the file, so it
  // blocks no page, yet it overlaps the range that the check would lock as a whole.
  platform::File other = platform::File::Open(dir / "t.mdx", platform::Access::ReadWrite, platform::Share::DenyNone);
  const uint64_t size = other.Size();
  // Another holder's lock inside the range the check would cover, on no page it reads.
  ASSERT_EQ(other.Lock(size + 4096, 1), platform::LockResult::Ok);
  // With part of the range taken, the check must fall back to reading page by page and still count
  // all 200 keys. Once the other lock is released, the next check can have the whole range.
  IndexCheckReport aside = f.Check();
  EXPECT_TRUE(aside.Ok()) << aside.problems.front();
  EXPECT_EQ(aside.keysChecked, 200);
  other.Unlock(size + 4096, 1);
  EXPECT_TRUE(f.Check().Ok());
  // The check's lock is gone with it: a writer gets every page at once.
  EXPECT_EQ(other.Lock(0, size), platform::LockResult::Ok);
  other.Unlock(0, size);
}

// ---------------------------------------------------------------------------------------
// Uniqueness

TEST(IndexUnique, UniqueTagKeepsOnlyTheFirstRecordOfAKey) {
  TempDir dir;
  MemoryTable table;
  auto f = CreateNomIndex(dir / "t.mdx", table, ixUnique);
  AppendAndIndex(table, *f, "MARTIN");
  AppendAndIndex(table, *f, "MARTIN");
  AppendAndIndex(table, *f, "BERNARD");
  EXPECT_EQ(WalkForward(*f), (std::vector<int32_t>{3, 1}));
  // The answer is false although MARTIN is present: a unique tag skips a repeated key and does not
  // count it as a violation. A distinct tag answers true in the same situation, as the next test
  // shows.
  EXPECT_FALSE(f->CheckUnique(table.Record(2).data()));
}

TEST(IndexUnique, DistinctTagRefusesTheSecondRecordNamingTheFirst) {
  TempDir dir;
  MemoryTable table;
  auto f = CreateNomIndex(dir / "t.mdx", table, ixPrimary);
  AppendAndIndex(table, *f, "MARTIN");
  AppendAndIndex(table, *f, "DURAND");
  int32_t n = table.Append("MARTIN");
  EXPECT_TRUE(f->CheckUnique(table.Record(n).data()));
  try {
    // The record is already in the table when its key is refused, and the message names record 1,
    // which holds the key. The walk afterwards shows that nothing was inserted.
    f->InsertKey(n, table.Record(n).data());
    FAIL();
  } catch (const DbfError& e) {
    EXPECT_STREQ(e.what(), "Key violation. (Key already present in file).\r\nIndex: NOM\r\nRecord=1 Key='MARTIN'.");
  }
  EXPECT_EQ(WalkForward(*f), (std::vector<int32_t>{2, 1}));
  // A deleted record gives its key up in a distinct tag only.
  table.Record(1)[0] = '*';
  f->DeleteKeyForDistinct(1, table.Record(1).data());
  EXPECT_FALSE(f->CheckUnique(table.Record(n).data()));
  f->InsertKey(n, table.Record(n).data());
  EXPECT_EQ(WalkForward(*f), (std::vector<int32_t>{2, n}));
  // Record 1 has no entry any more, and the check accepts that because the record is deleted and
  // the tag is distinct.
  EXPECT_TRUE(f->Check().Ok());
}

TEST(IndexUnique, DeletedRecordKeepsItsKeyInAnOrdinaryTag) {
  TempDir dir;
  MemoryTable table;
  auto f = CreateNomIndex(dir / "t.mdx", table);
  AppendAndIndex(table, *f, "MARTIN");
  table.Record(1)[0] = '*';
  // The same call as in the distinct tag above, but here it must leave the entry alone: an
  // ordinary tag lists deleted records too.
  f->DeleteKeyForDistinct(1, table.Record(1).data());
  EXPECT_EQ(WalkForward(*f), std::vector<int32_t>{1});
  EXPECT_TRUE(f->Check().Ok());
}

// Two tags: NOM (ordinary) and INUM (distinct).
std::unique_ptr<IndexFile> CreateTwoTags(const std::filesystem::path& path, MemoryTable& table) {
  auto f = std::make_unique<IndexFile>(path, table);
  f->SetMode(pmExclusiveCreate);
  f->Open();
  f->AddTag("NOM", "NOM", ixExpression);
  f->AddTag("INUM", "ID", ixPrimary);
  // Starts the tests from a known selection: several of them check that a refused change leaves
  // the current tag as it was.
  f->SelectTag(0);
  return f;
}

// Puts the earlier selection back, so a test can look into one tag without disturbing what it says
// about the current one. That selection may be -1, for none.
std::vector<int32_t> WalkTag(IndexFile& f, int tag) {
  int saved = f.CurrentTag();
  f.SelectTag(tag);
  std::vector<int32_t> out = WalkForward(f);
  f.SelectTag(saved);
  return out;
}

TEST(IndexUnique, EveryTagFollowsWhenNoneIsSelectedAndAfterOneIsRemoved) {
  TempDir dir;
  MemoryTable table;
  auto f = CreateTwoTags(dir / "t.mdx", table);
  // With no tag selected, an insertion must still reach both.
  f->SelectTag(-1);
  for (int i = 0; i < 100; ++i) {
    // The factor 13 shares no divisor with 100, so the 100 names all differ and arrive out of
    // order. The ids fall from 1000 to 901, which puts record 100 first in the ID tag.
    int32_t n = table.Append("N" + std::to_string((i * 13) % 100), 0, 1000 - i);
    f->InsertKey(n, table.Record(n).data());
  }
  EXPECT_EQ(f->CurrentTag(), -1);
  EXPECT_EQ(WalkTag(*f, 0).size(), 100u);
  std::vector<int32_t> byId = WalkTag(*f, 1);
  ASSERT_EQ(byId.size(), 100u);
  EXPECT_EQ(byId.front(), 100);
  EXPECT_TRUE(f->Check().Ok());
  f->SelectTag(0);
  f->RemoveTag("NOM");
  // Removing the selected tag leaves none selected; the other one does not take its place. ID is
  // now tag 0, and the id 5 appended next sorts before 901.
  EXPECT_EQ(f->CurrentTag(), -1);
  int32_t n = table.Append("LAST", 0, 5);
  f->InsertKey(n, table.Record(n).data());
  EXPECT_EQ(WalkTag(*f, 0).front(), n);
  EXPECT_TRUE(f->Check().Ok());
}

TEST(IndexUnique, RefusedInsertionIntoSeveralTagsLeavesEveryTagUnchanged) {
  TempDir dir;
  MemoryTable table;
  auto f = CreateTwoTags(dir / "t.mdx", table);
  int32_t a = table.Append("MARTIN", 0, 7);
  f->InsertKey(a, table.Record(a).data());
  // The name is free and the id 7 is taken, so the conflict lies in the second tag alone. An
  // insertion that went tag by tag without looking ahead would leave AUBERT behind in NOM when ID
  // refuses.
  int32_t b = table.Append("AUBERT", 0, 7);
  EXPECT_THROW(f->InsertKey(b, table.Record(b).data()), DbfError);
  EXPECT_EQ(f->CurrentTag(), 0);  // the refusing tag does not stay selected
  EXPECT_THROW(f->CheckKeyViolation(table.Record(b).data()), DbfError);
  EXPECT_EQ(f->CurrentTag(), 0);
  EXPECT_EQ(WalkTag(*f, 0), std::vector<int32_t>{a});
  EXPECT_EQ(WalkTag(*f, 1), std::vector<int32_t>{a});
  // The same refusal when the distinct tag comes first.
  f->SetCurrentTagOnly(false);
  f->SelectTag(1);
  EXPECT_THROW(f->InsertKey(b, table.Record(b).data()), DbfError);
  EXPECT_EQ(WalkTag(*f, 0), std::vector<int32_t>{a});
}

TEST(IndexUnique, UpdateRefusedByADistinctTagLeavesEveryTagAsItWas) {
  TempDir dir;
  MemoryTable table;
  auto f = CreateTwoTags(dir / "t.mdx", table);
  int32_t a = table.Append("MARTIN", 0, 1);
  int32_t b = table.Append("DURAND", 0, 2);
  f->InsertKey(a, table.Record(a).data());
  f->InsertKey(b, table.Record(b).data());
  std::vector<uint8_t> before = table.Record(b);
  // Image gives the bytes of a changed record while the table keeps the old one, as when an edit
  // has not been posted yet.
  std::vector<uint8_t> after = table.Image("AAA", 0, 1);  // new name and a taken id
  try {
    f->UpdateKey(b, before.data(), after.data());
    FAIL();
  } catch (const DbfError& e) {
    EXPECT_NE(std::string(e.what()).find("Index: ID\r\nRecord=1 Key='1'"), std::string::npos) << e.what();
  }
  EXPECT_EQ(WalkTag(*f, 0), (std::vector<int32_t>{b, a}));
  EXPECT_EQ(WalkTag(*f, 1), (std::vector<int32_t>{a, b}));
  // The walk of NOM cannot show a name that moved by mistake, since AAA and DURAND both sort
  // before MARTIN. The check can: it compares the entry with record b, which still says DURAND in
  // the table.
  EXPECT_TRUE(f->Check().Ok());
  // A change of the name only moves the NOM entry.
  after = table.Image("AAA", 0, 2);
  f->UpdateKey(b, before.data(), after.data());
  // The table takes the new bytes after the index has accepted them, so that the last check
  // compares the entry with AAA.
  table.Record(b) = after;
  EXPECT_EQ(WalkTag(*f, 0), (std::vector<int32_t>{b, a}));
  EXPECT_TRUE(f->Check().Ok());
}

// ---------------------------------------------------------------------------------------
// Numeric keys and collation

TEST(IndexKeys, NumericTagsWalkInNumericOrder) {
  TempDir dir;
  MemoryTable table;
  IndexFile f(dir / "t.mdx", table);
  f.SetMode(pmExclusiveCreate);
  f.Open();
  f.AddTag("NUM", "NUM", 0);
  // Both signs, zero, and sizes from 1e-5 to 1e10 test the order of the stored form of the
  // numbers. The values all differ, so the comparison below can be strict.
  std::vector<double> values = {5, -5, 0, 123.45, -0.001, 1e10, 0.05, -123.45, 7, 1e-5, -1e10, 42};
  for (double v : values) {
    int32_t n = table.Append("", v);
    f.InsertKey(n, table.Record(n).data());
  }
  std::vector<int32_t> walk = WalkForward(f);
  ASSERT_EQ(walk.size(), values.size());
  // The walk gives record numbers from 1, so record r has the value at index r - 1.
  for (size_t i = 1; i < walk.size(); ++i) EXPECT_LT(values[walk[i - 1] - 1], values[walk[i] - 1]);
  EXPECT_TRUE(f.Check().Ok());
}

TEST(IndexKeys, NdxFileKeepsItsSingleTagInItsHeader) {
  TempDir dir;
  MemoryTable table;
  auto path = dir / "num.ndx";
  {
    IndexFile f(path, table);
    f.SetMode(pmExclusiveCreate);
    f.Open();
    f.AddTag("NUM", "ignored", 0);
    for (double v : {3.0, -1.0, 2.5, 10.0}) {
      int32_t n = table.Append("", v);
      f.InsertKey(n, table.Record(n).data());
    }
    for (int i = 0; i < 200; ++i) {
      // The factor 37 shares no divisor with 200, so this gives each value from 100 to 299 once,
      // in mixed order. With 204 keys in all, the tree outgrows a single page.
      int32_t n = table.Append("", 100.0 + (i * 37) % 200);
      f.InsertKey(n, table.Record(n).data());
    }
    EXPECT_TRUE(f.Check().Ok());
  }
  std::vector<uint8_t> b = ReadAll(path);
  EXPECT_EQ(LE16(b, 10), 22528);
  EXPECT_EQ(LE16(b, 12), 8);
  EXPECT_EQ(LE16(b, 16), 1);
  EXPECT_EQ(LE16(b, 18), 16);
  // Thirty-one entries of 16 bytes take 496 of the 512 bytes of a page; a 32nd would leave no room
  // for the key count.
  EXPECT_EQ(LE16(b, 14), 31);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[24])), "NUM");
  auto f = OpenIndex(path, table);
  // The name given to AddTag is not kept: the reopened file calls its single tag by its
  // expression.
  EXPECT_EQ(f->TagNames(), std::vector<std::string>{"NUM"});
  std::vector<int32_t> walk = WalkForward(*f);
  ASSERT_EQ(walk.size(), 204u);
  // Record 2 holds -1, the lowest value.
  EXPECT_EQ(walk[0], 2);
  EXPECT_TRUE(f->Check().Ok());
}

TEST(IndexKeys, DescendingTagsWalkBackwardsAndRebuildTheSame) {
  TempDir dir;
  MemoryTable table;
  auto inc = CreateNomIndex(dir / "d.mdx", table, ixDescending);
  std::mt19937 rng(17);
  // 400 names out of 150 make equal keys certain. The rebuild below must put these in the same
  // order as the insertions did, not just the names.
  for (int i = 0; i < 400; ++i) AppendAndIndex(table, *inc, "K" + std::to_string(rng() % 150));
  std::vector<int32_t> walk = WalkForward(*inc);
  for (size_t i = 1; i < walk.size(); ++i) ASSERT_GE(table.Name(walk[i - 1]), table.Name(walk[i]));
  EXPECT_TRUE(inc->Check().Ok());
  auto built = CreateNomIndex(dir / "b.mdx", table, ixDescending);
  built->Rebuild("");
  EXPECT_EQ(WalkForward(*built), walk);
  EXPECT_TRUE(built->Check().Ok());
}

TEST(IndexKeys, NdxCharacterTagRebuildsAsItInserts) {
  TempDir dir;
  MemoryTable table(40);
  IndexFile inc(dir / "inc.ndx", table), built(dir / "built.ndx", table);
  // Both files index the same table. The first takes each key as its record is appended, the
  // second gets them all from one rebuild, and the walks must agree.
  for (IndexFile* f : {&inc, &built}) {
    f->SetMode(pmExclusiveCreate);
    f->Open();
    f->AddTag("NOM", "NOM", 0);
  }
  std::mt19937 rng(8);
  for (int i = 0; i < 500; ++i) {
    int32_t n = table.Append("NAME" + std::to_string(rng() % 200));
    inc.InsertKey(n, table.Record(n).data());
  }
  built.Rebuild("");
  EXPECT_EQ(WalkForward(built), WalkForward(inc));
  EXPECT_EQ(WalkBackward(inc), WalkForward(inc));
  EXPECT_TRUE(inc.Check().Ok());
  EXPECT_TRUE(built.Check().Ok());
  for (int32_t n = 1; n <= 300; ++n) {
    inc.DeleteKey(n, table.Record(n).data());
    table.Record(n)[0] = '*';
  }
  EXPECT_EQ(WalkForward(inc).size(), 200u);
  EXPECT_TRUE(OnlyMissingKeys(inc.Check()));
}

TEST(IndexFileLayout, LevelSevenTablesGetLevelSevenTagEntries) {
  TempDir dir;
  MemoryTable table;
  // While a file is being created, the level of the table decides the kind of index.
  table.SetVersion(dvBase7);
  auto path = dir / "seven.mdx";
  {
    IndexFile f(path, table);
    f.SetMode(pmExclusiveCreate);
    f.Open();
    EXPECT_EQ(f.Version(), IndexVersion::ivMdx7);
    f.AddTag("NOM", "a_tag_name_of_more_than_ten", 0);
    int32_t n = table.Append("X");
    f.InsertKey(n, table.Record(n).data());
  }
  std::vector<uint8_t> b = ReadAll(path);
  EXPECT_EQ(b[0], 3);
  // Entries are 48 bytes long here where the older layout has 32, so tag 0 starts at 512 + 48. The
  // wider entry has room for the 27 characters of this name, and the key type moves from offset 20
  // to 42.
  EXPECT_EQ(b[26], 48);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[512 + 48 + 4])), "A_TAG_NAME_OF_MORE_THAN_TEN");
  EXPECT_EQ(b[512 + 48 + 42], 'C');
  MemoryTable four;  // the file's byte 0 decides, not the table
  auto f = OpenIndex(path, four);
  EXPECT_EQ(f->Version(), IndexVersion::ivMdx7);
  EXPECT_EQ(f->TagNames(), std::vector<std::string>{"A_TAG_NAME_OF_MORE_THAN_TEN"});
  // The table passed in has no records, yet the walk finds record 1: a walk reads the index alone.
  EXPECT_EQ(WalkForward(*f), std::vector<int32_t>{1});
}

TEST(IndexKeys, LocaleCollationOrdersAccentsAndKeepsCase) {
  TempDir dir;
  MemoryTable table(20, 0x0E, 850);  // French driver, text in code page 850
  auto f = CreateNomIndex(dir / "t.mdx", table);
  // Code page 850: 0x90 = É, 0x82 = é.
  std::vector<std::string> names = {"EVRARD", "\x90TIENNE", "ETIENNE", "ZOLA", "durand", "DURAND", "\x82tienne"};
  for (const auto& n : names) AppendAndIndex(table, *f, n);
  std::vector<std::string> walk;
  for (int32_t n : WalkForward(*f)) {
    std::string s = table.Name(n);
    // Names come back padded to the width of the field. For a name of blanks alone
    // find_last_not_of returns npos, and adding 1 makes it 0, an empty string.
    walk.push_back(s.substr(0, s.find_last_not_of(' ') + 1));
  }
  // Letters decide first and accents after them: the three forms of ETIENNE stay together before
  // EVRARD, because T sorts before V. Lower case comes before upper case. In byte order the
  // accented names would have followed ZOLA.
  EXPECT_EQ(walk, (std::vector<std::string>{"durand", "DURAND", "ETIENNE", "\x82tienne", "\x90TIENNE", "EVRARD", "ZOLA"}));
  EXPECT_TRUE(f->Check().Ok());
}

TEST(IndexKeys, BinaryCollationWithoutALanguageDriver) {
  TempDir dir;
  MemoryTable table(20, 0, 1252);
  auto f = CreateNomIndex(dir / "t.mdx", table);
  for (const char* n : {"b", "B", "a", "\xC9"}) AppendAndIndex(table, *f, n);
  // Without a driver the bytes themselves decide: B is 0x42, a is 0x61, b is 0x62 and the accented
  // letter 0xC9, hence records 2, 3, 1, 4.
  EXPECT_EQ(WalkForward(*f), (std::vector<int32_t>{2, 3, 1, 4}));
}

TEST(IndexKeys, DriverDisagreementFollowsTheLocaleErrorAnswer) {
  TempDir dir;
  auto path = dir / "t.mdx";
  {
    MemoryTable table(20, 0x0E, 850);
    auto f = CreateNomIndex(path, table);
    AppendAndIndex(table, *f, "A");
  }
  MemoryTable other(20, 0x37, 850);
  for (int answer : {0, 1}) {
    IndexFile f(path, other);
    f.SetMode(pmExclusiveOpen);
    int seen = -1;
    // The handler has to be in place before Open, which calls it. It receives the driver of the
    // file, not that of the table; -1 in `seen` would mean that it was not called.
    f.SetOnLocaleError([&](int error) {
      seen = error;
      return answer;
    });
    f.Open();
    EXPECT_EQ(seen, 0x0E);
    EXPECT_EQ(f.Unusable(), answer == 0);
    if (answer == 1) {
      f.SelectTag(0);
      EXPECT_TRUE(f.WithoutMaintenance());
      int32_t n = other.Append("B");
      EXPECT_TRUE(f.CheckUnique(other.Record(n).data()));
      f.InsertKey(n, other.Record(n).data());  // ignored
      // Answer 1 allows the index to be read and freezes it: the entry from before is still listed
      // and B was not added.
      EXPECT_EQ(WalkForward(f), std::vector<int32_t>{1});
    }
  }
}

// ---------------------------------------------------------------------------------------
// Damaged files

class IndexDamage : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_ / "t.mdx";
    auto f = CreateNomIndex(path_, table_);
    // Sixty keys at nine to a leaf need at least seven leaves, so the root is an inner page, which
    // the tests below rely on when they damage its child pointers.
    for (int i = 0; i < 60; ++i) AppendAndIndex(table_, *f, "N" + std::to_string(1000 + i));
    f->Close();
    bytes_ = ReadAll(path_);
    // The first field of the tag header in block 4 is the block number of the root.
    root_ = LE32(bytes_, 4 * 512);
  }
  // Opening and walking must end with DbfError or a sound walk, never a crash or a hang.
  std::string OpenAndWalk() {
    try {
      auto f = OpenIndex(path_, table_);
      WalkForward(*f);
      WalkBackward(*f);
      IndexCursor c(*f);
      c.SetPosition(30);
      f->Check();
      // An empty string means that the whole sequence ran without an error. The tests search the
      // result for a part of the expected message, so damage that goes unnoticed fails them.
      return "";
    } catch (const DbfError& e) {
      return e.what();
    }
  }
  // Changes the image, low byte first, and writes the whole file at once. The index must be closed
  // at that moment and is opened again afterwards.
  void Put32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    WriteAll(path_, bytes_);
  }
  TempDir dir_;
  MemoryTable table_;
  std::filesystem::path path_;
  // Image of the file as last written; tests change it here and then write it out.
  std::vector<uint8_t> bytes_;
  uint32_t root_ = 0;
};

TEST_F(IndexDamage, TruncatedHeaderIsRefused) {
  // Shorter than the four blocks, 2048 bytes, that even an index without tags has.
  bytes_.resize(1000);
  WriteAll(path_, bytes_);
  EXPECT_NE(OpenAndWalk().find("truncated"), std::string::npos);
}

TEST_F(IndexDamage, RootOutsideTheFileIsRefused) {
  Put32(4 * 512, 999999);
  EXPECT_NE(OpenAndWalk().find("outside the file"), std::string::npos);
}

TEST_F(IndexDamage, TagHeaderOutsideTheFileIsRefused) {
  // Byte 544 is the start of tag entry 0, where the block number of its header is stored.
  Put32(544, 0x7FFFFFF0);
  EXPECT_NE(OpenAndWalk().find("outside the file"), std::string::npos);
}

TEST_F(IndexDamage, KeyCountBeyondThePageIsRefused) {
  Put32(root_ * 512, 5000);
  EXPECT_NE(OpenAndWalk().find("keys, at most 9 fit"), std::string::npos);
}

TEST_F(IndexDamage, ChildPointingBackToTheRootIsALoop) {
  // Offset 8 of a page is the pointer of its first entry, so the first step down from the root
  // leads to the root again.
  Put32(root_ * 512 + 8, root_);
  EXPECT_NE(OpenAndWalk().find("below itself"), std::string::npos);
}

TEST_F(IndexDamage, ChildPointingToItsParentDeeperDownIsALoop) {
  // Make the last leaf's first pointer a child pointer back to the root: the leaf becomes
  // an inner page whose child is the root.
  uint32_t n = LE32(bytes_, root_ * 512);
  // An inner page with n keys has n + 1 children. The last pointer follows the n whole entries, at
  // offset 8 + n * 104.
  uint32_t lastLeaf = LE32(bytes_, root_ * 512 + 8 + n * 104);
  uint32_t keys = LE32(bytes_, lastLeaf * 512);
  Put32(lastLeaf * 512 + 8 + keys * 104, root_);
  std::string error = OpenAndWalk();
  // Either message will do: the loop may be noticed by meeting a page again or by the tree growing
  // too deep.
  EXPECT_TRUE(error.find("below itself") != std::string::npos || error.find("deeper") != std::string::npos) << error;
}

TEST_F(IndexDamage, CheckNamesBrokenSeparatorsAndOrder) {
  // Swap two keys inside the first leaf.
  uint32_t leaf = root_;
  // Follows the first pointers down until the slot after the last key is zero, the end marker of a
  // leaf. A page with nine keys also ends the descent.
  while (true) {
    uint32_t n = LE32(bytes_, leaf * 512);
    if (n >= 9 || LE32(bytes_, leaf * 512 + 8 + n * 104) == 0) break;
    leaf = LE32(bytes_, leaf * 512 + 8);
  }
  // Exchanges the 100 key bytes of the first two entries, at offsets 12 and 116 of the page. Their
  // pointers stay in place, so the keys are out of order and each also belongs to the other
  // record.
  std::swap_ranges(bytes_.begin() + leaf * 512 + 8 + 4, bytes_.begin() + leaf * 512 + 8 + 104,
                   bytes_.begin() + leaf * 512 + 8 + 104 + 4);
  // Spoil the root's first separator.
  bytes_[root_ * 512 + 8 + 4] = 'Z';
  WriteAll(path_, bytes_);
  auto f = OpenIndex(path_, table_);
  IndexCheckReport report = f->Check();
  bool order = false, separator = false;
  for (const auto& p : report.problems) {
    order |= p.find("sorts below") != std::string::npos;
    separator |= p.find("separator 0 differs") != std::string::npos;
  }
  EXPECT_TRUE(order);
  EXPECT_TRUE(separator);
}

// A page the walk cannot use costs its subtree: its records then have no entry. A child
// left empty also breaks the separator above it.
TEST_F(IndexDamage, CheckNamesTheUnusablePageAndTheRecordsItLoses) {
  constexpr size_t kPage = 512, kPrefix = 8, kEntry = 104;
  // The helpers below read this copy and not bytes_, so the expected findings come from the tree
  // as it was before the damage.
  const std::vector<uint8_t> sound = bytes_;
  auto count = [&](uint32_t page) { return LE32(sound, page * kPage); };
  auto pointer = [&](uint32_t page, uint32_t i) { return LE32(sound, page * kPage + kPrefix + i * kEntry); };
  // The slot after the last key holds a child in an inner page and zero in a leaf.
  auto inner = [&](uint32_t page) { return pointer(page, count(page)) != 0; };
  // The leftmost page above the leaves.
  ASSERT_TRUE(inner(root_));
  uint32_t parent = root_;
  while (inner(pointer(parent, 0))) parent = pointer(parent, 0);
  // The cases use the second and third child of this page, which takes at least two keys.
  ASSERT_GE(count(parent), 2u);
  const uint32_t first = pointer(parent, 1), second = pointer(parent, 2);
  // Gives the findings expected when a leaf cannot be reached. The numbers are sorted because the
  // check reports records in record order, while the leaf holds them in key order.
  auto lost = [&](uint32_t leaf) {  // read before the damage
    std::vector<uint32_t> recNos;
    for (uint32_t i = 0; i < count(leaf); ++i) recNos.push_back(pointer(leaf, i));
    std::sort(recNos.begin(), recNos.end());
    std::vector<std::string> lines;
    for (uint32_t r : recNos) lines.push_back("Tag NOM: record " + std::to_string(r) + " has no entry");
    return lines;
  };
  const std::string page1 = std::to_string(first), above = std::to_string(parent), root = std::to_string(root_);
  const size_t thirdChild = parent * kPage + kPrefix + 2 * kEntry;
  struct Case {
    const char* what;
    // File offsets and the 32-bit values to put there.
    std::vector<std::pair<size_t, uint32_t>> puts;
    std::vector<std::string> tree;
    uint32_t lostLeaf;
  };
  // Where the third child pointer is changed, the leaf it used to name can no longer be reached,
  // so that leaf's records go missing. In the shared case the neighbour is read normally as the
  // second child and refused when it comes up again as the third.
  const std::vector<Case> cases = {
      {"an emptied leaf (no keys, no pointer)",
       {{first * kPage, 0}, {first * kPage + kPrefix, 0}},
       {"Tag NOM: leaf page " + page1 + " is empty",
        "Tag NOM: page " + above + ": separator 1 differs from the highest key of its child page " + page1},
       first},
      {"a leaf holding more keys than fit",
       {{first * kPage, 50}},
       {"Tag NOM: page " + page1 + " holds 50 keys, at most 9 fit"},
       first},
      {"a child pointing back to the root",
       {{thirdChild, root_}},
       {"Tag NOM: page " + root + " is reached twice (a loop or a shared page)"},
       second},
      {"a child shared with its neighbour",
       {{thirdChild, first}},
       {"Tag NOM: page " + page1 + " is reached twice (a loop or a shared page)"},
       second},
      {"a child past the end of the file",
       {{thirdChild, 99999}},
       {"Tag NOM: page number 99999 lies outside the file"},
       second},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the sound image, so damage does not add up from one to the next.
    bytes_ = sound;
    for (const auto& [at, value] : c.puts) Put32(at, value);
    auto f = OpenIndex(path_, table_);
    IndexCheckReport report = f->Check();
    std::vector<std::string> expected = c.tree;
    for (const std::string& line : lost(c.lostLeaf)) expected.push_back(line);
    EXPECT_EQ(report.problems, expected);
    // The findings about pages count as damage; the missing entries that follow from them do not.
    EXPECT_EQ(report.damageFindings, static_cast<int64_t>(c.tree.size()));
  }
}

TEST_F(IndexDamage, WrongTagEntrySizeIsRefused) {
  bytes_[26] = 4;
  WriteAll(path_, bytes_);
  EXPECT_NE(OpenAndWalk().find("cannot hold a tag"), std::string::npos);
}

TEST_F(IndexDamage, ImpossibleGeometryIsRepairedInMemory) {
  // Maximum keys 200 of 104 bytes cannot fit in a page: recomputed from the key length.
  bytes_[4 * 512 + 14] = 200;
  WriteAll(path_, bytes_);
  // The file opens in spite of the bad number. Since 200 * 104 is far more than the 1024 bytes of
  // a page, the stored maximum is set aside and 9 worked out again, and all 60 keys are found.
  auto f = OpenIndex(path_, table_);
  EXPECT_EQ(f->GetTagInfo(0).maxKeys, 9);
  EXPECT_EQ(WalkForward(*f).size(), 60u);
}

}  // namespace
}  // namespace dbf

namespace dbf {
namespace {

// Random damage anywhere in the file: every operation either works or fails with DbfError.
TEST(IndexFuzz, RandomlyDamagedFilesNeverCrashOrHang) {
  TempDir dir;
  MemoryTable table;
  auto path = dir / "t.mdx";
  {
    IndexFile f(path, table);
    f.SetMode(pmExclusiveCreate);
    f.Open();
    f.AddTag("NOM", "NOM", ixExpression);
    f.AddTag("NUM", "NUM", ixDescending);
    for (int i = 0; i < 150; ++i) {
      int32_t n = table.Append("N" + std::to_string((i * 31) % 97), i * 1.5);
      f.InsertKey(n, table.Record(n).data());
    }
  }
  // Taken after the block above has closed the file. Each round damages a fresh copy of these
  // bytes.
  const std::vector<uint8_t> good = ReadAll(path);
  // The fixed seed makes the rounds repeatable: the same round does the same damage on the next
  // run.
  std::mt19937 rng(2024);
  int refused = 0;
  for (int round = 0; round < 300; ++round) {
    std::vector<uint8_t> bad = good;
    int hits = 1 + static_cast<int>(rng() % 6);
    for (int h = 0; h < hits; ++h) {
      // One to six bytes are changed. About a third of them are steered to the first 16 bytes of a
      // block, where key counts and pointers lie and a random place would seldom land.
      size_t at = rng() % bad.size();
      if (rng() % 3 == 0) at = (rng() % (bad.size() / 512)) * 512 + rng() % 16;  // page and header starts
      bad[at] = static_cast<uint8_t>(rng());
    }
    // Twelve of the 300 rounds also cut the file to a random length, which may be zero.
    if (round % 25 == 0) bad.resize(rng() % bad.size());
    WriteAll(path, bad);
    try {
      IndexFile f(path, table);
      f.SetMode(pmExclusiveOpen);
      f.Open();
      for (int t = 0; t < f.TagCount(); ++t) {
        f.SelectTag(t);
        IndexCursor c(f);
        c.First();
        // The limit ends the walk even if damaged links would lead it round in circles; the sound
        // file has 150 records.
        for (int k = 0; k < 1000 && c.Next();) ++k;
        c.Last();
        for (int k = 0; k < 1000 && c.Prior();) ++k;
        // Positions go up to 199, past the 150 records of the sound file, so places beyond the end
        // are tried as well.
        c.SetPosition(static_cast<int32_t>(rng() % 200));
        c.SearchKey(c.KeyFromValue("N5"), 1);
        // The table is not reset between rounds, unlike the file, so it keeps growing and the new
        // record lies past those the damaged file was made from.
        int32_t n = table.Append("NEW", 3.0);
        f.InsertKey(n, table.Record(n).data());
        f.DeleteKey(5, table.Record(5).data());
        f.Check();
      }
    } catch (const DbfError&) {
      // Just DbfError is caught: another exception would leave the test and fail it.
      ++refused;
    }
  }
  // At least one round must have been refused, otherwise the damage was not reaching the code that
  // reads the file.
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace dbf
