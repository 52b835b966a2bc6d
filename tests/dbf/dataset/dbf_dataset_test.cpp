// The DBF dataset over real table files: field definitions, record order with deleted
// records, editing through the record locks, blob streams and code pages, closing, emptying,
// locate, and the failures that must reach the caller.
#include <gtest/gtest.h>

#include <cstring>

#include "data/data_source.h"
#include "data/messages.h"
#include "dataset_fixture.h"
#include "platform/regional.h"

using data::DataSetState;
using data::Value;
using dataset_test::TableFixture;

namespace {

using DbfDataset = TableFixture;

// Exercises the dataset on real files in a temporary directory that belongs to each test. The
// fixture's CreateTable writes an empty table, AddMembers fills it through a dataset of its own
// that is gone on return, and View hands out a new, unopened dataset. Results are checked through
// the fields, through a second dataset on the same file, or in the raw bytes. Where closing
// matters, a view lives in an inner block, so that it is destroyed before the file is read again.
// Inside this namespace DbfDataset names the fixture, so the class under test is written
// dbf::DbfDataset.
TEST_F(DbfDataset, FieldDefinitionsFollowTheFileWithDuplicatesRenamedAndTheLockFieldHidden) {
  dbf::DbfFieldDefs defs;
  defs.Add("VILLE", 'C', 30);
  defs.Add("_DBASELOCK", 'C', 24);
  defs.Add("VILLE", 'C', 12);
  defs.Add("TAILLE", 'N', 4);
  defs.Add("POIDS", 'N', 8, 2);
  defs.Add("GRAND", 'N', 10);
  defs.Add("NE", 'D', 8);
  defs.Add("TEXTE", 'M', 10);
  CreateTable(defs);
  auto view = View();
  const data::FieldDefs& fd = view->GetFieldDefs();  // read while closed
  // The hidden lock field counts among the definitions, but gets no field at open: 8 here, 7
  // below.
  ASSERT_EQ(fd.Count(), 8);
  EXPECT_EQ(fd[2].name, "VILLE2");
  EXPECT_TRUE(fd[1].hidden);
  EXPECT_EQ(fd[0].size, 30);
  EXPECT_EQ(fd[3].type, data::FieldType::Smallint);
  EXPECT_EQ(fd[4].type, data::FieldType::Float);
  // Ten digits reach 9999999999, beyond a 32-bit integer, so this column is expected as Float
  // although it has no decimals; the four-digit one is a Smallint.
  EXPECT_EQ(fd[5].type, data::FieldType::Float);
  EXPECT_EQ(fd[6].type, data::FieldType::Date);
  EXPECT_EQ(fd[7].type, data::FieldType::Memo);
  view->Open();
  EXPECT_EQ(view->FieldCount(), 7);
  EXPECT_EQ(view->FindField("_DBASELOCK"), nullptr);
  // Field index 1 is definition index 2, because the hidden definition between the two is left
  // out.
  EXPECT_EQ(view->FieldAt(1).FieldName(), "VILLE2");
  EXPECT_EQ(view->FieldAt(1).Size(), 12);
  EXPECT_TRUE(view->IsEmpty());  // an empty table opens without error
  EXPECT_EQ(view->TableLevel(), 4);
}

TEST_F(DbfDataset, ValuesRoundTripThroughTheTable) {
  CreateTable();
  {
    // The block destroys this view before the next one opens, so the values below come from the
    // file and not from a buffer.
    auto view = View();
    view->Open();
    view->Append();
    view->FieldByName("NOM").SetText("DUPONT");
    view->FieldByName("TAILLE").SetText("170");
    view->FieldByName("POIDS").SetText("62,85");
    view->FieldByName("NE").SetText("05/03/1990");
    view->Post();
    EXPECT_EQ(view->RecordCount(), 1);
  }
  auto view = View();
  view->Open();
  EXPECT_EQ(view->FieldByName("NOM").AsString(), "DUPONT");
  EXPECT_EQ(view->FieldByName("TAILLE").DisplayText(), "170");
  EXPECT_EQ(view->FieldByName("POIDS").DisplayText(), "62,85");
  EXPECT_EQ(view->FieldByName("NE").DisplayText(), "05/03/1990");
  EXPECT_TRUE(view->FieldByName("VILLE").IsNull());
  std::string raw = dbf_test::ReadAll(Table());
  // Three adjacent columns in one string: TAILLE as 0170, POIDS right-aligned in ten characters
  // with a point, then the date as 19900305. The comma and the day-first order belong to the text
  // form only.
  EXPECT_NE(raw.find("0170     62.8519900305"), std::string::npos);
}

TEST_F(DbfDataset, NumbersTheirFieldCannotHoldAreRefusedNotCut) {
  CreateTable();
  AddMembers({{"A", "", 170}});
  auto view = View();
  view->Open();
  // One edit covers all the cases and nothing is posted, so the checks concern the value held in
  // the edit buffer.
  view->Edit();
  struct Case {
    const char* field;
    const char* text;
    // The expected texts are split after \xE9 because the hex escape would otherwise take the
    // following e as another digit.
    const char* message;  // nullptr: accepted
  };
  // The column width sets the limits, and the minus sign uses one character. N(4) holds 9999 but
  // only -999; in N(10,2) the point and two decimals leave seven digits, or six after a minus.
  const Case cases[] = {
      {"TAILLE", "9999", nullptr},
      {"TAILLE", "-999", nullptr},
      {"TAILLE", "12345",
       "12345 n'est pas une valeur correcte pour le champ 'TAILLE'. Les valeurs autoris\xE9"
       "es vont de -999 \xE0 9999"},
      {"TAILLE", "-1000",
       "-1000 n'est pas une valeur correcte pour le champ 'TAILLE'. Les valeurs autoris\xE9"
       "es vont de -999 \xE0 9999"},
      {"POIDS", "9999999,99", nullptr},
      {"POIDS", "10000000",
       "10000000 n'est pas une valeur correcte pour le champ 'POIDS'. Les valeurs autoris\xE9"
       "es vont de "
       "-999999,99 \xE0 9999999,99"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " <- " + c.text);
    if (!c.message) {
      view->FieldByName(c.field).SetText(c.text);
      EXPECT_EQ(view->FieldByName(c.field).Text(), c.text);
      continue;
    }
    // A refused text must leave the previous value in place: after 12345 is rejected, TAILLE still
    // reads -999 from the case before.
    std::string before = view->FieldByName(c.field).Text();
    try {
      view->FieldByName(c.field).SetText(c.text);
      ADD_FAILURE() << "stored";
    } catch (const data::DatabaseError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(view->FieldByName(c.field).Text(), before);
  }
}

TEST_F(DbfDataset, DeletedRecordsAreSkippedByEveryMoveButCounted) {
  CreateTable();
  AddMembers({{"A", "", 1}, {"B", "", 2}, {"C", "", 3}, {"D", "", 4}});
  auto view = View();
  view->Open();
  auto nom = [&] { return view->FieldByName("NOM").AsString(); };
  // The view moves on to the following record after a delete.
  view->Delete();  // A
  EXPECT_EQ(nom(), "B");
  view->Last();
  // D has no record after it, so the view falls back to the one before.
  view->Delete();  // D
  EXPECT_EQ(nom(), "C");
  view->First();
  EXPECT_EQ(nom(), "B");
  view->Next();
  EXPECT_EQ(nom(), "C");
  view->Next();
  EXPECT_TRUE(view->Eof());
  // Running past the end sets Eof but leaves the last visible record active; Prior does the same
  // with Bof at the start.
  EXPECT_EQ(nom(), "C");
  view->Last();
  EXPECT_EQ(nom(), "C");
  view->Prior();
  EXPECT_EQ(nom(), "B");
  view->Prior();
  EXPECT_TRUE(view->Bof());
  EXPECT_EQ(nom(), "B");
  // Two deletes take B and then C, the last visible records.
  view->Delete();
  view->Delete();
  EXPECT_TRUE(view->IsEmpty());
  EXPECT_EQ(view->RecordCount(), 4);  // record order counts deleted records
  try {
    view->Delete();
    ADD_FAILURE();
  } catch (const data::DatabaseError& e) {
    EXPECT_STREQ(e.what(), data::MessageText(data::Message::DataSetEmpty));
  }
  std::string raw = dbf_test::ReadAll(Table());
  // A deleted record is marked by a star in its first byte, and the names contain none, so the
  // count gives the deleted records.
  EXPECT_EQ(std::count(raw.begin(), raw.end(), '*'), 4);
  // The records were only marked, so showing deleted ones brings A back.
  view->SetShowDeleted(true);
  EXPECT_EQ(nom(), "A");
}

TEST_F(DbfDataset, ARecordDeletedElsewhereMovesTheViewToANeighbour) {
  CreateTable();
  AddMembers({{"A", "", 1}, {"B", "", 2}, {"C", "", 3}});
  auto first = View();
  auto second = View();
  first->Open();
  second->Open();
  // Both views stand on B before one of them deletes it.
  first->Next();
  second->Next();
  second->Delete();                                      // B
  EXPECT_EQ(first->FieldByName("NOM").AsString(), "B");  // still the fetched image
  first->Refresh();
  EXPECT_EQ(first->FieldByName("NOM").AsString(), "C");
  // C keeps physical number 3, since the deleted B still takes up its place in the file.
  EXPECT_EQ(first->PhysicalRecNo(), 3);
}

// A cancel must bring back the stored value and a post must reach the file, which is why the last
// reading goes through a second dataset.
TEST_F(DbfDataset, EditCancelAndPostGoThroughTheFile) {
  CreateTable();
  AddMembers({{"A", "PARIS", 1}, {"B", "LYON", 2}});
  auto view = View();
  view->Open();
  view->Edit();
  view->FieldByName("VILLE").SetAsString("NICE");
  view->Cancel();
  EXPECT_EQ(view->FieldByName("VILLE").AsString(), "PARIS");
  view->Edit();
  view->FieldByName("VILLE").SetAsString("NICE");
  view->Post();
  auto other = View();
  other->Open();
  EXPECT_EQ(other->FieldByName("VILLE").AsString(), "NICE");
  other->Edit();  // the lock was released by the post
  other->Cancel();
}

TEST_F(DbfDataset, ClosingAfterReadingRewritesTheHeaderDateAndEndOfFileUnlessReadOnly) {
  CreateTable();
  AddMembers({{"A", "", 1}});
  auto stale = [&] {
    std::string bytes = dbf_test::ReadAll(Table());
    // Bytes 1 to 3 of the header hold the year less 1900, the month and the day, so this dates the
    // file 1 January 1990.
    bytes[1] = 90, bytes[2] = 1, bytes[3] = 1;
    bytes.pop_back();  // no end-of-file byte
    dbf_test::WriteAll(Table(), bytes);
    return bytes;
  };
  std::string before = stale();
  {
    auto view = View();
    // The read-only pass comes first because the writable one updates the file; here not a byte
    // may change.
    view->SetReadOnly(true);
    view->Open();
    EXPECT_FALSE(view->CanModify());
  }
  EXPECT_EQ(dbf_test::ReadAll(Table()), before);
  {
    auto view = View();
    view->Open();
    // Moving without any edit is enough for the close to update the file.
    view->Last();
  }
  std::string after = dbf_test::ReadAll(Table());
  platform::Date today = platform::DecodeDate(platform::Today());
  // The year has a single byte, hence the modulo: 2026 is stored as 126.
  EXPECT_EQ(static_cast<uint8_t>(after[1]), (today.year - 1900) % 256);
  EXPECT_EQ(after[2], today.month);
  EXPECT_EQ(after[3], today.day);
  // The file grows by exactly the one byte that stale() removed.
  ASSERT_EQ(after.size(), before.size() + 1);
  EXPECT_EQ(after.back(), '\x1A');
}

TEST_F(DbfDataset, AMemoPostedInCodePage850ReadsBackAsPosted) {
  uint8_t oem = dataset_test::DriverOf(850);
  ASSERT_NE(oem, 0);
  CreateTable();
  // The driver byte is set before any record is written, so that the posted text is converted to
  // this code page.
  dataset_test::SetDriver(Table(), oem);
  // Over 512 bytes, so the conversion works on more than one piece.
  std::string text = "El\xE8ve \xE0 No\xEBl, \xE9t\xE9 ";
  while (text.size() < 1300) text += "caf\xE9 cr\xE8me ";
  std::string photo;
  // The photo runs through all byte values, zero and 0x1A included, so a conversion or a stop at a
  // terminator would show.
  for (int i = 0; i < 700; ++i) photo += static_cast<char>(i % 256);
  {
    auto view = View();
    view->Open();
    EXPECT_EQ(view->TranslationMode(), 2);
    view->Append();
    view->FieldByName("NOM").SetAsString("H\xC9LO\xCFSE");
    view->FieldByName("CONTACTS").SetAsString(text);
    EXPECT_EQ(view->FieldByName("CONTACTS").AsString(), text);  // before the post too
    view->FieldByName("PHOTO").SetAsString(photo);
    view->Post();
    // Read again after the post, when the value no longer comes from a pending edit.
    EXPECT_EQ(view->FieldByName("CONTACTS").AsString(), text);
  }
  std::string memo = dbf_test::ReadAll(dir / "Membres.dbt");
  // The letter \xEB of the posted text is \x89 in code page 850. The next check makes sure that
  // the unconverted form is absent.
  EXPECT_NE(memo.find("No\x89l"), std::string::npos);  // the memo file holds code page 850
  EXPECT_EQ(memo.find("No\xEBl"), std::string::npos);
  EXPECT_NE(memo.find(photo), std::string::npos);  // a blob is stored as given
  // Character fields are converted as well: \xC9 becomes \x90 and \xCF becomes \xD8.
  EXPECT_NE(dbf_test::ReadAll(Table()).find("H\x90LO\xD8SE"), std::string::npos);

  auto view = View();
  view->Open();
  EXPECT_EQ(view->FieldByName("NOM").AsString(), "H\xC9LO\xCFSE");
  EXPECT_EQ(view->FieldByName("CONTACTS").AsString(), text);
  EXPECT_EQ(view->FieldByName("PHOTO").AsString(), photo);
  EXPECT_EQ(view->FieldByName("CONTACTS").DisplayText(), "(MEMO)");

  // A shorter value goes after the old one, which stays whole until the record is posted.
  auto sizeBefore = std::filesystem::file_size(dir / "Membres.dbt");
  view->Edit();
  view->FieldByName("CONTACTS").SetAsString("court");
  view->Post();
  // The short text takes one new 512-byte block at the end; the old blocks are not reused.
  EXPECT_EQ(std::filesystem::file_size(dir / "Membres.dbt"), sizeBefore + 512);
  EXPECT_NE(dbf_test::ReadAll(dir / "Membres.dbt").find("No\x89l"), std::string::npos);
  EXPECT_EQ(view->FieldByName("CONTACTS").AsString(), "court");
  view->Edit();
  view->FieldByName("CONTACTS").Clear();
  view->Post();
  EXPECT_TRUE(view->FieldByName("CONTACTS").IsNull());
}

TEST_F(DbfDataset, BlobStreamsAreSharedAndCountReferences) {
  CreateTable();
  AddMembers({{"A", "", 1}});
  auto view = View();
  view->Open();
  view->Edit();
  data::Field& contacts = view->FieldByName("CONTACTS");
  int changes = 0;
  data::DataSource source(view.get());
  // Counts only the notifications that name this field, so other data events do not disturb the
  // expected 1.
  source.OnDataChange = [&](data::DataSource&, data::Field* f) { changes += f == &contacts; };
  {
    data::BlobStreamPtr writer = view->CreateBlobStream(contacts, data::BlobMode::Write);
    writer->Write("abc");
    data::BlobStreamPtr reader = view->CreateBlobStream(contacts, data::BlobMode::Read);
    // A second request for the field returns the stream already held, even though the mode
    // differs.
    EXPECT_EQ(reader.get(), writer.get());
    EXPECT_EQ(static_cast<dbf::DbfBlobStream*>(reader.get())->RefCount(), 2);
    // Writing alone announces nothing; the count rises once both handles are released at the end
    // of the block.
    EXPECT_EQ(changes, 0);
  }
  EXPECT_EQ(changes, 1);  // releasing the written stream announces the change
  EXPECT_TRUE(view->Modified());
  view->Post();
  EXPECT_EQ(contacts.AsString(), "abc");
  view->Edit();
  {
    // Read/write mode starts from the stored value.
    data::BlobStreamPtr stream = view->CreateBlobStream(contacts, data::BlobMode::ReadWrite);
    EXPECT_EQ(stream->Bytes(), "abc");
    // Moves to the end so that the write extends the stored value instead of replacing its start.
    stream->Seek(stream->Size());
    stream->Write("def");
  }
  view->Post();
  EXPECT_EQ(contacts.AsString(), "abcdef");
  EXPECT_THROW(view->CreateBlobStream(contacts, data::BlobMode::Write), data::DatabaseError);  // browsing
  // NOM is a character field, and a blob stream is refused for it even in read mode.
  EXPECT_THROW(view->CreateBlobStream(view->FieldByName("NOM"), data::BlobMode::Read), data::DatabaseError);
}

TEST_F(DbfDataset, EmptyTableRemovesEveryRecordAndKeepsTheMemoFile) {
  CreateTable();
  AddMembers({{"A", "", 1}, {"B", "", 2}});
  auto view = View();
  view->Open();
  view->Edit();
  // Gives the memo file content, so that comparing its size after the emptying means something.
  view->FieldByName("CONTACTS").SetAsString(std::string(2000, 'x'));
  view->Post();
  // Leaves one deleted and one live record; both must go.
  view->Delete();
  auto memoSize = std::filesystem::file_size(dir / "Membres.dbt");
  view->EmptyTable();
  view->Refresh();
  EXPECT_TRUE(view->IsEmpty());
  EXPECT_EQ(view->RecordCount(), 0);
  EXPECT_EQ(std::filesystem::file_size(dir / "Membres.dbt"), memoSize);
  auto headerSize = static_cast<size_t>(view->GetDbfFile()->HeaderSize());
  // What remains is the header and one byte more, the end-of-file mark.
  EXPECT_EQ(std::filesystem::file_size(Table()), headerSize + 1);
  // Emptying needs an open dataset.
  auto closed = View();
  EXPECT_THROW(closed->EmptyTable(), data::DatabaseError);
}

TEST_F(DbfDataset, LocateScansInCursorOrderWithPartialAndCaseInsensitiveKeys) {
  CreateTable();
  AddMembers({{"MARTIN", "Lyon", 1}, {"DUPONT", "paris", 2}, {"PETIT", "PARIS", 3}, {"DURAND", "Parisot", 4}});
  auto view = View();
  view->Open();
  // Starting on the last record shows that Locate does not simply search onward from the cursor:
  // the match is record 2.
  view->Last();
  data::LocateOptions search{true, true};
  EXPECT_TRUE(view->Locate("VILLE", Value{std::string("par")}, search));
  EXPECT_EQ(view->FieldByName("NOM").AsString(), "DUPONT");
  EXPECT_FALSE(view->Locate("VILLE", Value{std::string("Marseille")}, search));
  // A search that fails leaves the view on the record it had.
  EXPECT_EQ(view->FieldByName("NOM").AsString(), "DUPONT");
  // With both options off the whole value must match exactly, so paris and Parisot are passed over
  // and PETIT is found.
  EXPECT_TRUE(view->Locate("VILLE", Value{std::string("PARIS")}, {false, false}));
  EXPECT_EQ(view->FieldByName("NOM").AsString(), "PETIT");
  EXPECT_FALSE(view->Locate("NOM", Value{std::string("du")}, {false, true}));
  EXPECT_EQ(view->FieldByName("NOM").AsString(), "PETIT");
  EXPECT_TRUE(view->Locate("TAILLE", Value{int64_t{4}}, {}));
  EXPECT_EQ(view->FieldByName("NOM").AsString(), "DURAND");
  EXPECT_TRUE(view->Locate("NOM", Value{std::string()}, search));
  EXPECT_EQ(view->FieldByName("NOM").AsString(), "MARTIN");
}

// Stands in for the expression filter: "VILLE=x" accepts records whose city field is x.
struct CityFilter : dbf::RecordFilter {
  // The filter keeps a reference to the file, so it must not outlive it.
  CityFilter(const dbf::DbfFile& file, std::string city) : file(file), city(std::move(city)) {}
  bool Accepts(const uint8_t* record) override {
    std::string_view bytes = file.FieldBytes(file.FieldIndex("VILLE"), record);
    // Fields are padded with spaces to their width, so after the prefix only spaces may follow:
    // PARIS accepts PARIS plus padding but not PARISOT.
    return bytes.substr(0, city.size()) == city && bytes.find_first_not_of(' ', city.size()) == std::string::npos;
  }
  const dbf::DbfFile& file;
  std::string city;
};

// Builds the filter from the text after the six characters of VILLE= and throws on any other form.
// It dereferences the dataset's file, so it can only run while there is one.
dbf::RecordFilterCompiler CityFilters() {
  return [](dbf::DbfDataset& dataset, std::string_view text, bool) -> std::unique_ptr<dbf::RecordFilter> {
    if (text.rfind("VILLE=", 0) != 0) throw dbf::DbfError(std::string("bad filter"));
    return std::make_unique<CityFilter>(*dataset.GetDbfFile(), std::string(text.substr(6)));
  };
}

TEST_F(DbfDataset, FiltersHideRecordsOnlyWhileFilteredAndReReadAtOnce) {
  CreateTable();
  AddMembers({{"A", "LYON", 1}, {"B", "PARIS", 2}, {"C", "LYON", 3}, {"D", "PARIS", 4}});
  auto view = View();
  // The compiler is installed before the first filter text, which needs it for parsing.
  view->SetFilterCompiler(CityFilters());
  view->Open();
  view->SetFilter("VILLE=PARIS");
  EXPECT_EQ(view->FieldByName("NOM").AsString(), "A");  // not filtered yet
  view->SetFiltered(true);
  EXPECT_EQ(view->FieldByName("NOM").AsString(), "B");  // A is filtered out: a neighbour
  view->Next();
  EXPECT_EQ(view->FieldByName("NOM").AsString(), "D");
  view->Next();
  EXPECT_TRUE(view->Eof());
  EXPECT_EQ(view->RecordCount(), 4);  // record order ignores the filter
  try {
    view->SetFilter("NOM=");
    ADD_FAILURE();
  } catch (const dbf::DbfError& e) {
    EXPECT_STREQ(e.what(), "bad filter");
  }
  EXPECT_EQ(view->Filter(), "VILLE=PARIS");  // a text that does not parse is not stored
  // The callback applies on top of the filter text: B passes with city PARIS and height 2, while D
  // has the city but fails with 4.
  view->OnFilterRecord = [](data::DataSet& d, bool& accept) { accept = d.FieldByName("TAILLE").AsInteger() < 4; };
  view->Refresh();
  EXPECT_EQ(view->FieldByName("NOM").AsString(), "B");
  view->SetFilter("VILLE=NICE");
  EXPECT_TRUE(view->IsEmpty());
  view->SetFiltered(false);
  // A, hidden by its city until now, can be reached again.
  EXPECT_EQ(view->FieldByName("NOM").AsString(), "A");
  view->Close();

  view->SetFilter("NOM=");  // closed: stored, parsed at the open
  view->SetFiltered(true);
  view->Open();
  EXPECT_EQ(view->Filter(), "");  // did not parse: dropped, and the open goes on
  // The callback is still set at this point, but A passes it with a height of 1.
  EXPECT_EQ(view->FieldByName("NOM").AsString(), "A");
}

TEST_F(DbfDataset, PathsLevelsAndIndexNamesWithoutAnIndex) {
  CreateTable();
  dbf::DbfDataset view;
  // A full path given as the table name is split into directory and file name.
  view.SetTableName((dir.path() / "Membres.dbf").string());
  EXPECT_EQ(view.TableName(), "Membres.dbf");
  EXPECT_EQ(view.FilePath(), dir.path().string() + "/");
  EXPECT_EQ(view.FilePathFull(), dir.path().string() + "/");
  view.SetTableLevel(5);
  // Level 5 is not taken over and reads back as 4, whereas 7 is kept until the open.
  EXPECT_EQ(view.TableLevel(), 4);
  view.SetTableLevel(7);
  EXPECT_EQ(view.TableLevel(), 7);
  view.IndexDefs() = {dbf::DbfIndexDef{"NOM", "NOM", dbf::ixExpression}};
  // The lower-case name finds the declared index whose expression is NOM.
  view.SetIndexFieldNames("nom");
  EXPECT_EQ(view.IndexName(), "NOM");  // kept until the open resolves it
  EXPECT_EQ(view.IndexFieldNames(), "NOM");
  view.Open();
  EXPECT_EQ(view.TableLevel(), 4);  // as found in the file
  EXPECT_EQ(view.IndexName(), "NOM");  // the declared tag was made at open
  view.SetIndexName("VILLE");
  EXPECT_EQ(view.IndexName(), "");  // no index holds it: record order
  // Without an index the view runs on the record-order cursor.
  EXPECT_NE(dynamic_cast<dbf::DbfCursor*>(view.Cursor()), nullptr);
  // The path cannot change while the table is open.
  EXPECT_THROW(view.SetFilePath("ailleurs"), data::DatabaseError);

  dbf::DbfDataset relative;
  relative.SetFilePath("donnees");
  std::string full = relative.FilePathFull();
  // A relative path is resolved to an absolute one; the directory is never created here.
  EXPECT_TRUE(std::filesystem::path(full).is_absolute());
  EXPECT_EQ(full.back(), '/');
  EXPECT_NE(full.find("donnees/"), std::string::npos);
}

TEST_F(DbfDataset, AnUnknownCodePageMakesTheDatasetReadOnly) {
  // A dBase VII table whose driver name says code page 9990, which nothing can convert.
  dbf_test::CreateTable(Table(), dataset_test::SmallDefs(), dbf::dvBase7).reset();
  // The record is added before the driver name is changed, because afterwards the dataset refuses
  // edits.
  AddMembers({{"A", "", 1}});
  std::string bytes = dbf_test::ReadAll(Table());
  // The name has 32 bytes in the header; clearing them first leaves no tail of a longer old name
  // behind the eight characters copied in.
  std::memset(bytes.data() + 32, 0, 32);
  std::memcpy(bytes.data() + 32, "DB9990US", 8);
  dbf_test::WriteAll(Table(), bytes);
  auto view = View();
  view->Open();
  EXPECT_EQ(view->TranslationMode(), 0);
  EXPECT_FALSE(view->CanModify());
  try {
    view->Edit();
    ADD_FAILURE();
  } catch (const data::DatabaseError& e) {
    EXPECT_STREQ(e.what(), data::MessageText(data::Message::DataSetReadOnly));
  }
  // The refused edit must not leave the dataset in another state, and reading still works.
  EXPECT_EQ(view->State(), DataSetState::Browse);
  EXPECT_EQ(view->FieldByName("NOM").AsString(), "A");
  view->Close();

  view->OnLanguageWarning = [](dbf::DbfDataset&, int& action) { action = 2; };  // treat as ANSI
  view->Open();
  EXPECT_EQ(view->TranslationMode(), 1);
  // This edit threw before; with the handler's choice it must go through.
  view->Edit();
  view->Cancel();
}

TEST_F(DbfDataset, EngineErrorsReachTheCallerAndTheDatasetStaysUsable) {
  // The same object is used for every attempt below, so each failed open must leave it able to
  // open again.
  auto view = View();
  try {
    view->Open();
    ADD_FAILURE();
  } catch (const dbf::DbfError& e) {
    EXPECT_EQ(std::string(e.what()), "Open: file not found: \"" + Table().string() + "\".");
  }
  EXPECT_FALSE(view->Active());

  CreateTable();
  std::string good = dbf_test::ReadAll(Table());
  std::string bad = good;
  bad[0] = 0x01;  // not a version byte
  dbf_test::WriteAll(Table(), bad);
  try {
    view->Open();
    ADD_FAILURE();
  } catch (const dbf::DbfError& e) {
    EXPECT_STREQ(e.what(), "Invalid DBF file.");
  }
  EXPECT_FALSE(view->Active());

  bad = good;
  // Bytes 8 and 9 are the two halves of the header size.
  bad[8] = bad[9] = 0;  // header size 0: abandoned silently
  dbf_test::WriteAll(Table(), bad);
  EXPECT_NO_THROW(view->Open());
  // No exception comes out, so a caller learns of the abandoned open only from Active().
  EXPECT_FALSE(view->Active());

  dbf_test::WriteAll(Table(), good);
  view->Open();
  EXPECT_TRUE(view->Active());
  view->Append();
  view->FieldByName("NOM").SetAsString("A");
  view->Post();
  EXPECT_EQ(view->RecordCount(), 1);
}

TEST_F(DbfDataset, AutoCreateMakesTheTableFromTheDeclaredFields) {
  dbf::DbfDataset view;
  view.SetFilePath(dir.path().string());
  view.SetTableName("Neuve.dbf");
  view.SetOpenMode(dbf::omAutoCreate);
  // These declared fields stand in for a file structure, as no table exists yet; the open creates
  // one from them.
  view.AddField("NOM", data::FieldType::String, 30);
  view.AddField("POIDS", data::FieldType::Float);
  view.AddField("NOTES", data::FieldType::Memo);
  view.Open();
  EXPECT_TRUE(std::filesystem::exists(dir / "Neuve.dbf"));
  // The memo field makes a memo file necessary beside the table.
  EXPECT_TRUE(std::filesystem::exists(dir / "Neuve.dbt"));
  view.Append();
  view.FieldByName("POIDS").SetAsFloat(72.5);
  view.FieldByName("NOTES").SetAsString("note");
  view.Post();
  EXPECT_EQ(view.FieldByName("POIDS").DisplayText(), "72,5");
  EXPECT_EQ(view.FieldByName("NOTES").AsString(), "note");

  dbf::DbfDataset refused;
  refused.SetFilePath(dir.path().string());
  refused.SetTableName("Jamais.dbf");
  refused.SetOpenMode(dbf::omAutoCreate);
  // Refusing the creation ends the open quietly: no exception, no file, and the dataset stays
  // inactive.
  refused.BeforeAutoCreate = [](dbf::DbfDataset&, bool& doCreate) { doCreate = false; };
  refused.Open();
  EXPECT_FALSE(refused.Active());
  EXPECT_FALSE(std::filesystem::exists(dir / "Jamais.dbf"));
}

}  // namespace
