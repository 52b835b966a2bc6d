// The window's exports show the box printing shows: a bar over the rows, no cancel button,
// modal to the window, gone once the export ends.
#include "app/export_progress.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QWidget>

namespace app {
namespace {

TEST(ExportProgress, ABarOverTheRowsWithoutCancelWhileTheExportRuns) {
  QWidget window;
  ExportProgress progress(&window, QStringLiteral("Exportation en cours…"));
  EXPECT_EQ(progress.Box(), nullptr);
  // The component's caption and size are its own window's, which the program never shows.
  progress.Show("Exporting DataSet", "Processing...", 300, 80, 40);
  QProgressDialog* box = progress.Box();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->objectName(), "ExportProgress");
  EXPECT_EQ(box->labelText(), "Exportation en cours…");
  EXPECT_EQ(box->maximum(), 40);
  EXPECT_EQ(box->minimumDuration(), 500);
  EXPECT_EQ(box->windowModality(), Qt::WindowModal);
  EXPECT_EQ(box->parentWidget(), &window);
  EXPECT_TRUE(box->findChildren<QPushButton*>().isEmpty()) << "an export cannot be cancelled half-way";
  progress.SetPosition(10);
  EXPECT_EQ(box->value(), 10);
  progress.Hide();
  EXPECT_EQ(progress.Box(), nullptr);
  progress.SetPosition(20);  // after the end: nothing to move
}

}  // namespace
}  // namespace app
