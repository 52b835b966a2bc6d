// The rows a grid shows without fetching them: the listed bookmarks are exactly those a walk
// of the view meets, in every order and under filters, also after this view or another
// process changed the table; one record read apart leaves the active record and its edit alone.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dataset_fixture.h"
#include "dbf/dataset/dbf_dataset.h"
#include "dbf/index/table_indexes.h"
#include "support/child_process.h"

namespace {

using Bookmarks = std::vector<int64_t>;

constexpr int kMembers = 600;  // past the size from which a filter's walk makes its marks

// Fill leaves the table closed and each test opens its own view over it. Listed is the result
// under test and Walked is the measure it is held against.
struct ListedRows : dataset_test::TableFixture {
  // The small table with tag NOM; members in an order NOM does not follow, LYON and PARIS in
  // turn, one in ten deleted.
  void Fill() {
    auto table = dbf_test::CreateTable(Table(), dataset_test::SmallDefs(), dbf::dvBase4, dbf::pmExclusiveOpen);
    dbf::TableIndexes::Attach(*table);
    dbf::IndexOpenRequest request{dir / "Membres.mdx", dbf::pmExclusiveCreate, true, table->UseCodePage()};
    std::unique_ptr<dbf::IndexFile> opened = dbf::TableIndexes::Attach(*table).OpenFile(request);
    ASSERT_NE(opened, nullptr);
    opened->AddTag("NOM", "NOM", dbf::ixExpression);
    // The table takes ownership of the index file here, so the tag has to be added before the
    // move; opened is empty afterwards.
    table->AddIndexFile(std::move(opened), true);
    table->Close();
    auto view = View();
    view->Open();
    for (int i = 1; i <= kMembers; ++i) {
      view->Append();
      // 7919 shares no factor with 1000, so the 600 names all differ: members 1, 2 and 3 become
      // M919, M838 and M757. No two rows tie in the surname order.
      view->FieldByName("NOM").SetAsString("M" + std::to_string((i * 7919) % 1000));
      view->FieldByName("VILLE").SetAsString(i % 2 ? "LYON" : "PARIS");
      view->FieldByName("TAILLE").SetAsInteger(i);
      view->Post();
    }
    // Delete itself brings the view to the following row, so only a kept row calls Next; calling
    // it after Delete too would pass over a row unchecked. The members deleted are 10, 20 and so
    // on, all even and so all from PARIS.
    for (view->First(); !view->Eof();) {
      if (view->FieldByName("TAILLE").AsInteger() % 10 == 0) view->Delete();
      else view->Next();
    }
  }

  // The view is returned closed, with its order already chosen; the caller opens it.
  std::unique_ptr<dbf::DbfDataset> Indexed() const {
    auto view = View();
    view->IndexDefs() = {dbf::DbfIndexDef{"NOM", "NOM", dbf::ixExpression, false}};
    view->SetIndexName("NOM");
    return view;
  }

