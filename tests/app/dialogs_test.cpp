/*
 * Checks the two sets of dialogs the program can be given: the Qt ones that really open, and the
 * scripted ones that answer from a queue and record what was asked. A Qt dialog blocks its caller
 * until it closes, so each of those tests first leaves a callback with WhenModal, then makes the
 * call; the callback reads the open dialog, presses keys or buttons, and copies out what the test
 * checks afterwards. Turning the two steps round would leave the call waiting with nobody to
 * answer. The scripted tests need no callback: they queue answers and picks first, then compare
 * the results and the records.
 */
#include "ui/dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QPageLayout>
#include <QPageSize>
#include <QRadioButton>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <functional>

#include "pages/fixed_document.h"
#include "ui/picture_dialog.h"
#include "ui/preview_window.h"
#include "ui/scripted_dialogs.h"
#include "modal.h"
#include "support/temp_dir.h"

namespace app {
namespace {

using app_testing::WhenModal;

// What a message box showed, copied while it was open so that it can be checked once the box is
// gone. A test in which no box came up finds the defaults: empty texts, no icon and no buttons.
struct SeenBox {
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
};

// Records the box that comes up, then presses the button captioned `press` (empty: Escape).
std::shared_ptr<SeenBox> WatchBox(const QString& press) {
  // Shared between the caller and the callback, because the callback runs after this function has
  // returned; a reference to a local would dangle by then.
  auto seen = std::make_shared<SeenBox>();
  WhenModal([seen, press](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    // Another kind of modal window is left alone, and the caller then finds the defaults in seen.
    if (box == nullptr) return;
    seen->title = box->windowTitle();
    seen->text = box->text();
    seen->icon = box->icon();
    // The captions are read before anything is pressed, since pressing closes the box.
    for (QAbstractButton* b : box->buttons()) seen->buttons << b->text();
    if (press.isEmpty()) {
      QTest::keyClick(box, Qt::Key_Escape);
      return;
    }
    // The caption must match exactly, with its "&" or leading space: "Oui" would not press "&Oui".
    // With no match, nothing is pressed.
    for (QAbstractButton* b : box->buttons())
      if (b->text() == press) b->click();
  });
  return seen;
}

TEST(QtDialogs, QuestionIsConfirmationWithOuiAndNon) {
  ui::QtDialogs dialogs;
  // Set up before Ask, which returns once the box has been answered; seen is filled by the time
  // the checks below read it.
  auto seen = WatchBox("&Oui");
  EXPECT_TRUE(dialogs.Ask(nullptr, "Voulez-vous vraiment quitter le programme ?         "));
  EXPECT_EQ(seen->title, "Confirmation");
  // The trailing spaces belong to the message and must reach the box untrimmed.
  EXPECT_EQ(seen->text, "Voulez-vous vraiment quitter le programme ?         ");
  EXPECT_EQ(seen->icon, QMessageBox::Question);
  // Sorted so that the check is on which buttons there are, not on the order the box lists them
  // in.
  seen->buttons.sort();
  EXPECT_EQ(seen->buttons, QStringList({"&Non", "&Oui"}));

  WatchBox("&Non");
  EXPECT_FALSE(dialogs.Ask(nullptr, "Question ?"));
  WatchBox(QString());  // Escape is no
  EXPECT_FALSE(dialogs.Ask(nullptr, "Question ?"));
}

TEST(QtDialogs, NoticesCarryTheirCaptionIconAndOk) {
  struct Case {
    // A pointer to member lets one loop run the three notices, which share this signature; a
    // notice with other parameters would need a test of its own.
    void (ui::QtDialogs::*show)(QWidget*, const QString&);
    const char* title;
    QMessageBox::Icon icon;
  };
  const Case cases[] = {
      {&ui::QtDialogs::Inform, "Information", QMessageBox::Information},
      {&ui::QtDialogs::ShowError, "Erreur", QMessageBox::Critical},
      {&ui::QtDialogs::ReportFailure, " TATAMIX 2.0", QMessageBox::Critical},
  };
  ui::QtDialogs dialogs;
  for (const Case& c : cases) {
    // Watched anew for each notice, so that a box is compared with its own case and not with the
    // one before.
    auto seen = WatchBox("OK");
    (dialogs.*c.show)(nullptr, QString::fromUtf8("Le nom de l' adhérent est indispensable !   "));
    EXPECT_EQ(seen->title, QString::fromUtf8(c.title));
    EXPECT_EQ(seen->text, QString::fromUtf8("Le nom de l' adhérent est indispensable !   "));
    EXPECT_EQ(seen->icon, c.icon) << c.title;
    EXPECT_EQ(seen->buttons, QStringList({"OK"})) << c.title;
  }
}

// Questions and pickers draw on separate queues, so the two answers and two picks can be queued
// together. A question beyond the queue gets no, and a picker beyond it gets nothing, as if
// cancelled.
TEST(ScriptedDialogs, AnswersInOrderThenLeavesThingsAsTheyWere) {
  ui::ScriptedDialogs dialogs;
  dialogs.AnswerNext(true);
  dialogs.AnswerNext(false);
  dialogs.PickNext(QString("/tmp/a.jpg"));
  // A queued nullopt is a cancelled picker and uses up a place in the queue like any file name: it
  // goes to the save picker, and the folder picker after it finds the queue empty.
  dialogs.PickNext(std::nullopt);
  EXPECT_TRUE(dialogs.Ask(nullptr, "1"));
  EXPECT_FALSE(dialogs.Ask(nullptr, "2"));
  EXPECT_FALSE(dialogs.Ask(nullptr, "3"));
  EXPECT_EQ(dialogs.OpenFileName(nullptr, "Ouvrir", "/tmp", "*.jpg"), QString("/tmp/a.jpg"));
  EXPECT_EQ(dialogs.SaveFileName(nullptr, "Enregistrer", "/tmp/b.jpg", "*.jpg"), std::nullopt);
  EXPECT_EQ(dialogs.FolderName(nullptr, "Dossier", "/tmp"), std::nullopt);
  // True although one question and one picker too many were asked: it tells that nothing queued is
  // left over, not that the script was long enough.
  EXPECT_TRUE(dialogs.Exhausted());
  ASSERT_EQ(dialogs.boxes().size(), 3u);
  EXPECT_TRUE(dialogs.boxes()[1].scripted);
  // The flag tells a no that was queued, like the second box, from a no given for want of an
  // answer, like this third one.
  EXPECT_FALSE(dialogs.boxes()[2].scripted);
  ASSERT_EQ(dialogs.pickers().size(), 3u);
  EXPECT_EQ(dialogs.pickers()[0].kind, ui::PickerKind::Open);
  EXPECT_EQ(dialogs.pickers()[1].start, "/tmp/b.jpg");
  EXPECT_EQ(dialogs.pickers()[2].kind, ui::PickerKind::Folder);
}

// Two pages, each with its number as its one text.
pages::FixedDocument TwoPages() {
  std::vector<pages::Page> pages(2);
  for (int n = 0; n < 2; ++n) {
    pages::TextItem text;
    text.box = {20, 20, 80, 10};
    // The index counts from 0 and the text from 1, so the page at index 1 reads "Page 2"; the
    // tests below rely on that shift.
    text.text = "Page " + std::to_string(n + 1);
    pages[n].items.push_back(text);
  }
  return pages::FixedDocument(std::move(pages));
}

TEST(QtDialogs, ThePreviewIsTheModalPreviewWindowOfTheDocument) {
  pages::FixedDocument document = TwoPages();
  QPrinter printer;
  ui::QtDialogs dialogs;
  // Filled from inside the callback, because the window is at hand there. They can be captured by
  // reference since they outlive the Preview call during which the callback runs.
  QString title, count;
  bool modal = false;
  WhenModal([&](QWidget* widget) {
    auto* window = qobject_cast<ui::PreviewWindow*>(widget);
    // If something else came up, the title stays empty and modal stays false, so the checks after
    // the call fail and show it.
    if (window == nullptr) return;
    title = window->windowTitle();
    modal = window->isModal();
    count = window->findChild<QLabel*>("PageCountLabel")->text();
  });
  dialogs.Preview(nullptr, document, printer);
  EXPECT_EQ(title, QString::fromUtf8(" Aperçu avant impression"));
  EXPECT_TRUE(modal);
  EXPECT_EQ(count, "Page 1 sur 2");
}

TEST(ScriptedDialogs, RecordsEachPreviewAndCanWriteItAsPdf) {
  testing_support::TempDir dir;
  pages::FixedDocument document = TwoPages();
  QPrinter printer;
  ui::ScriptedDialogs dialogs;
  const QString pdf = QString::fromStdString((dir / "apercu.pdf").string());
  // Must come before Preview, which writes the PDF as it records the document.
  dialogs.RenderPreviewsTo(pdf);
  dialogs.Preview(nullptr, document, printer);
  ASSERT_EQ(dialogs.previews().size(), 1u);
  const ui::ShownPreview& shown = dialogs.previews()[0];
  EXPECT_EQ(shown.title, QString::fromUtf8(" Aperçu avant impression"));
  EXPECT_EQ(shown.pageCount, 2);
  // Compares addresses: the preview must be given the caller's own printer, not a copy of its
  // settings.
  EXPECT_EQ(shown.printer, &printer);
  // Texts takes a page index from 0, so 1 is the second page; without an index it gives the texts
  // of the whole document in page order.
  EXPECT_EQ(shown.Texts(1), std::vector<std::string>{"Page 2"});
  EXPECT_EQ(shown.Texts(), (std::vector<std::string>{"Page 1", "Page 2"}));
  EXPECT_GT(std::filesystem::file_size(dir / "apercu.pdf"), 0u);
  ASSERT_EQ(dialogs.pickers().size(), 1u);
  // A preview is also recorded among the pickers, so a test that counts pickers must allow for it.
  EXPECT_EQ(dialogs.pickers()[0].kind, ui::PickerKind::PrintPreview);
}

}  // namespace
}  // namespace app

