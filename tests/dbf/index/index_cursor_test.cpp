/*
 * Checks a cursor over one index tag against in-memory tables: its walking order, positions, key
 * searches, key ranges and bookmarks. A record goes into the MemoryTable first, its bytes then go
 * to the IndexFile as a key, and the cursor gives back record numbers to compare with the table.
 * First and Last leave the cursor outside the entries, so a Next or Prior has to succeed before
 * RecNo names a record. The IndexShared tests open two handles on one file, where a cursor on one
 * must follow keys, rebuilds and page changes made through the other.
 */
#include "dbf/index/index_cursor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "dbf/index/index_test_table.h"
#include "support/temp_dir.h"

namespace dbf {
namespace {

using index_test::MemoryTable;
using testing_support::TempDir;

// file_ is built on *table_ and cursor_ on *file_, so they are declared in that order and
// destroyed in reverse, the cursor first.
class IndexCursorTest : public ::testing::Test {
 protected:
  void Create(uint8_t driver = 0, int codePage = 1252) {
    table_ = std::make_unique<MemoryTable>(100, driver, codePage);
    file_ = std::make_unique<IndexFile>(dir_ / "t.mdx", *table_);
    file_->SetMode(pmExclusiveCreate);
    file_->Open();
    file_->AddTag("NOM", "NOM", ixExpression);
    cursor_ = std::make_unique<IndexCursor>(*file_);
  }
  int32_t Add(const std::string& name) {
    int32_t n = table_->Append(name);
    file_->InsertKey(n, table_->Record(n).data());
    return n;
  }
  std::vector<int32_t> Walk() {
    std::vector<int32_t> out;
    cursor_->First();
    while (cursor_->Next()) out.push_back(cursor_->RecNo());
    return out;
  }
  // Needs the cursor on an entry. For a name of blanks alone find_last_not_of gives npos, npos + 1
  // wraps to 0 and the result is empty.
  std::string NameHere() {
    std::string s = table_->Name(cursor_->RecNo());
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }

  TempDir dir_;
  std::unique_ptr<MemoryTable> table_;
  std::unique_ptr<IndexFile> file_;
  std::unique_ptr<IndexCursor> cursor_;
};

// Position tells the two ends apart even without entries: 0 in front, kAfterLast behind. RecNo is
// -1 where there is no entry.
TEST_F(IndexCursorTest, EmptyTagHasNothingToWalk) {
  Create();
  cursor_->First();
  EXPECT_EQ(cursor_->Position(), 0);
  EXPECT_FALSE(cursor_->Next());
  EXPECT_EQ(cursor_->RecNo(), -1);
  cursor_->Last();
  EXPECT_EQ(cursor_->Position(), IndexCursor::kAfterLast);
  EXPECT_FALSE(cursor_->Prior());
  EXPECT_EQ(cursor_->Count(), 0);
  EXPECT_EQ(cursor_->Bookmark(), 0);
}

TEST_F(IndexCursorTest, NextAndPriorStopAtTheEnds) {
  Create();
  int32_t b = Add("B"), a = Add("A");
  cursor_->First();
  ASSERT_TRUE(cursor_->Next());
  EXPECT_EQ(cursor_->RecNo(), a);
  EXPECT_EQ(cursor_->Position(), 1);
  ASSERT_TRUE(cursor_->Next());
  EXPECT_EQ(cursor_->RecNo(), b);
  // The ends differ: a failed Next moves past the last entry and RecNo becomes -1, while a failed
  // Prior leaves the cursor on the first entry. From past the end, Prior comes back to B.
  EXPECT_FALSE(cursor_->Next());
  EXPECT_EQ(cursor_->RecNo(), -1);
  EXPECT_EQ(cursor_->Position(), IndexCursor::kAfterLast);
  ASSERT_TRUE(cursor_->Prior());
  EXPECT_EQ(cursor_->RecNo(), b);
  ASSERT_TRUE(cursor_->Prior());
  EXPECT_FALSE(cursor_->Prior());
  EXPECT_EQ(cursor_->RecNo(), a);  // Prior at the first entry stays
}

TEST_F(IndexCursorTest, TwoEntriesOfOneRecordArePassedInOneNext) {
  Create();
  int32_t a = Add("A");
  // Hands in the same key and record number a second time; the walk must still give this record
  // once.
  file_->InsertKey(a, table_->Record(a).data());
  int32_t b = Add("B");
  EXPECT_EQ(Walk(), (std::vector<int32_t>{a, b}));
}

TEST_F(IndexCursorTest, PositionAndSetPositionAgreeOnEveryEntry) {
  Create();
  std::mt19937 rng(5);
  // The seed is fixed, so each run gets the same keys. 700 draws from 10000 values almost surely
  // repeat some, which brings equal keys into the test.
  for (int i = 0; i < 700; ++i) Add("K" + std::to_string(rng() % 10000));
  std::vector<std::pair<int32_t, int32_t>> seen;  // position, record
  cursor_->First();
  int32_t last = 0;
  while (cursor_->Next()) {
    int32_t p = cursor_->Position();
    // Positions must rise strictly but may leave gaps, just as Count below may exceed 700.
    EXPECT_GT(p, last);
    last = p;
    seen.emplace_back(p, cursor_->RecNo());
  }
  ASSERT_EQ(seen.size(), 700u);
  EXPECT_GE(cursor_->Count(), 700);
  for (auto [p, rec] : seen) {
    cursor_->SetPosition(p);
    ASSERT_EQ(cursor_->RecNo(), rec) << p;
  }
  cursor_->SetPosition(0);
  EXPECT_EQ(cursor_->Position(), 0);
  cursor_->SetPosition(IndexCursor::kAfterLast);
  EXPECT_EQ(cursor_->Position(), IndexCursor::kAfterLast);
}

TEST_F(IndexCursorTest, SearchKeyModes) {
  Create(0x0E, 850);
  // Key order is AUBERT (record 5), DUPONT (1), DURAND (3), DURAND (4), MARTIN (2). "DUPUIS" falls
  // between DUPONT and DURAND, so mode 1 lands on record 3. Blank-padded "DU" sorts before DUPONT,
  // and the empty name, all blanks, lands on the first entry.
  int32_t dupont = Add("DUPONT");
  Add("MARTIN");
  int32_t durand1 = Add("DURAND"), durand2 = Add("DURAND");
  int32_t aubert = Add("AUBERT");
  // Mode 1 with a blank-padded name: that name, or the first one after it.
  ASSERT_TRUE(cursor_->SearchKey(cursor_->KeyFromValue("DURAND"), 1));
  EXPECT_EQ(cursor_->RecNo(), durand1);
  ASSERT_TRUE(cursor_->SearchKey(cursor_->KeyFromValue("DUPUIS"), 1));
  EXPECT_EQ(cursor_->RecNo(), durand1);
  ASSERT_TRUE(cursor_->SearchKey(cursor_->KeyFromValue("DU"), 1));
  EXPECT_EQ(cursor_->RecNo(), dupont);
  ASSERT_TRUE(cursor_->SearchKey(cursor_->KeyFromValue(""), 1));
  EXPECT_EQ(cursor_->RecNo(), aubert);
  // Failure puts the position back.
  EXPECT_FALSE(cursor_->SearchKey(cursor_->KeyFromValue("ZORRO"), 1));
  EXPECT_EQ(cursor_->RecNo(), aubert);
  // Mode 0: equal keys only.
  EXPECT_FALSE(cursor_->SearchKey(cursor_->KeyFromValue("DU"), 0));
  EXPECT_EQ(cursor_->RecNo(), aubert);
  ASSERT_TRUE(cursor_->SearchKey(cursor_->KeyFromValue("DURAND"), 0));
  EXPECT_EQ(cursor_->RecNo(), durand1);
  // Mode 2: just after the last equal key.
  ASSERT_TRUE(cursor_->SearchKey(cursor_->KeyFromValue("DURAND"), 2));
  EXPECT_EQ(NameHere(), "MARTIN");
  EXPECT_FALSE(cursor_->SearchKey(cursor_->KeyFromValue("MARTIN"), 2));
  EXPECT_EQ(NameHere(), "MARTIN");
  (void)durand2;
  // The key is taken as it is: lower case sorts apart from capitals.
  ASSERT_TRUE(cursor_->SearchKey(cursor_->KeyFromValue("du"), 1));
  // Mode 1 succeeds when some entry does not sort before the key, so "du" comes ahead of at least
  // one capital name in this tag. In plain ASCII order it would follow MARTIN and the search would
  // fail.
  EXPECT_NE(NameHere().substr(0, 2), "du");
}

TEST_F(IndexCursorTest, KeyRangesAreInclusiveAndCanBeEmpty) {
  Create();
  for (const char* n : {"A", "B", "B", "C", "D", "E", "F"}) Add(n);
  // SetKeyRange also leaves the cursor in front of the range, so the first loop runs without
  // First. Last then goes behind D, not behind F.
  cursor_->SetKeyRange(cursor_->KeyFromValue("B"), cursor_->KeyFromValue("D"));
  std::vector<std::string> names;
  while (cursor_->Next()) names.push_back(NameHere());
  EXPECT_EQ(names, (std::vector<std::string>{"B", "B", "C", "D"}));
  names.clear();
  cursor_->Last();
  while (cursor_->Prior()) names.push_back(NameHere());
  EXPECT_EQ(names, (std::vector<std::string>{"D", "C", "B", "B"}));
  // No key lies between X and Z, so the first Next fails. The range stays in force until
  // CancelRange, after which Walk finds the 7 entries again.
  cursor_->SetKeyRange(cursor_->KeyFromValue("X"), cursor_->KeyFromValue("Z"));
  EXPECT_FALSE(cursor_->Next());
  cursor_->CancelRange();
  EXPECT_EQ(Walk().size(), 7u);
}

TEST_F(IndexCursorTest, RangeOverManyPagesKeepsItsEnds) {
  Create();
  // 7919 and 500 share no factor, so the remainders take each value from 0 to 499 once, in
  // scattered order: K1000, K1419, K1338. The range below therefore holds exactly 100 names.
  for (int i = 0; i < 500; ++i) Add("K" + std::to_string(1000 + (i * 7919) % 500));
  cursor_->SetKeyRange(cursor_->KeyFromValue("K1100"), cursor_->KeyFromValue("K1199"));
  int count = 0;
  while (cursor_->Next()) {
    std::string n = NameHere();
    EXPECT_GE(n, "K1100");
    EXPECT_LE(n, "K1199");
    ++count;
  }
  EXPECT_EQ(count, 100);
}

TEST_F(IndexCursorTest, BookmarksAndRecordNumbersPositionOnTheRecord) {
  Create();
  std::vector<int32_t> recs;
  for (int i = 0; i < 100; ++i) recs.push_back(Add("N" + std::to_string(100 + (i * 37) % 100)));
  std::vector<int32_t> walk = Walk();
  // A bookmark is a record number, from which the cursor regains its place in key order, so Next
  // goes on to walk[41]. The values 0 and kAfterLast stand for the two ends.
  cursor_->GotoBookmark(walk[40]);
  EXPECT_EQ(cursor_->RecNo(), walk[40]);
  ASSERT_TRUE(cursor_->Next());
  EXPECT_EQ(cursor_->RecNo(), walk[41]);
  cursor_->SetRecNo(walk[3]);
  EXPECT_EQ(cursor_->Bookmark(), walk[3]);
  cursor_->GotoBookmark(0);
  EXPECT_EQ(cursor_->Position(), 0);
  cursor_->GotoBookmark(IndexCursor::kAfterLast);
  EXPECT_EQ(cursor_->Position(), IndexCursor::kAfterLast);
}

TEST_F(IndexCursorTest, NumericKeyFromValue) {
  table_ = std::make_unique<MemoryTable>();
  file_ = std::make_unique<IndexFile>(dir_ / "n.mdx", *table_);
  file_->SetMode(pmExclusiveCreate);
  file_->Open();
  file_->AddTag("NUM", "NUM", 0);
  cursor_ = std::make_unique<IndexCursor>(*file_);
  // In key order the records are -2.0 (record 2), 3.5 (1), 7.25 (4) and 10.0 (3). Mode 1 with 5.0
  // stops at the next higher key, 7.25, hence record 4.
  for (double v : {3.5, -2.0, 10.0, 7.25}) {
    int32_t n = table_->Append("", v);
    file_->InsertKey(n, table_->Record(n).data());
  }
  ASSERT_TRUE(cursor_->SearchKey(cursor_->KeyFromValue(5.0), 1));
  EXPECT_EQ(cursor_->RecNo(), 4);
  ASSERT_TRUE(cursor_->SearchKey(cursor_->KeyFromValue(-2.0), 0));
  EXPECT_EQ(cursor_->RecNo(), 2);
}

// Two handles on one file, as the program's two views are.
TEST(IndexShared, EachHandleSeesTheOthersKeys) {
  TempDir dir;
  MemoryTable table;
  auto path = dir / "t.mdx";
  index_test::CreateNomIndex(path, table);
  IndexFile one(path, table), two(path, table);
  index_test::OpenShared(one);
  index_test::OpenShared(two);
  IndexCursor reader(two);
  std::vector<std::string> names;
  for (int i = 0; i < 50; ++i) names.push_back("M" + std::to_string(100 + i * 2));
  for (const auto& n : names) {
    int32_t r = table.Append(n);
    one.InsertKey(r, table.Record(r).data());
  }
  reader.First();
  ASSERT_TRUE(reader.Next());
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(reader.Next());
  // The 21st key, M140. The writer then adds the odd names M101 to M219, 20 below it and 40 above;
  // with the 29 even names still ahead, 69 entries must follow.
  int32_t here = reader.RecNo();
  // The writer adds keys on both sides of the reader's entry, splitting pages under it.
  for (int i = 0; i < 60; ++i) {
    int32_t r = table.Append("M" + std::to_string(101 + i * 2));
    one.InsertKey(r, table.Record(r).data());
  }
  EXPECT_EQ(reader.RecNo(), here);
  int after = 0, expected = 0;
  std::string previous = table.Name(here);
  for (int32_t r = 1; r <= table.RecordCount(); ++r) expected += table.Name(r) > previous;
  while (reader.Next()) {
    EXPECT_GT(table.Name(reader.RecNo()), previous);
    previous = table.Name(reader.RecNo());
    ++after;
  }
  EXPECT_EQ(after, expected);
  // Keys written through the reader's own handle as well.
  for (int i = 0; i < 10; ++i) {
    int32_t r = table.Append("A" + std::to_string(i));
    (i % 2 ? one : two).InsertKey(r, table.Record(r).data());
  }
  std::vector<int32_t> a, b;
  IndexCursor ca(one), cb(two);
  ca.First();
  while (ca.Next()) a.push_back(ca.RecNo());
  cb.First();
  while (cb.Next()) b.push_back(cb.RecNo());
  EXPECT_EQ(a.size(), 120u);
  EXPECT_EQ(a, b);
  EXPECT_TRUE(one.Check().Ok());
  // Deleting through one handle is seen by the other.
  one.DeleteKey(1, table.Record(1).data());
  table.Record(1)[0] = '*';
  cb.First();
  int count = 0;
  while (cb.Next()) ++count;
  EXPECT_EQ(count, 119);
}

}  // namespace
}  // namespace dbf