  // Leaves the view at its end, so anything a test wants to know about the active record must be
  // asked before this call.
  static Bookmarks Walked(dbf::DbfDataset& view) {
    Bookmarks out;
    for (view.First(); !view.Eof(); view.Next()) out.push_back(*view.GetBookmark());
    return out;
  }
  // A refused listing is reported but does not stop the test; the comparison that follows then
  // works with whatever is in the vector.
  static Bookmarks Listed(dbf::DbfDataset& view) {
    Bookmarks out;
    EXPECT_TRUE(view.ListBookmarks(out));
    return out;
  }
};

TEST_F(ListedRows, AreTheRowsAWalkMeetsInEveryOrderAndFilter) {
  Fill();
  struct Case {
    const char* what;
    bool indexed;
    std::function<void(dbf::DbfDataset&)> set;
    size_t rows;
  };
  const auto lyon = [](dbf::DbfDataset& v) {
    v.SetFilter("VILLE = 'LYON'");
    v.SetFiltered(true);
  };
  // Of 600 members 60 are deleted, which leaves 540. The 300 from LYON have odd numbers, so none
  // of them is among the deleted.
  const Case cases[] = {
      {"record order", false, [](dbf::DbfDataset&) {}, 540},
      {"surname order", true, [](dbf::DbfDataset&) {}, 540},
      {"deleted shown", true, [](dbf::DbfDataset& v) { v.SetShowDeleted(true); }, 600},
      {"a filter in surname order", true, lyon, 300},
      {"a filter after its walk made the marks",
       true,
       [&](dbf::DbfDataset& v) {
         lyon(v);
         // Walked for its effect alone: the marks exist only after a walk under the filter, and
         // the listing that follows must agree with them.
         Walked(v);
         ASSERT_NE(v.Marks(), nullptr);
       },
       300},
      {"a filter nobody passes", false,
       [](dbf::DbfDataset& v) {
         v.SetFilter("VILLE = 'NICE'");
         v.SetFiltered(true);
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto view = c.indexed ? Indexed() : View();
    view->Open();
    c.set(*view);
    // Starting from the last row makes a listing that moves the view show up. The value -1 stands
    // for no active record, as under the filter nobody passes.
    view->Last();
    const int64_t active = view->Eof() && view->IsEmpty() ? -1 : view->GetBookmark().value_or(-1);
    const Bookmarks listed = Listed(*view);
    EXPECT_EQ(view->GetBookmark().value_or(-1), active);  // the active record stays
    EXPECT_EQ(listed.size(), c.rows);
    EXPECT_EQ(listed, Walked(*view));
  }
}

TEST_F(ListedRows, FollowChangesOfThisViewAndOfAnotherProcess) {
  struct Case {
    const char* what;
    std::function<void(dbf::DbfDataset&)> change;
    bool movesRows = true;  // without a filter
  };
  const auto goTo = [](dbf::DbfDataset& v, int taille) {
    for (v.First(); !v.Eof(); v.Next())
      if (v.FieldByName("TAILLE").AsInteger() == taille) return;
    FAIL() << taille << " not found";
  };
  const Case cases[] = {
      {"appends a Lyonnais",
       [](dbf::DbfDataset& v) {
         v.Append();
         v.FieldByName("NOM").SetAsString("A0");
         v.FieldByName("VILLE").SetAsString("LYON");
         v.Post();
       }},
      {"moves one to Lyon",
       [&](dbf::DbfDataset& v) {
         // Member 2 is from PARIS, so the filtered listing gains a row, while without a filter
         // neither the rows nor their NOM order change.
         goTo(v, 2);
         v.Edit();
         v.FieldByName("VILLE").SetAsString("LYON");
         v.Post();
       },
       false},
      {"renames one, moving its key",
       [&](dbf::DbfDataset& v) {
         // Member 3 is M757 from LYON. Z9 sorts after every M, so the row moves to the end of both
         // listings without changing their length.
         goTo(v, 3);
         v.Edit();
         v.FieldByName("NOM").SetAsString("Z9");
         v.Post();
       }},
      {"deletes one",
       [&](dbf::DbfDataset& v) {
         goTo(v, 5);
         v.Delete();
       }},
  };
  // Old files: a listing without a filter keeps what its pass found and must see that it no
  // longer holds, whoever made the change.
  for (const Case& c : cases)
    for (bool filtered : {true, false})
      for (bool here : {false, true}) {
        if (filtered && here) continue;  // this view reaches only what its filter shows
        SCOPED_TRACE(std::string(c.what) + (filtered ? ", filtered" : "") + (here ? ", in this view" : ""));
        Fill();
        // Fill has only just written the table; with its time set 30 seconds back, a later change
        // gives it a clearly different one.
        std::filesystem::last_write_time(Table(), std::filesystem::file_time_type::clock::now() - std::chrono::seconds(30));
        auto view = Indexed();
        view->Open();
        if (filtered) {
          view->SetFilter("VILLE = 'LYON'");
          view->SetFiltered(true);
        }
        const Bookmarks before = Listed(*view);
        EXPECT_EQ(before, Walked(*view));
        if (here) {
          c.change(*view);
        } else {
          // The change is made in a child process, so this view can learn of it only through the
          // files, and after Refresh. A change made in this view must show without one.
          ASSERT_EQ(testing_support::RunInChild([&] {
                      auto other = Indexed();
                      other->Open();
                      c.change(*other);
                    }),
                    0);
          view->Refresh();
        }
        const Bookmarks listed = Listed(*view);
        if (filtered || c.movesRows) {
          EXPECT_NE(listed, before);
        }
        EXPECT_EQ(listed, Walked(*view));
        view->Close();
      }
}

TEST_F(ListedRows, ARowReadApartLeavesTheActiveRecordAndItsEdit) {
  Fill();
  auto view = Indexed();
  view->Open();
  const Bookmarks rows = Listed(*view);
  ASSERT_GE(rows.size(), 2u);
  view->GotoBookmark(rows[0]);
  view->Edit();
  view->FieldByName("NOM").SetAsString("TYPED");

  // A null entry keeps its place and gives an empty text, so texts always line up with fields by
  // position.
  std::vector<data::Field*> fields = {&view->FieldByName("NOM"), nullptr, &view->FieldByName("TAILLE")};
  std::vector<std::string> texts;
  ASSERT_TRUE(view->ReadTexts(rows[1], fields, texts));
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(view->State(), data::DataSetState::Edit);
  EXPECT_TRUE(view->Modified());
  EXPECT_EQ(view->FieldByName("NOM").AsString(), "TYPED");
  EXPECT_EQ(view->GetBookmark(), rows[0]);

  view->GotoBookmark(rows[1]);  // posts the edit
  // The texts were taken while another row was active; now that rows[1] is the active one, its
  // fields must display the same.
  EXPECT_EQ(texts[0], view->FieldByName("NOM").DisplayText());
  EXPECT_EQ(texts[1], "");
  EXPECT_EQ(texts[2], view->FieldByName("TAILLE").DisplayText());
  view->GotoBookmark(rows[0]);
  EXPECT_EQ(view->FieldByName("NOM").AsString(), "TYPED");

  // Bookmarks follow record numbers and the deleted records still count, so the table ends at 600
  // and 601 is the first one beyond it.
  EXPECT_FALSE(view->ReadTexts(kMembers + 1, fields, texts));  // past the end of the table
  EXPECT_FALSE(view->ReadTexts(std::nullopt, fields, texts));
}

TEST_F(ListedRows, AFilterHandlerLeavesTheRowsToTheWalk) {
  Fill();
  auto view = View();
  view->Open();
  // The handler judges a record through the fields of the view, so ListBookmarks declines and the
  // caller has to walk. Once filtering is off the handler is still set but no longer stands in the
  // way.
  view->OnFilterRecord = [](data::DataSet& d, bool& accept) { accept = d.FieldByName("TAILLE").AsInteger() < 4; };
  view->SetFiltered(true);
  Bookmarks out;
  EXPECT_FALSE(view->ListBookmarks(out));
  view->SetFiltered(false);
  EXPECT_TRUE(view->ListBookmarks(out));
}

}  // namespace