namespace app {
namespace {

TEST(QtDialogs, ThePictureDialogPreviewsThePictureSelected) {
  testing_support::TempDir dir;
  const QString photo = QString::fromStdString((dir / "photo.jpg").string());
  const QString wide = QString::fromStdString((dir / "wide.jpg").string());
  const QString text = QString::fromStdString((dir / "notes.jpg").string());
  // One picture is taller than wide and the other wider than tall, so that the height limits the
  // first and the width the second.
  QImage portrait(120, 300, QImage::Format_RGB888);
  portrait.fill(QColor(200, 30, 30));
  ASSERT_TRUE(portrait.save(photo, "JPG"));
  QImage landscape(640, 480, QImage::Format_RGB888);
  landscape.fill(QColor(30, 30, 200));
  ASSERT_TRUE(landscape.save(wide, "JPG"));
  {
    // Plain text under a .jpg name: it gets past the dialog's filter and can be refused only by
    // its contents. The enclosing braces close the file, so its bytes are written out before the
    // dialog reads it.
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a picture");
  }

  ui::QtDialogs dialogs;
  std::vector<QSize> previews;
  WhenModal([&](QWidget* modal) {
    auto* dialog = dynamic_cast<ui::PictureFileDialog*>(modal);
    // A failed ASSERT inside a lambda leaves the lambda and not the test, which is why the number
    // of previews is asserted again at the end.
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), " Importer une image");
    // The user types each name into the dialog's name box (a click in the list fills it too).
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    for (const char* file : {"photo.jpg", "wide.jpg", "notes.jpg"}) {
      // Selecting the old name makes the typed one replace it; otherwise the names would run
      // together.
      name->selectAll();
      QTest::keyClicks(name, file);
      // Lets the dialog handle what was typed before its preview is read.
      QApplication::processEvents();
      const QPixmap shown = dialog->Preview()->pixmap();
      // A missing picture is recorded as a default QSize, which is not valid, so the text file
      // still takes its place in the list and the indexes below hold.
      previews.push_back(shown.isNull() ? QSize() : shown.size());
    }
    EXPECT_TRUE(dialog->Preview()->isVisible());
    name->selectAll();
    QTest::keyClicks(name, "photo.jpg");
    QTest::keyClick(name, Qt::Key_Return);
  });
  const std::optional<QString> chosen =
      dialogs.OpenPictureName(nullptr, " Importer une image", QString::fromStdString(dir.path().string()),
                              " JPEG Formats (*.JPG *.jpg *.jpeg)");
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(*chosen, photo);
  // Scaled down into the pane, proportions kept; nothing for a file that is no picture.
  ASSERT_EQ(previews.size(), 3u);
  // The pane allows 160 by 160. The height decides for 120 by 300: 160/300 of 120 is 64. For 640
  // by 480 the width decides: a quarter of each side gives 160 by 120.
  EXPECT_EQ(previews[0], QSize(64, 160));
  EXPECT_EQ(previews[1], QSize(160, 120));
  EXPECT_FALSE(previews[2].isValid());
}

