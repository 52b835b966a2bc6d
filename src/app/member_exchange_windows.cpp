/*
 * Builds two dialogs, one that brings a sheet of members into the club's table and one that writes
 * chosen member columns to a file. In the import window, OpenFile reads the sheet and offers a
 * field for each column, Check turns sheet and choices into plan_, and Import writes that plan;
 * changing the file or a column's field throws the plan away, so what is written is what was last
 * checked. In the export window a column name sits in one of two lists, and the order of the
 * right-hand list is the order of the file. Errors thrown by the club and member code are caught
 * here and shown as text.
 */
#include "app/member_exchange_windows.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/user_settings.h"
#include "club/import_texts.h"
#include "club/register_columns.h"
#include "dbf/dataset/dbf_dataset.h"
#include "members/column_export.h"
#include "members/member_schema.h"
#include "members/member_views.h"
#include "platform/codepage.h"
#include "platform/text.h"
#include "ui/dialogs.h"

namespace app {
namespace {

namespace texts = club::import_texts;

// Texts are held as UTF-8 bytes outside Qt and as QString inside it. These two overloads do the
// crossing, for literals and for std::string alike.
QString Utf8(const char* text) { return QString::fromUtf8(text); }
QString Utf8(const std::string& text) { return QString::fromStdString(text); }
// The placeholders are filled while the text is still UTF-8, then the whole is converted once. The
// arguments are views, often of std::to_string temporaries; those live until the caller's full
// expression ends, and the QString returned holds its own copy.
QString Fill(const char* pattern, std::initializer_list<std::string_view> args) {
  return Utf8(platform::FillPlaceholders(pattern, args));
}

// The object name repeats the name of the member that holds the button, so findChild can reach it.
// The parent owns the button and deletes it.
QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(Utf8(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

// The member fields a column can go to, "" (none) first.
QStringList FieldChoices() {
  // The "ignored" entry must stay at index 0: Fields() reads index 0 as no field, and OpenFile
  // falls back to it when it has no guess.
  QStringList choices{Utf8(texts::kIgnored)};
  // Blob fields are left out, so a column of the sheet cannot be sent to one. The name is a view
  // with no promised terminating zero, hence the explicit length.
  for (const members::MemberField& f : members::MemberFields())
    if (f.kind != members::FieldKind::kBlob) choices << QString::fromLatin1(f.name.data(), static_cast<int>(f.name.size()));
  return choices;
}

// Counts data rows only; the header line comes on top of it, so at most 11 rows of the sheet are
// shown.
constexpr int kPreviewRows = 10;

// Every column the export offers: the member fields, then the club register's.
QStringList ExportColumnNames() {
  // This order is also the order of the left-hand list in the export window, and Remove() walks it
  // to find where a column goes back. Changing it here changes both together.
  QStringList names;
  for (std::string_view f : members::ExportableFields()) names << QString::fromLatin1(f.data(), static_cast<int>(f.size()));
  for (const std::string& r : club::RegisterColumnNames()) names << QString::fromStdString(r);
  return names;
}

}  // namespace

// --- Import ---

ImportWindow::ImportWindow(std::filesystem::path folder, ui::Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), folder_(std::move(folder)), dialogs_(dialogs) {
  setObjectName(QStringLiteral("ImportForm"));
  setWindowTitle(Utf8(texts::kTitle));
  resize(760, 560);
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  ButtonFichier = Button(this, "ButtonFichier", texts::kChooseFile);
  LabelFichier = new QLabel(this);
  LabelFichier->setObjectName(QStringLiteral("LabelFichier"));
  top->addWidget(ButtonFichier);
  top->addWidget(LabelFichier, 1);
  layout->addLayout(top);
  TableColonnes = new QTableWidget(this);
  TableColonnes->setObjectName(QStringLiteral("TableColonnes"));
  TableColonnes->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(TableColonnes, 2);
  auto* choice = new QHBoxLayout;
  auto* label = new QLabel(Utf8(texts::kDuplicates), this);
  label->setObjectName(QStringLiteral("LabelDoublons"));
  ComboDoublons = new QComboBox(this);
  ComboDoublons->setObjectName(QStringLiteral("ComboDoublons"));
  ComboDoublons->addItems({Utf8(texts::kSkip), Utf8(texts::kUpdate), Utf8(texts::kAdd)});
  ButtonVerifier = Button(this, "ButtonVerifier", texts::kCheck);
  choice->addWidget(label);
  choice->addWidget(ComboDoublons);
  choice->addStretch();
  choice->addWidget(ButtonVerifier);
  layout->addLayout(choice);
  ListeResultats = new QTreeWidget(this);
  ListeResultats->setObjectName(QStringLiteral("ListeResultats"));
  ListeResultats->setRootIsDecorated(false);
  ListeResultats->setHeaderLabels({Utf8(texts::kRowColumn), Utf8(texts::kOutcomeColumn), Utf8(texts::kWhyColumn)});
  layout->addWidget(ListeResultats, 3);
  LabelResume = new QLabel(this);
  LabelResume->setObjectName(QStringLiteral("LabelResume"));
  LabelResume->setWordWrap(true);
  layout->addWidget(LabelResume);
  Progression = new QProgressBar(this);
  Progression->setObjectName(QStringLiteral("Progression"));
  Progression->setVisible(false);
  layout->addWidget(Progression);
  auto* buttons = new QHBoxLayout;
  ButtonImporter = Button(this, "ButtonImporter", texts::kImport);
  ButtonFermer = Button(this, "ButtonFermer", texts::kClose);
  buttons->addStretch();
  buttons->addWidget(ButtonImporter);
  buttons->addWidget(ButtonFermer);
  layout->addLayout(buttons);

  // Checking needs a sheet and importing needs a plan, and neither exists yet. OpenFile enables
  // the first button, Check the second.
  ButtonVerifier->setEnabled(false);
  ButtonImporter->setEnabled(false);
  connect(ButtonFichier, &QPushButton::clicked, this, [this] { ChooseFile(); });
  connect(ButtonVerifier, &QPushButton::clicked, this, [this] { Check(); });
  // The choice for duplicates is part of the plan, so a plan already on screen is worked out again
  // at once. Without a plan there is nothing to refresh, and the new choice is read at the next
  // Check.
  connect(ComboDoublons, &QComboBox::currentIndexChanged, this, [this] {
    if (plan_) Check();
  });
  connect(ButtonImporter, &QPushButton::clicked, this, [this] { Import(); });
  connect(ButtonFermer, &QPushButton::clicked, this, &QDialog::reject);
  // An interrupted import is completed before another one.
  try {
    // The counts are taken from the pending plan before ResumeImport runs. With 50 rows of which
    // 20 are marked stored, the text is given 20 and 30. The label is set first, so it stays if
    // the resume succeeds and is replaced by the error if it throws.
    if (std::optional<club::ImportPlan> pending = club::PendingImport(folder_)) {
      int stored = 0;
      for (const club::ImportRow& row : pending->rows) stored += row.stored;
      LabelResume->setText(Fill(texts::kResumed, {std::to_string(stored), std::to_string(pending->rows.size() - stored)}));
      club::ResumeImport(folder_);
      // Set after the resume has returned, so the caller refreshes its views even if the user
      // closes the window without importing anything else.
      written_ = true;
    }
  } catch (const std::exception& e) {
    LabelResume->setText(QString::fromUtf8(e.what()));
  }
}

void ImportWindow::ChooseFile() {
  const std::optional<QString> file = dialogs_.OpenFileName(this, Utf8(texts::kTitle), QString(), Utf8(texts::kFileFilter));
  if (file) OpenFile(file->toStdString());
}

void ImportWindow::OpenFile(const std::filesystem::path& file) {
  // The plan belongs to the previous sheet, so it goes before the new file is read. If the read
  // fails, no plan can be imported by mistake.
  plan_.reset();
  ListeResultats->clear();
  ButtonImporter->setEnabled(false);
  try {
    sheet_ = club::ReadSheetFile(file);
  } catch (const std::exception& e) {
    // A failed read leaves no sheet at all, not the previous one: the preview, the boxes and the
    // Check button are cleared with it. champs_ holds plain pointers to boxes that belong to the
    // table, so it is emptied whenever the table is.
    sheet_.reset();
    TableColonnes->clear();
    champs_.clear();
    ButtonVerifier->setEnabled(false);
    dialogs_.ShowError(this, QString::fromUtf8(e.what()));
    return;
  }
  std::string kind = sheet_->kind == club::SheetData::Kind::kXlsx  ? "XLSX"
                     : sheet_->kind == club::SheetData::Kind::kOds ? "ODS"
                                                                   : "";
  // An empty kind means the sheet is neither XLSX nor ODS. The label then tells how the text was
  // read, its encoding and its delimiter, with a tab spelled out because it would not show.
  if (kind.empty())
    kind = platform::FillPlaceholders(texts::kCsvFacts, {sheet_->encoding, sheet_->delimiter == '\t' ? "tab" : std::string(1, sheet_->delimiter)});
  // The first row is the header and is not counted: a sheet of 25 rows gives 24. The test for an
  // empty sheet keeps the unsigned subtraction from wrapping round to a huge number.
  LabelFichier->setText(Fill(texts::kFileFacts, {file.filename().string(), std::to_string(sheet_->rows.empty() ? 0 : sheet_->rows.size() - 1), kind}));
  const std::vector<std::string> header = sheet_->rows.empty() ? std::vector<std::string>() : sheet_->rows.front();
  // The header's place in the sheet becomes the row of boxes in the table, so row r of the table
  // is row r of the sheet. A sheet of 3 rows gives 3 table rows, one of boxes and two of data; one
  // of 200 gives 11.
  const int rows = static_cast<int>(std::min<size_t>(sheet_->rows.size(), kPreviewRows + 1));
  TableColonnes->clear();
  TableColonnes->setColumnCount(static_cast<int>(header.size()));
  TableColonnes->setRowCount(rows);  // the fields' boxes, then the first data rows
  QStringList headers;
  for (const std::string& h : header) headers << Utf8(h);
  TableColonnes->setHorizontalHeaderLabels(headers);
  champs_.clear();
  const QStringList choices = FieldChoices();
  for (size_t c = 0; c < header.size(); ++c) {
    auto* box = new QComboBox(TableColonnes);
    box->setObjectName(QStringLiteral("ChampColonne%1").arg(c + 1));
    box->addItems(choices);
    const std::string guess = club::GuessField(header[c]);
    // The guess may be a name that is not among the choices; indexOf then returns -1, which is
    // raised to 0, the "ignored" entry. The index is set before the signal is connected, so
    // filling in the guesses does not run the handler below.
    box->setCurrentIndex(guess.empty() ? 0 : std::max(0, static_cast<int>(choices.indexOf(Utf8(guess)))));
    // Another field for a column makes the shown outcome out of date, so the plan and its list are
    // dropped and the user has to check again before importing.
    connect(box, &QComboBox::currentIndexChanged, this, [this] {
      plan_.reset();
      ListeResultats->clear();
      ButtonImporter->setEnabled(false);
    });
    TableColonnes->setCellWidget(0, static_cast<int>(c), box);
    // Boxes are pushed in column order; Fields() relies on this to give entry c for column c.
    champs_.push_back(box);
  }
  // Rows of a sheet can differ in length. Cells past the header have no column to go to and are
  // left out, and a short row leaves its last cells blank.
  for (int r = 1; r < rows; ++r)
    for (size_t c = 0; c < sheet_->rows[static_cast<size_t>(r)].size() && c < header.size(); ++c)
      TableColonnes->setItem(r, static_cast<int>(c), new QTableWidgetItem(Utf8(sheet_->rows[static_cast<size_t>(r)][c])));
  ButtonVerifier->setEnabled(true);
  LabelResume->clear();
}

// Gives one entry per column of the sheet, in order, with "" for an ignored column. Ignored
// columns are kept in the result so that positions still match those of the sheet.
std::vector<std::string> ImportWindow::Fields() const {
  std::vector<std::string> fields;
  for (QComboBox* box : champs_) fields.push_back(box->currentIndex() <= 0 ? "" : box->currentText().toStdString());
  return fields;
}

club::DuplicateChoice ImportWindow::Duplicates() const {
  // The indexes follow the order in which the constructor adds the entries: skip, update, add.
  // Anything else, such as -1 for no choice, counts as skip, which leaves existing members as they
  // are.
  switch (ComboDoublons->currentIndex()) {
    case 1: return club::DuplicateChoice::kUpdate;
    case 2: return club::DuplicateChoice::kAdd;
    default: return club::DuplicateChoice::kSkip;
  }
}

void ImportWindow::Check() {
  if (!sheet_) return;
  // The old result is cleared before planning, so if PlanImport throws, the window shows the error
  // with an empty list and a disabled Import button.
  ListeResultats->clear();
  plan_.reset();
  ButtonImporter->setEnabled(false);
  try {
    plan_ = club::PlanImport(folder_, *sheet_, Fields(), Duplicates());
  } catch (const std::exception& e) {
    LabelResume->setText(QString::fromUtf8(e.what()));
    return;
  }
  for (const club::ImportRow& row : plan_->rows) {
    // The reason and the notes share one cell, and the separator is put in only when something
    // stands before it. A reason "A" with notes "B" and "C" gives "A ; B ; C"; with no reason it
    // gives "B ; C".
    std::string detail = row.why;
    for (const std::string& note : row.notes) detail += (detail.empty() ? "" : " ; ") + note;
    auto* item = new QTreeWidgetItem({QString::number(row.line), Utf8(club::OutcomeText(row.outcome)), Utf8(detail)});
    ListeResultats->addTopLevelItem(item);
  }
  // New members and duplicates added as new ones make up a single figure, since both add a row to
  // the table. Import() uses the same sum in its question.
  LabelResume->setText(Fill(texts::kSummary,
                            {std::to_string(plan_->Count(club::RowOutcome::kCreated) + plan_->Count(club::RowOutcome::kDuplicateAdded)),
                             std::to_string(plan_->Count(club::RowOutcome::kUpdated)),
                             std::to_string(plan_->Count(club::RowOutcome::kDuplicateSkipped)),
                             std::to_string(plan_->Count(club::RowOutcome::kRefused))}));
  ButtonImporter->setEnabled(plan_->Writes() > 0);
}

void ImportWindow::Import() {
  if (!plan_) return;
  if (plan_->Writes() == 0) {
    dialogs_.Inform(this, Utf8(texts::kNothingToImport));
    return;
  }
  // Both counts are copied now because the plan is dropped before the closing message that shows
  // them.
  const int created = plan_->Count(club::RowOutcome::kCreated) + plan_->Count(club::RowOutcome::kDuplicateAdded);
  const int updated = plan_->Count(club::RowOutcome::kUpdated);
  if (!dialogs_.Ask(this, Fill(texts::kAskImport, {std::to_string(created), std::to_string(updated)}))) return;
  Progression->setVisible(true);
  Progression->setRange(0, plan_->Writes());
  Progression->setFormat(Utf8(texts::kProgress) + QStringLiteral(" %p %"));
  ButtonImporter->setEnabled(false);
  try {
    // The import runs on the window's own thread, so events are processed between steps to let the
    // bar repaint. User input is held back meanwhile: a click on a button cannot start a check or
    // a second import in the middle of this one.
    club::RunImport(folder_, *plan_, [this](int done, int total) {
      Progression->setRange(0, total);
      Progression->setValue(done);
      QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
  } catch (const std::exception& e) {
    written_ = true;  // some rows may be in the table
    Progression->setVisible(false);
    dialogs_.ShowError(this, QString::fromUtf8(e.what()));
    return;
  }
  written_ = true;
  Progression->setVisible(false);
  // The plan has been carried out; dropping it keeps the same rows from being written twice. The
  // Import button was disabled before the run, and a new Check is needed to enable it again.
  plan_.reset();
  dialogs_.Inform(this, Fill(texts::kDone, {std::to_string(created), std::to_string(updated)}));
}

// --- Export of chosen columns ---

ColumnExportWindow::ColumnExportWindow(std::filesystem::path folder, std::vector<int32_t> recNos, ui::Dialogs& dialogs,
                                       UserSettings* settings, QWidget* parent)
    : QDialog(parent), folder_(std::move(folder)), recNos_(std::move(recNos)), dialogs_(dialogs), settings_(settings) {
  setObjectName(QStringLiteral("ExportSelectionForm"));
  setWindowTitle(Utf8(texts::kExportTitle));
  resize(560, 480);
  auto* layout = new QVBoxLayout(this);
  auto* sets = new QHBoxLayout;
  auto* setsLabel = new QLabel(Utf8(texts::kSetsLabel), this);
  ComboJeux = new QComboBox(this);
  ComboJeux->setObjectName(QStringLiteral("ComboJeux"));
  EditNomJeu = new QLineEdit(this);
  EditNomJeu->setObjectName(QStringLiteral("EditNomJeu"));
  EditNomJeu->setPlaceholderText(Utf8(texts::kSetName));
  ButtonEnregistrerJeu = Button(this, "ButtonEnregistrerJeu", texts::kSaveSet);
  sets->addWidget(setsLabel);
  sets->addWidget(ComboJeux, 1);
  sets->addWidget(EditNomJeu, 1);
  sets->addWidget(ButtonEnregistrerJeu);
  layout->addLayout(sets);
  auto* lists = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(Utf8(texts::kFieldsLabel), this));
  ListeChamps = new QListWidget(this);
  ListeChamps->setObjectName(QStringLiteral("ListeChamps"));
  left->addWidget(ListeChamps);
  auto* middle = new QVBoxLayout;
  ButtonAjouter = Button(this, "ButtonAjouter", texts::kAddColumn);
  ButtonRetirer = Button(this, "ButtonRetirer", texts::kRemoveColumn);
  ButtonMonter = Button(this, "ButtonMonter", texts::kUp);
  ButtonDescendre = Button(this, "ButtonDescendre", texts::kDown);
  middle->addStretch();
  for (QPushButton* b : {ButtonAjouter, ButtonRetirer, ButtonMonter, ButtonDescendre}) middle->addWidget(b);
  middle->addStretch();
  auto* right = new QVBoxLayout;
  right->addWidget(new QLabel(Utf8(texts::kColumnsLabel), this));
  ListeColonnes = new QListWidget(this);
  ListeColonnes->setObjectName(QStringLiteral("ListeColonnes"));
  right->addWidget(ListeColonnes);
  lists->addLayout(left, 1);
  lists->addLayout(middle);
  lists->addLayout(right, 1);
  layout->addLayout(lists, 1);
  auto* format = new QHBoxLayout;
  format->addWidget(new QLabel(Utf8(texts::kFormatLabel), this));
  ComboFormat = new QComboBox(this);
  ComboFormat->setObjectName(QStringLiteral("ComboFormat"));
  ComboFormat->addItems({Utf8(texts::kXlsx), Utf8(texts::kOds), Utf8(texts::kCsvUtf8)});
  format->addWidget(ComboFormat, 1);
  layout->addLayout(format);
  LabelLignes = new QLabel(Fill(texts::kRowsCount, {std::to_string(recNos_.size())}), this);
  LabelLignes->setObjectName(QStringLiteral("LabelLignes"));
  layout->addWidget(LabelLignes);
  Progression = new QProgressBar(this);
  Progression->setObjectName(QStringLiteral("Progression"));
  Progression->setVisible(false);
  layout->addWidget(Progression);
  auto* buttons = new QHBoxLayout;
  ButtonExporter = Button(this, "ButtonExporter", texts::kExport);
  ButtonFermer = Button(this, "ButtonFermer", texts::kClose);
  buttons->addStretch();
  buttons->addWidget(ButtonExporter);
  buttons->addWidget(ButtonFermer);
  layout->addLayout(buttons);

  ListeChamps->addItems(ExportColumnNames());
  // Index 0 stands for no set, and LoadSet ignores it. The saved sets follow, known by name only;
  // their columns are read from the settings when one is chosen.
  ComboJeux->addItem(Utf8(texts::kNoSet));
  if (settings_)
    for (const members::ColumnSet& set : members::ParseColumnSets(settings_->ColumnSets(), club::RegisterColumnNames()))
      ComboJeux->addItem(Utf8(set.name));
  connect(ListeChamps, &QListWidget::itemDoubleClicked, this, [this] { Add(); });
  connect(ListeColonnes, &QListWidget::itemDoubleClicked, this, [this] { Remove(); });
  connect(ButtonAjouter, &QPushButton::clicked, this, [this] { Add(); });
  connect(ButtonRetirer, &QPushButton::clicked, this, [this] { Remove(); });
  connect(ButtonMonter, &QPushButton::clicked, this, [this] { Move(-1); });
  connect(ButtonDescendre, &QPushButton::clicked, this, [this] { Move(1); });
  // The activated signal comes from the user's choice and not from setCurrentIndex, so SaveSet can
  // select the set it has just saved without reloading it.
  connect(ComboJeux, &QComboBox::activated, this, [this](int index) { LoadSet(index); });
  connect(ButtonEnregistrerJeu, &QPushButton::clicked, this, [this] { SaveSet(); });
  connect(ButtonExporter, &QPushButton::clicked, this, [this] { Export(); });
  connect(ButtonFermer, &QPushButton::clicked, this, &QDialog::reject);
}

std::vector<std::string> ColumnExportWindow::Columns() const {
  std::vector<std::string> columns;
  for (int i = 0; i < ListeColonnes->count(); ++i) columns.push_back(ListeColonnes->item(i)->text().toStdString());
  return columns;
}

void ColumnExportWindow::Add() {
  QListWidgetItem* item = ListeChamps->currentItem();
  if (!item) return;
  const int row = ListeChamps->row(item);
  // takeItem gives up ownership and addItem takes it, so the same item moves from one list to the
  // other. A column is therefore never offered and chosen at once, and cannot be exported twice.
  ListeColonnes->addItem(ListeChamps->takeItem(row));
  // The added column becomes the current one, so the up and down buttons act on it straight away.
  ListeColonnes->setCurrentRow(ListeColonnes->count() - 1);
}

void ColumnExportWindow::Remove() {
  QListWidgetItem* item = ListeColonnes->currentItem();
  if (!item) return;
  // The name is copied before the item that holds it is deleted.
  const QString name = item->text();
  delete ListeColonnes->takeItem(ListeColonnes->row(item));
  // Back in its place among the fields, in table order.
  int at = 0;
  // The left list is always a subsequence of the full order, so one walk finds the place: `at`
  // advances for each earlier name still in the list. With the order A, B, C, D and A and D left,
  // putting back C counts A, skips B, and inserts at 1, giving A, C, D.
  for (const QString& f : ExportColumnNames()) {
    if (f == name) break;
    if (at < ListeChamps->count() && ListeChamps->item(at)->text() == f) ++at;
  }
  ListeChamps->insertItem(at, name);
}

void ColumnExportWindow::Move(int by) {
  const int row = ListeColonnes->currentRow();
  const int to = row + by;
  // With nothing selected the row is -1, and a move past either end is refused, so the list
  // changes only when both places exist.
  if (row < 0 || to < 0 || to >= ListeColonnes->count()) return;
  QListWidgetItem* item = ListeColonnes->takeItem(row);
  // `to` is right in both directions even though taking the item shifts those after it. Moving B
  // down in A, B, C leaves A, C and inserts at 2, giving A, C, B.
  ListeColonnes->insertItem(to, item);
  ListeColonnes->setCurrentRow(to);
}

void ColumnExportWindow::LoadSet(int index) {
  if (index <= 0 || !settings_) return;
  for (const members::ColumnSet& set : members::ParseColumnSets(settings_->ColumnSets(), club::RegisterColumnNames())) {
    if (Utf8(set.name) != ComboJeux->itemText(index)) continue;
    // The chosen columns go back one at a time through Remove(), which returns each to its place
    // on the left; emptying the list directly would lose them from both sides.
    while (ListeColonnes->count() > 0) {
      ListeColonnes->setCurrentRow(0);
      Remove();
    }
    for (const std::string& column : set.columns) {
      // Add() works on the current item, so the column is made current first. A name no longer
      // offered, or repeated in the set, is not found on the left and is passed over while the
      // others still load.
      const QList<QListWidgetItem*> found = ListeChamps->findItems(Utf8(column), Qt::MatchExactly);
      if (found.isEmpty()) continue;
      ListeChamps->setCurrentItem(found.front());
      Add();
    }
    EditNomJeu->setText(Utf8(set.name));
    return;
  }
}

void ColumnExportWindow::SaveSet() {
  const std::string name = platform::Trim(EditNomJeu->text().toStdString());
  if (name.empty()) return dialogs_.ShowError(this, Utf8(texts::kNoSetName));
  if (ListeColonnes->count() == 0) return dialogs_.ShowError(this, Utf8(texts::kNoColumn));
  std::vector<members::ColumnSet> sets = settings_ ? members::ParseColumnSets(settings_->ColumnSets(), club::RegisterColumnNames())
                                                   : std::vector<members::ColumnSet>();
  bool replaced = false;
  // Saving under an existing name replaces that set's columns in place and keeps its position; a
  // new name goes to the end. The comparison is exact, so names that differ in case are two sets.
  for (members::ColumnSet& set : sets)
    if (set.name == name) {
      set.columns = Columns();
      replaced = true;
    }
  if (!replaced) sets.push_back({name, Columns()});
  if (settings_) settings_->SetColumnSets(members::ColumnSetsText(sets));
  if (ComboJeux->findText(Utf8(name)) < 0) ComboJeux->addItem(Utf8(name));
  ComboJeux->setCurrentIndex(ComboJeux->findText(Utf8(name)));
}

void ColumnExportWindow::Export() {
  const std::vector<std::string> columns = Columns();
  if (columns.empty()) return dialogs_.ShowError(this, Utf8(texts::kNoColumn));
  const exports::SheetFormat format = ComboFormat->currentIndex() == 1   ? exports::SheetFormat::kOds
                                      : ComboFormat->currentIndex() == 2 ? exports::SheetFormat::kCsvUtf8
                                                                         : exports::SheetFormat::kXlsx;
  const std::string extension(exports::SheetFormatExtension(format));
  // The dialog opens in the folder of the last export when the settings hold one, and in the
  // club's folder otherwise.
  std::filesystem::path start = settings_ && !settings_->ExportFolder().empty() ? settings_->ExportFolder() : folder_;
  const std::optional<QString> chosen =
      dialogs_.SaveFileName(this, Utf8(texts::kExportFileTitle), Utf8((start / (std::string(texts::kExportName) + extension)).string()),
                            QStringLiteral("*") + Utf8(extension));
  if (!chosen) return;
  std::filesystem::path target = chosen->toStdString();
  // A name typed without an extension gets the one of the chosen format. A name that has one is
  // kept as typed, and the format still comes from the box.
  if (target.extension().empty()) target += extension;
  Progression->setVisible(true);
  Progression->setRange(0, static_cast<int>(recNos_.size()));
  Progression->setFormat(Utf8(texts::kExportProgress) + QStringLiteral(" %p %"));
  int64_t rows = 0;
  try {
    dbf::DbfDataset view;
    // The view is configured and made read-only before it is opened, so the export reads the
    // members without opening them for writing.
    members::ConfigureMemberView(view, folder_);
    view.SetReadOnly(true);
    view.Open();
    // The register's columns are not fields of the member view. They are prepared separately for
    // the chosen names and handed over beside the view; recNos_ decides which members are written.
    const std::vector<members::ComputedColumn> computed = club::RegisterColumns(folder_, columns);
    rows = members::ExportColumns(view, columns, format, target, &recNos_, [this](int64_t done) {
             Progression->setValue(static_cast<int>(done));
             QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
             return true;
           }, computed).rows;
    view.Close();
  } catch (const std::exception& e) {
    Progression->setVisible(false);
    dialogs_.ShowError(this, QString::fromUtf8(e.what()));
    return;
  }
  Progression->setVisible(false);
  // The folder is remembered only after a successful export, so a cancelled or failed one does not
  // change where the next dialog opens.
  if (settings_) settings_->SetExportFolder(target.parent_path());
  dialogs_.Inform(this, Fill(texts::kExported, {std::to_string(rows), target.string()}));
}

}  // namespace app