namespace dbf {
namespace {

TEST(IndexShared, ARebuildByTheOtherHandleIsSeen) {
  TempDir dir;
  MemoryTable table;
  auto path = dir / "t.mdx";
  index_test::CreateNomIndex(path, table);
  IndexFile one(path, table), two(path, table);
  index_test::OpenShared(one);
  index_test::OpenShared(two);
  // No InsertKey here: the keys come from the rebuild alone. Handle two was opened before it and
  // has to find the tag in its new place.
  for (int i = 0; i < 40; ++i) table.Append("R" + std::to_string(i));
  one.Rebuild("");  // moves the tag header to new blocks
  IndexCursor cursor(two);
  cursor.First();
  int count = 0;
  while (cursor.Next()) ++count;
  EXPECT_EQ(count, 40);
  EXPECT_TRUE(cursor.SearchKey(cursor.KeyFromValue("R17"), 0));
  int32_t n = table.Append("A");
  two.InsertKey(n, table.Record(n).data());
  EXPECT_TRUE(one.Check().Ok());
}

// Another program cuts the shared file under a walking reader: the walk stops short (or
// with an error) instead of ending the process, and the check reports the damage.
TEST(IndexShared, AFileCutShortUnderTheReaderEndsTheWalkAndShowsInTheCheck) {
  TempDir dir;
  MemoryTable table;
  auto path = dir / "t.mdx";
  {
    auto f = index_test::CreateNomIndex(path, table);
    for (int i = 0; i < 200; ++i) {
      int32_t r = table.Append("N" + std::to_string(1000 + i));
      f->InsertKey(r, table.Record(r).data());
    }
  }
  IndexFile reader(path, table);
  index_test::OpenShared(reader);
  IndexCursor cursor(reader);
  cursor.First();
  int walked = 0;
  // Half of the 200 entries are read before the cut, so the walk is under way when the file
  // shrinks. Whichever way it ends, it must not reach all 200.
  for (; walked < 100; ++walked) ASSERT_TRUE(cursor.Next());
  {
    platform::File other = platform::File::Open(path, platform::Access::ReadWrite, platform::Share::DenyNone);
    other.SetSize(other.Size() / 2);
  }
  try {
    while (cursor.Next()) ++walked;
  } catch (const DbfError&) {
  }
  EXPECT_LT(walked, 200);
  EXPECT_FALSE(reader.Check().Ok());
}

}  // namespace
}  // namespace dbf