// Return takes the default button: " Oui" for an ordinary question, " Non" for one whose yes
// destroys something; Escape withdraws a question that can be withdrawn.
TEST(QtDialogs, DefaultAndEscapeButtonsOfTheThreeQuestions) {
  struct Case {
    const char* name;
    std::function<ui::Answer(ui::QtDialogs&)> ask;
    Qt::Key key;
    ui::Answer expected;
    QStringList buttons;
  };
  // Turns the yes or no of Ask into the three-valued answer, so that the table can hold the
  // two-way and three-way questions together.
  auto ask = [](ui::QtDialogs& d) { return d.Ask(nullptr, "?") ? ui::Answer::kYes : ui::Answer::kNo; };
  auto askNo = [](ui::QtDialogs& d) { return d.AskNoByDefault(nullptr, "?") ? ui::Answer::kYes : ui::Answer::kNo; };
  auto three = [](ui::QtDialogs& d) { return d.AskYesNoCancel(nullptr, "?"); };
  const QStringList two = {"&Non", "&Oui"};
  // The cautious question has captions with a leading space in place of the "&", so it can't share
  // the list above.
  const QStringList cautious = {" Non", " Oui"};
  const QStringList withCancel = {"&Non", "&Oui", "Annuler"};
  const Case cases[] = {
      {"ask, Return", ask, Qt::Key_Return, ui::Answer::kYes, two},
      {"ask default no, Return", askNo, Qt::Key_Return, ui::Answer::kNo, cautious},
      {"ask default no, Escape", askNo, Qt::Key_Escape, ui::Answer::kNo, cautious},
      {"yes no cancel, Return", three, Qt::Key_Return, ui::Answer::kYes, withCancel},
      {"yes no cancel, Escape", three, Qt::Key_Escape, ui::Answer::kCancel, withCancel},
  };
  ui::QtDialogs dialogs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList buttons;
    // The key is copied into the callback, while buttons is taken by reference and is filled
    // during the call below.
    WhenModal([&buttons, key = c.key](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      if (box == nullptr) return;
      for (QAbstractButton* b : box->buttons()) buttons << b->text();
      QTest::keyClick(box, key);
    });
    EXPECT_EQ(c.ask(dialogs), c.expected);
    // Sorting goes by character code and "&" comes before the letters, so "Annuler" ends up last,
    // as the expected list has it.
    buttons.sort();
    EXPECT_EQ(buttons, c.buttons);
  }
  // " Non" answers no in the three.
  WatchBox("&Non");
  EXPECT_EQ(dialogs.AskYesNoCancel(nullptr, "?"), ui::Answer::kNo);
}

