// The member grid over the dataset and the photo box with real pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "ui/db_edit.h"
#include "ui/db_grid.h"
#include "ui/db_image.h"
#include "members/member_messages.h"
#include "members/photo.h"
#include "support/jpeg_maker.h"
#include "widgets_fixture.h"

namespace ui {
namespace {

using widgets_test::WidgetFixture;

// Drives DbGrid and DbImage over the fixture's dataset and checks that widget and data stay in
// step: rows, selection and typing for the grid, stored bytes, decoding and clipboard for the
// photo box. A test opens or fills the table, calls MakeGrid or MakeBox, then acts on the widget
// or on `view`. The grid may catch up with a post, delete or cancel only when the event loop
// turns, so processEvents stands before such checks.
struct GridTest : WidgetFixture {
  // The grid gets `window` as its parent, so Qt deletes it and the raw pointer needs no delete.
  // The event loop turn at the end lets the layout settle before a test asks for cell rectangles.
  void MakeGrid() {
    grid = new DbGrid(&window);
    grid->SetDataSource(&source);
    grid->SetColumns({{"NUMERO", 20}, {"NOM", 140}, {"PRENOM", 111}});
    grid->Model().SetIconColumn(0, QPixmap(16, 16));
    grid->resize(300, 300);
    QApplication::processEvents();
  }
  // Asks the model rather than the painted view, so a row scrolled out of sight can be read too.
  QString Cell(int row, int column) { return grid->model()->index(row, column).data().toString(); }
  DbGrid* grid = nullptr;
};

TEST_F(GridTest, RowsFollowTheDatasetBothWays) {
  Open({{"ALBERT", "Anne"}, {"BRUNO", "Bob"}, {"CLAUDE", "Carl"}});
  MakeGrid();
  ASSERT_EQ(grid->model()->rowCount(), 3);
  EXPECT_EQ(Cell(1, 1), "BRUNO");
  EXPECT_EQ(Cell(1, 2), "Bob");
  EXPECT_FALSE(grid->model()->index(1, 0).data().isValid());  // the icon column shows no text
  EXPECT_EQ(grid->currentIndex().row(), 0);
  // Here the dataset moves and the grid follows; further down the click and the Down key move the
  // grid and the dataset follows.
  view.Last();
  EXPECT_EQ(grid->currentIndex().row(), 2);

  Focus(grid);
  // visualRect answers in viewport coordinates, which is why the click below goes to the viewport
  // and not to the grid itself.
  QRect cell = grid->visualRect(grid->model()->index(1, 1));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(Field("NOM"), "BRUNO");
  EXPECT_FALSE(grid->model()->flags(grid->model()->index(1, 1)) & Qt::ItemIsEditable);
  QTest::keyClick(grid, Qt::Key_Down);
  EXPECT_EQ(Field("NOM"), "CLAUDE");
}

TEST_F(GridTest, PostedChangesShowAfterTheEventLoopTurns) {
  Open({{"ALBERT", "Anne"}, {"BRUNO", "Bob"}});
  MakeGrid();
  view.Append();
  view.FieldByName("NOM").SetAsString("ZOE");
  EXPECT_EQ(grid->model()->rowCount(), 3);
  EXPECT_EQ(Cell(2, 1), "ZOE");  // the pending insert shows at once
  view.Post();
  QApplication::processEvents();
  EXPECT_EQ(grid->model()->rowCount(), 3);
  EXPECT_EQ(grid->currentIndex().row(), 2);
  view.First();
  view.Delete();
  QApplication::processEvents();
  EXPECT_EQ(grid->model()->rowCount(), 2);
  // Which row becomes current after the delete is left open; the grid and the dataset only have to
  // agree on it.
  EXPECT_EQ(Cell(grid->currentIndex().row(), 1).toStdString(), Field("NOM"));
}

// Moving the focus to another widget of the window is what cancels the insert. Nothing was typed
// into the new row, so the dataset returns to Browse and only the stored member is left in the
// grid.
TEST_F(GridTest, LeavingTheGridCancelsAnUntouchedInsert) {
  Open({{"ALBERT", "Anne"}});
  MakeGrid();
  auto* box = new DbEdit(&window);
  Focus(grid);
  view.Insert();
  Focus(box);
  EXPECT_EQ(view.State(), data::DataSetState::Browse);
  QApplication::processEvents();
  EXPECT_EQ(grid->model()->rowCount(), 1);
}

TEST_F(GridTest, TenThousandMembersAreListed) {
  view.Open();
  for (int i = 0; i < 10000; ++i) {
    view.Append();
    // Counting from 10000 gives each name five digits, so alphabetical order and order of entry
    // agree and row i holds M followed by 10000 + i: row 5000 is M15000.
    view.FieldByName("NOM").SetAsString("M" + std::to_string(10000 + i));
    view.Post();
  }
  view.First();
  MakeGrid();
  ASSERT_EQ(grid->model()->rowCount(), 10000);
  grid->selectRow(5000);
  EXPECT_EQ(Field("NOM"), "M15000");
  EXPECT_EQ(Cell(9999, 1), "M19999");
}

TEST_F(GridTest, RowsAreReadWhenShownAndTheEditedOnesFollowTheTyping) {
  view.Open();
  for (int i = 0; i < 3000; ++i) {
    view.Append();
    view.FieldByName("NOM").SetAsString("M" + std::to_string(10000 + i));
    view.Post();
  }
  view.First();
  MakeGrid();
  ASSERT_EQ(grid->model()->rowCount(), 3000);
  EXPECT_EQ(Cell(0, 1), "M10000");
  {
    // Another holder renames the last member: the grid has not read that row yet, so it
    // shows the name as it is when the row is first shown.
    dbf::DbfDataset other;
    // Opens the same table file through the fixture's folder. The block ends this second dataset
    // before the grid scrolls to the row it changed.
    other.SetFilePath(dir.path().string());
    other.SetTableName("Tatamix.dbf");
    other.Open();
    other.Last();
    other.Edit();
    other.FieldByName("NOM").SetAsString("RENOMME");
    other.Post();
  }
  // Brings the last rows into view, and the event loop turn lets the grid paint them.
  grid->scrollToBottom();
  QApplication::processEvents();
  EXPECT_EQ(Cell(2999, 1), "RENOMME");
  EXPECT_EQ(Cell(2998, 1), "M12998");

  // The row being edited shows the typing, before and after the post.
  grid->selectRow(1500);
  // The edits below go to the current record, so the test stops here if the selection did not move
  // the dataset to row 1500 (10000 + 1500).
  ASSERT_EQ(Field("NOM"), "M11500");
  view.Edit();
  view.FieldByName("NOM").SetAsString("TAPE");
  EXPECT_EQ(Cell(1500, 1), "TAPE");
  EXPECT_EQ(Cell(1501, 1), "M11501");
  view.Post();
  QApplication::processEvents();
  EXPECT_EQ(Cell(1500, 1), "TAPE");
  EXPECT_EQ(grid->currentIndex().row(), 1500);

  // An insert shows before the active record with what is typed; cancelled, the rows are back.
  view.Insert();
  view.FieldByName("NOM").SetAsString("NOUVEAU");
  // 3000 stored rows and the pending one, which takes row 1500 and pushes TAPE down to 1501.
  ASSERT_EQ(grid->model()->rowCount(), 3001);
  EXPECT_EQ(Cell(1500, 1), "NOUVEAU");
  EXPECT_EQ(Cell(1501, 1), "TAPE");
  view.Cancel();
  QApplication::processEvents();
  ASSERT_EQ(grid->model()->rowCount(), 3000);
  EXPECT_EQ(Cell(1500, 1), "TAPE");
  EXPECT_EQ(Cell(2999, 1), "RENOMME");
}

// --- photo box --------------------------------------------------------------------------

std::string MakeJpeg(int width, int height) {
  // The coordinates are taken modulo 256 to fit a byte, so in a picture 640 wide the red ramp
  // starts again at x = 256 and x = 512.
  return testing_support::MakeJpeg(width, height, [](int x, int y) {
    return testing_support::Rgb{static_cast<uint8_t>(x % 256), static_cast<uint8_t>(y % 256), 128};
  });
}

// A file that cannot be opened reads as an empty string, so a missing export shows up as a
// mismatch. Binary mode keeps the comparison byte for byte.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  // The stream is a temporary and closes at the end of this statement, so the bytes are written
  // out before the caller loads the file.
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Adds the photo box, bound to IMAGEKAR, and the decoder it needs to show or take a picture.
struct PhotoTest : WidgetFixture {
  void MakeBox() {
    box = new DbImage(&window);
    box->SetDataSource(&source);
    box->SetDataField("IMAGEKAR");
    box->SetDecoder(&decoder);
    box->resize(122, 131);
  }
  const members::PhotoDecoder decoder;
  DbImage* box = nullptr;
};

TEST_F(PhotoTest, InsertedJpegIsStoredAndExportedUnchanged) {
  Open({{"DUPONT", "Jean"}, {"MARTIN", "Paul"}});
  MakeBox();
  EXPECT_FALSE(box->HasPicture());
  std::string jpeg = MakeJpeg(640, 480);
  WriteFile(dir / "photo.jpg", jpeg);
  ASSERT_TRUE(box->LoadFromFile(dir / "photo.jpg"));
  EXPECT_EQ(view.State(), data::DataSetState::Edit);
  view.Post();
  // Going to the second member, who has no photo, and back shows that the picture belongs to the
  // record and not to the box.
  view.Next();
  EXPECT_FALSE(box->HasPicture());
  view.First();
  ASSERT_TRUE(box->HasPicture());
  EXPECT_EQ(box->Picture().size(), QSize(640, 480));
  // The field must hold the file's own bytes. Decoding and compressing the picture again would
  // change them and lose quality.
  EXPECT_EQ(box->Link().StoredBytes(), jpeg);
  ASSERT_TRUE(members::ExportPhoto(dir / "DUPONT Jean.jpg", box->Link().StoredBytes(), box->HasPicture()));
  EXPECT_EQ(ReadFile(dir / "DUPONT Jean.jpg"), jpeg);
  box->grab();  // paints the central part without complaint
}

TEST_F(PhotoTest, WithoutDecoderTheBoxStaysBlankAndTakesNoPicture) {
  Open({{"DUPONT", "Jean"}});
  MakeBox();
  WriteFile(dir / "p.jpg", MakeJpeg(20, 20));
  ASSERT_TRUE(box->LoadFromFile(dir / "p.jpg"));
  view.Post();
  box->SetDecoder(nullptr);
  EXPECT_FALSE(box->HasPicture());
  EXPECT_TRUE(box->Picture().isNull());
  // Both calls are refused before an edit begins, so the dataset is still in Browse afterwards.
  EXPECT_FALSE(box->LoadFromFile(dir / "p.jpg"));
  EXPECT_FALSE(box->ClearPicture());
  EXPECT_EQ(view.State(), data::DataSetState::Browse);
  box->SetDecoder(&decoder);  // the stored picture shows again
  EXPECT_EQ(box->Picture().size(), QSize(20, 20));
}

TEST_F(PhotoTest, UnreadablePictureKeepsThePreviousOne) {
  Open({{"DUPONT", "Jean"}});
  MakeBox();
  std::string jpeg = MakeJpeg(40, 30);
  WriteFile(dir / "good.jpg", jpeg);
  WriteFile(dir / "bad.jpg", "this is no picture at all");
  box->LoadFromFile(dir / "good.jpg");
  view.Post();
  // The dataset is already in Edit when the unreadable file is refused, but the field has not been
  // touched: the box still shows 40 × 30, and the post writes the old bytes back.
  EXPECT_THROW(box->LoadFromFile(dir / "bad.jpg"), members::MemberError);
  EXPECT_EQ(view.State(), data::DataSetState::Edit);
  EXPECT_EQ(box->Picture().size(), QSize(40, 30));
  view.Post();
  EXPECT_EQ(box->Link().StoredBytes(), jpeg);
}

TEST_F(PhotoTest, PastedBitmapIsStoredAsBitmapFileImage) {
  Open({{"DUPONT", "Jean"}});
  MakeBox();
  QImage image(12, 7, QImage::Format_RGB32);
  image.fill(QColor(10, 200, 30));
  QApplication::clipboard()->setImage(image);
  ASSERT_TRUE(box->PasteFromClipboard());
  view.Post();
  std::string stored = box->Link().StoredBytes();
  ASSERT_GE(stored.size(), 2u);
  // Bitmap files begin with the letters BM. The clipboard hands over an image without a file
  // header, so the header has to be made when the picture is stored.
  EXPECT_EQ(stored.substr(0, 2), "BM");
  view.Refresh();
  EXPECT_EQ(box->Picture().size(), QSize(12, 7));
  // An exact colour can be expected because the bitmap keeps its pixels without loss; a JPEG could
  // come back slightly different.
  EXPECT_EQ(box->Picture().pixelColor(3, 3), QColor(10, 200, 30));

  QApplication::clipboard()->setText("texte");
  EXPECT_FALSE(box->PasteFromClipboard());  // text: nothing, no message
  EXPECT_EQ(view.State(), data::DataSetState::Browse);
}

TEST_F(PhotoTest, CutClearsTheFieldAndCancelBringsItBack) {
  Open({{"DUPONT", "Jean"}});
  MakeBox();
  std::string jpeg = MakeJpeg(20, 20);
  WriteFile(dir / "p.jpg", jpeg);
  box->LoadFromFile(dir / "p.jpg");
  view.Post();
  // The cut fills the clipboard and empties the field within an edit that is not posted yet, which
  // is why the cancel below can bring the bytes back.
  ASSERT_TRUE(box->CutToClipboard());
  EXPECT_FALSE(box->HasPicture());
  EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(20, 20));
  EXPECT_EQ(box->Link().StoredBytes(), "");
  // Without a picture the export answers false and creates no file, not even an empty one.
  EXPECT_FALSE(members::ExportPhoto(dir / "none.jpg", box->Link().StoredBytes(), box->HasPicture()));
  EXPECT_FALSE(std::filesystem::exists(dir / "none.jpg"));
  view.Cancel();
  EXPECT_TRUE(box->HasPicture());
  EXPECT_EQ(box->Link().StoredBytes(), jpeg);
}

TEST_F(PhotoTest, ContextMenuKeysWinWhileTheBoxHasTheFocus) {
  Open({{"DUPONT", "Jean"}});
  MakeBox();
  // Two actions claim Ctrl+C: the sheet's with Qt's default window-wide context, the photo's for
  // the box alone. Counting both shows that one key press reaches the photo's action once and the
  // sheet's not at all.
  int sheetCopies = 0, photoCopies = 0;
  auto* sheet = new QAction(&window);
  sheet->setShortcut(QKeySequence("Ctrl+C"));
  window.addAction(sheet);
  QObject::connect(sheet, &QAction::triggered, [&] { ++sheetCopies; });
  auto* photo = new QAction(box);
  photo->setShortcut(QKeySequence("Ctrl+C"));
  // Limits the shortcut to the time the box itself has the focus, so elsewhere in the window
  // Ctrl+C is left to the sheet.
  photo->setShortcutContext(Qt::WidgetShortcut);
  box->addAction(photo);
  QObject::connect(photo, &QAction::triggered, [&] { ++photoCopies; });
  Focus(box);
  QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(photoCopies, 1);
  EXPECT_EQ(sheetCopies, 0);
}

}  // namespace
}  // namespace ui