namespace dbf {
namespace {

// Record numbers of `table` in name order, leaving out `gone`.
std::vector<int32_t> NameOrder(MemoryTable& table, const std::vector<int32_t>& gone = {}) {
  std::vector<int32_t> order;
  for (int32_t r = 1; r <= table.RecordCount(); ++r)
    if (std::find(gone.begin(), gone.end(), r) == gone.end()) order.push_back(r);
  // The order comes from the table alone, so the index is not its own judge. The sort is stable,
  // leaving equal names in record order.
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return table.Name(a) < table.Name(b); });
  return order;
}

// A shared walk over a rebuilt tag copies the pages ahead of it, either way; the other
// handle then changes them in place. Every copy the file no longer holds must be read again.
TEST(IndexShared, AWalkNeverUsesACopyOfAPageChangedSince) {
  for (const char* name : {"t.mdx", "t.ndx"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    MemoryTable table;
    auto path = dir / name;
    {
      // This exclusive handle lives only to the end of the block, before the two shared ones open
      // the file.
      IndexFile create(path, table);
      create.SetMode(pmExclusiveCreate);
      create.Open();
      create.AddTag("NOM", "NOM", ixExpression);
    }
    IndexFile writer(path, table), reader(path, table);
    index_test::OpenShared(writer);
    index_test::OpenShared(reader);
    for (int i = 0; i < 400; ++i) table.Append("N" + std::to_string(1000 + i));
    writer.Rebuild("");  // pages one after the other in the file, as a walk copies them

    IndexCursor cursor(reader);
    std::vector<int32_t> seen;
    cursor.First();
    for (int i = 0; i < 100; ++i) {
      ASSERT_TRUE(cursor.Next());
      seen.push_back(cursor.RecNo());
    }
    // Keys leave pages further on: each page is written where it is.
    std::vector<int32_t> gone;
    // Names rise with the record number, so the cursor stands on record 100 and these keys lie 5
    // to 290 entries ahead: some close to the cursor, others far beyond it.
    for (int32_t r : {105, 112, 125, 140, 160, 190, 230, 300, 390}) {
      writer.DeleteKey(r, table.Record(r).data());
      gone.push_back(r);
    }
    while (cursor.Next()) seen.push_back(cursor.RecNo());
    std::vector<int32_t> expected = NameOrder(table, gone);
    EXPECT_EQ(seen, expected);

    // Backwards, from the end.
    seen.clear();
    cursor.Last();
    for (int i = 0; i < 80; ++i) {
      ASSERT_TRUE(cursor.Prior());
      seen.push_back(cursor.RecNo());
    }
    // The keys a few pages ahead, on the way down.
    expected = NameOrder(table, gone);
    std::reverse(expected.begin(), expected.end());
    for (size_t ahead : {3u, 8u, 15u, 25u, 40u, 70u, 150u}) {
      // After 80 calls of Prior the cursor stands on expected[79], so 79 + ahead is that many
      // entries further down. With record 390 gone this is record 320, and 3 ahead is 317. The
      // list is not refreshed inside the loop, so earlier deletions do not shift the later
      // offsets.
      int32_t r = expected[79 + ahead];
      writer.DeleteKey(r, table.Record(r).data());
      gone.push_back(r);
    }
    while (cursor.Prior()) seen.push_back(cursor.RecNo());
    expected = NameOrder(table, gone);
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(seen, expected);

    // A rebuild in place writes other trees over the file.
    cursor.First();
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(cursor.Next());
    // Record 1 becomes M4999 and record 400 M4600: name order is now the reverse of record order,
    // so a page kept from the old tree would show.
    for (int32_t r = 1; r <= table.RecordCount(); ++r) table.SetName(r, "M" + std::to_string(5000 - r));
    writer.Rebuild("");
    seen.clear();
    cursor.First();
    while (cursor.Next()) seen.push_back(cursor.RecNo());
    // gone is not passed: DeleteKey removed keys, not records, so the rebuild lists all 400
    // records again.
    EXPECT_EQ(seen, NameOrder(table));
    EXPECT_TRUE(reader.Check().Ok());
  }
}

}  // namespace
}  // namespace dbf