TEST(QtDialogs, TheSavePickerAsksBeforeReplacingAFileWithNoTheDefault) {
  testing_support::TempDir dir;
  const QString existing = QString::fromStdString((dir.path() / "Tatamix.htm").string());
  {
    QFile file(existing);
    // Opening for writing is enough to create the file. It stays empty, and the braces close it
    // before the picker meets it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  ui::QtDialogs dialogs;
  QString question;
  // The picker chooses the existing file; Return on the question keeps it, so the picker comes
  // back, and is cancelled.
  int pickers = 0;
  std::function<void(QWidget*)> pick = [&](QWidget* modal) {
    auto* picker = qobject_cast<QFileDialog*>(modal);
    if (picker == nullptr) return;
    // The count tells the first picker, which goes on to choose the file, from a second one, which
    // is cancelled at once.
    if (++pickers == 2) return picker->reject();
    // Left in place before the picker is accepted, because the question comes up from within that
    // accept.
    WhenModal([&question](QWidget* box) {
      if (auto* b = qobject_cast<QMessageBox*>(box)) {
        question = b->text();
        QTest::keyClick(b, Qt::Key_Return);
      }
      // The last link of the chain: once the question has kept the file, this waits for the picker
      // to come back and cancels it, which ends SaveFileName with no name.
      WhenModal([](QWidget* again) {
        if (auto* p = qobject_cast<QFileDialog*>(again)) p->reject();
      });
    });
    picker->selectFile(existing);
    // QFileDialog declares accept() protected, so it is called through QDialog, where it is
    // public. The call is virtual and still runs the file dialog's own version.
    static_cast<QDialog*>(picker)->accept();
  };
  WhenModal(pick);
  EXPECT_EQ(dialogs.SaveFileName(nullptr, "Enregistrer", existing, "HTM (*.htm)"), std::nullopt);
  EXPECT_EQ(question, QString::fromUtf8("Le fichier « %1 » existe déjà.\nVoulez-vous le remplacer ?").arg(existing));
}

TEST(QtDialogs, ThePageSetUpWritesPaperOrientationAndMarginsOnlyWhenConfirmed) {
  QPrinter printer;
  // A known start that differs from what is typed below in paper, orientation and margin, so that
  // a change to any of the three shows.
  printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter));
  ui::QtDialogs dialogs;
  // The refused round must come first: both use the same printer, and after a confirmed one it
  // would hold A5 where the refused round expects A4.
  for (bool confirm : {false, true}) {
    SCOPED_TRACE(confirm);
    QString title;
    WhenModal([&title, confirm](QWidget* modal) {
      auto* dialog = qobject_cast<QDialog*>(modal);
      if (dialog == nullptr) return;
      title = dialog->windowTitle();
      auto* paper = dialog->findChild<QComboBox*>("PaperBox");
      ASSERT_NE(paper, nullptr);
      // Looked up by Qt's own name for the size, so the test doesn't depend on where A5 stands in
      // the list.
      paper->setCurrentIndex(paper->findText(QPageSize::name(QPageSize::A5)));
      dialog->findChild<QRadioButton*>("LandscapeButton")->setChecked(true);
      // Typed with the decimal comma, whatever the machine's locale.
      auto* left = dialog->findChild<QDoubleSpinBox*>("LeftMarginBox");
      left->selectAll();
      QTest::keyClicks(left, "12,5");
      // Makes the box turn the typed text into its value now, without waiting for it to lose the
      // focus.
      left->interpretText();
      EXPECT_NE(dialog->findChild<QComboBox*>("PrinterBox"), nullptr);
      // The same changes were made in both rounds, so the way the dialog closes is the one
      // difference between them.
      if (confirm)
        dialog->accept();
      else
        dialog->reject();
    });
    EXPECT_EQ(dialogs.PageSetup(nullptr, QString::fromUtf8(" Configurer l' impression"), printer), confirm);
    EXPECT_EQ(title, QString::fromUtf8(" Configurer l' impression"));
    const QPageLayout layout = printer.pageLayout();
    EXPECT_EQ(layout.pageSize().id(), confirm ? QPageSize::A5 : QPageSize::A4);
    EXPECT_EQ(layout.orientation(), confirm ? QPageLayout::Landscape : QPageLayout::Portrait);
    // The "12,5" typed must arrive as 12.5 millimetres when confirmed; when refused, the margin is
    // still the 0 it started with.
    EXPECT_DOUBLE_EQ(layout.margins(QPageLayout::Millimeter).left(), confirm ? 12.5 : 0.0);
  }
}

}  // namespace
}  // namespace app
