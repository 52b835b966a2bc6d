/*
 * Three dialogs over one club folder: the papers of a single member, the rules that say which
 * papers are due, and the list of members who lack some. The constructors build the widgets, load
 * the rules and then fill the view through the club layer. The member dialog reads the folder
 * again after a document is added or deleted, while the missing-papers dialog reads it once and
 * then works on papers_ and missing_ in memory. The rules grid passes through the text form of the
 * rules file in both directions. Label1 carries the summary in each dialog, and also the load
 * errors.
 */
#include "app/document_windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <set>

#include "club/documents_texts.h"
#include "club/grade_rules.h"
#include "club_reports/letterhead.h"
#include "club_reports/reminder_letters.h"
#include "platform/codepage.h"
#include "reports/report_pictures.h"
#include "ui/dialogs.h"

namespace app {
namespace {

namespace texts = club::texts;
// Both roles sit on column 0 of a tree item: this one carries a member record number in the
// missing-papers list.
constexpr int kRecNoRole = Qt::UserRole;
// Carries the register row of a document in the member's list, which Delete() hands back to the
// club layer.
constexpr int kRowRole = Qt::UserRole + 1;

// Both overloads expect UTF-8. Fields stored in a code page must go through platform::ToUtf8
// first, or accented letters come out wrong.
QString Utf8(const char* text) { return QString::fromUtf8(text); }
QString Utf8(const std::string& text) { return QString::fromStdString(text); }

// "20270102" becomes "02/01/2027". Only the length is checked: anything other than eight
// characters, an empty date included, gives an empty text.
QString Date(const std::string& yyyymmdd) {
  if (yyyymmdd.size() != 8) return {};
  return Utf8(yyyymmdd.substr(6, 2) + "/" + yyyymmdd.substr(4, 2) + "/" + yyyymmdd.substr(0, 4));
}

// "dd/mm/yyyy" as "yyyymmdd", or "" when it is no date.
std::string Ymd(const QString& text) {
  // Day and month may have one digit, but the year must have four characters, so "2/1/27" is
  // refused instead of being read as the year 27.
  const QStringList parts = text.trimmed().split(QLatin1Char('/'));
  if (parts.size() != 3 || parts[2].size() != 4) return {};
  bool ok[3] = {};
  const int d = parts[0].toInt(&ok[0]), m = parts[1].toInt(&ok[1]), y = parts[2].toInt(&ok[2]);
  if (!ok[0] || !ok[1] || !ok[2]) return {};
  // The sum pads short parts: "2/1/2027" gives 20270000 + 100 + 2 = 20270102. club::IsDate then
  // decides whether the result is accepted.
  const std::string ymd = std::to_string(y * 10000 + m * 100 + d);
  return club::IsDate(ymd) ? ymd : std::string();
}

// "2027-01-02" as "02/01/2027".
QString Written(const std::string& iso) {
  // A text that is not ten characters long is shown as it stands, so an unexpected value stays
  // visible in the label.
  if (iso.size() != 10) return Utf8(iso);
  return Utf8(iso.substr(8, 2) + "/" + iso.substr(5, 2) + "/" + iso.substr(0, 4));
}

// None, one and several have separate texts; only the last one takes the number as an argument.
QString Incomplete(qsizetype count) {
  if (count == 0) return Utf8(texts::kNoIncompleteFile);
  return count == 1 ? Utf8(texts::kIncompleteFile) : Utf8(texts::kIncompleteFiles).arg(count);
}

// A season is stored as its first year: 2026 reads "2026 - 2027".
QString SeasonText(int season) { return QStringLiteral("%1 - %2").arg(season).arg(season + 1); }

// The parent owns the button. The object name makes it possible to find the widget with findChild.
QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* button = new QPushButton(Utf8(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

// A kind the current rules do not know is shown by its raw key, so a document recorded under a
// rule that has since been removed still has a label.
QString RuleLabel(const club::DocumentRules& rules, const std::string& kind) {
  const club::DocumentRule* rule = rules.Find(kind);
  return rule ? Utf8(rule->label) : Utf8(kind);
}

}  // namespace

// The member's documents.

MemberDocumentsWindow::MemberDocumentsWindow(std::filesystem::path folder, ui::Dialogs& dialogs, int32_t recNo,
                                             std::string today, QWidget* parent)
    : QDialog(parent), folder_(std::move(folder)), dialogs_(dialogs), recNo_(recNo), today_(std::move(today)) {
  setObjectName(QStringLiteral("PiecesMembreForm"));
  setWindowTitle(Utf8(texts::kMemberDocumentsTitle));
  resize(640, 480);
  std::string error;
  // The rules come first because they fill EditPIECE and give Fill() its labels. The error is kept
  // until the end, since Fill() overwrites Label1.
  rules_ = club::LoadDocumentRules(folder_, &error);
  auto* layout = new QVBoxLayout(this);
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setWordWrap(true);
  layout->addWidget(Label1);
  ListePieces = new QTreeWidget(this);
  ListePieces->setObjectName(QStringLiteral("ListePieces"));
  ListePieces->setRootIsDecorated(false);
  QStringList columns;
  for (const char* c : texts::kDocumentColumns) columns << Utf8(c);
  ListePieces->setHeaderLabels(columns);
  layout->addWidget(ListePieces, 1);

  auto* form = new QGridLayout;
  EditPIECE = new QComboBox(this);
  EditPIECE->setObjectName(QStringLiteral("EditPIECE"));
  // The label is what the user sees; the kind goes in as item data, and that is what Add()
  // records.
  for (const club::DocumentRule& rule : rules_.kinds) EditPIECE->addItem(Utf8(rule.label), Utf8(rule.kind));
  EditDATE = new QLineEdit(Date(today_), this);
  EditDATE->setObjectName(QStringLiteral("EditDATE"));
  EditSAISON = new QSpinBox(this);
  EditSAISON->setObjectName(QStringLiteral("EditSAISON"));
  // The upper bound keeps the second year of a season at four digits: 9998 shows as "9998 - 9999".
  EditSAISON->setRange(1900, 9998);
  EditNOTE = new QLineEdit(this);
  EditNOTE->setObjectName(QStringLiteral("EditNOTE"));
  EditNOTE->setMaxLength(254);
  ButtonFICHIER = Button(this, "ButtonFICHIER", texts::kScan);
  LabelFICHIER = new QLabel(Utf8(texts::kNoScan), this);
  LabelFICHIER->setObjectName(QStringLiteral("LabelFICHIER"));
  form->addWidget(new QLabel(Utf8(texts::kKind), this), 0, 0);
  form->addWidget(EditPIECE, 0, 1);
  form->addWidget(new QLabel(Utf8(texts::kDate), this), 0, 2);
  form->addWidget(EditDATE, 0, 3);
  form->addWidget(new QLabel(Utf8(texts::kSeason), this), 0, 4);
  form->addWidget(EditSAISON, 0, 5);
  form->addWidget(new QLabel(Utf8(texts::kNote), this), 1, 0);
  form->addWidget(EditNOTE, 1, 1, 1, 3);
  form->addWidget(ButtonFICHIER, 1, 4);
  form->addWidget(LabelFICHIER, 1, 5);
  layout->addLayout(form);

  auto* practice = new QHBoxLayout;
  CheckCOMPETITEUR = new QCheckBox(Utf8(texts::kCompetitor), this);
  CheckCOMPETITEUR->setObjectName(QStringLiteral("CheckCOMPETITEUR"));
  EditDISCIPLINES = new QLineEdit(this);
  EditDISCIPLINES->setObjectName(QStringLiteral("EditDISCIPLINES"));
  EditDISCIPLINES->setMaxLength(100);
  ButtonPRATIQUE = Button(this, "ButtonPRATIQUE", texts::kSavePractice);
  practice->addWidget(CheckCOMPETITEUR);
  practice->addWidget(new QLabel(Utf8(texts::kDisciplines), this));
  practice->addWidget(EditDISCIPLINES, 1);
  practice->addWidget(ButtonPRATIQUE);
  layout->addLayout(practice);

  auto* buttons = new QHBoxLayout;
  ButtonAjouter = Button(this, "ButtonAjouter", texts::kAdd);
  ButtonSupprimer = Button(this, "ButtonSupprimer", texts::kDelete);
  QPushButton* close = Button(this, "ButtonFermer", texts::kClose);
  buttons->addStretch(1);
  buttons->addWidget(ButtonAjouter);
  buttons->addWidget(ButtonSupprimer);
  buttons->addWidget(close);
  layout->addLayout(buttons);

  connect(ButtonFICHIER, &QPushButton::clicked, this, [this] { PickScan(); });
  connect(ButtonAjouter, &QPushButton::clicked, this, [this] { Add(); });
  connect(ButtonSupprimer, &QPushButton::clicked, this, [this] { Delete(); });
  connect(ButtonPRATIQUE, &QPushButton::clicked, this, [this] { SavePractice(); });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  connect(ListePieces, &QTreeWidget::itemDoubleClicked, this, [this] { OpenScan(); });
  // Fill() writes into nearly all the widgets above, so it can only run once they exist. The rules
  // error is appended afterwards, otherwise Fill() would replace it.
  Fill();
  if (!error.empty()) Label1->setText(Label1->text() + "\n" + Utf8(texts::kBadRulesNote).arg(Utf8(error)));
}

// Reloads everything from the folder instead of patching the list, so the row numbers kept on the
// items match the register as just read. A club error ends up in Label1, with the list left empty
// or partly filled.
void MemberDocumentsWindow::Fill() {
  ListePieces->clear();
  try {
    const club::ClubPapers papers = club::ReadClubPapers(folder_);
    // Record numbers count from 1 and index the members directly, so record 3 needs at least four
    // entries and entry 0 is never a member. The throw is caught at the end of this method and
    // shown in Label1.
    if (recNo_ < 1 || static_cast<size_t>(recNo_) >= papers.members.size()) throw club::ClubError("no such member");
    const club::MemberFacts& m = papers.members[recNo_];
    // A member without a season is treated as belonging to the season today falls in.
    const int season = m.season > 0 ? m.season : club::SeasonOfDate(today_);
    // The season is proposed only until the first change. After that the user's choice stays, so
    // several documents of another season can be entered in a row.
    if (!changed_) EditSAISON->setValue(season);
    Label1->setText(Utf8(platform::ToUtf8(papers.codePage, m.fingerprint.surname) + " " +
                         platform::ToUtf8(papers.codePage, m.fingerprint.firstName)) +
                    QStringLiteral(" — SAISON ") + SeasonText(season));
    // Notes are decoded from code page 850, whereas the names above use the code page reported
    // with the papers.
    for (const club::DocumentRow& row : papers.rows[recNo_]) {
      auto* item = new QTreeWidgetItem(ListePieces, {QString::number(row.season), RuleLabel(rules_, row.kind),
                                                     Date(row.date), Utf8(row.file),
                                                     Utf8(platform::ToUtf8(850, row.note))});
      item->setData(0, kRowRole, row.row);
    }
    // The practice fields change only when a row exists for this season; without one they keep
    // what they show. If several rows matched, the last would win.
    for (const club::PracticeRow& p : papers.practice[recNo_])
      if (p.season == season) {
        CheckCOMPETITEUR->setChecked(p.competitor);
        EditDISCIPLINES->setText(Utf8(platform::ToUtf8(850, p.disciplines)));
      }
    for (int c = 0; c < 5; ++c) ListePieces->resizeColumnToContents(c);
  } catch (const club::ClubError& e) {
    Label1->setText(Utf8(e.what()));
  }
}

// Only remembers the path; nothing is recorded until Add(). Cancelling, or choosing a file that is
// refused, leaves the earlier choice in place.
void MemberDocumentsWindow::PickScan() {
  std::optional<QString> chosen =
      dialogs_.OpenFileName(this, Utf8(texts::kScanCaption), QString(), Utf8(texts::kScanFilter));
  if (!chosen) return;
  try {
    // Checking at this point tells the user at once, before the rest of the form is filled in, and
    // keeps a refused file out of scan_.
    club::CheckScan(chosen->toStdString());
  } catch (const club::ScanError& e) {
    dialogs_.ShowError(this, Utf8(texts::kDocumentRefused).arg(Utf8(e.French())));
    return;
  }
  scan_ = *chosen;
  LabelFICHIER->setText(Utf8(std::filesystem::path(scan_.toStdString()).filename().string()));
}

// Builds a register row from the form and records it. Each refusal returns before any state
// changes, so the user's input stays in place to be corrected.
void MemberDocumentsWindow::Add() {
  club::DocumentRow row;
  row.member = recNo_;
  row.kind = EditPIECE->currentData().toString().toStdString();
  row.date = Ymd(EditDATE->text());
  if (row.date.empty()) {
    dialogs_.ShowError(this, Utf8(texts::kBadDate));
    return;
  }
  row.season = EditSAISON->value();
  // Same code page as Fill() uses to read notes back; the two must stay in step.
  row.note = platform::FromUtf8(850, EditNOTE->text().toStdString());
  try {
    // An empty path stands for a document without a scan. The two handlers differ in where the
    // message comes from: French() for a scan, what() for other club errors.
    club::RecordDocument(folder_, row, rules_, scan_.isEmpty() ? std::filesystem::path() : std::filesystem::path(scan_.toStdString()));
  } catch (const club::ScanError& e) {
    dialogs_.ShowError(this, Utf8(texts::kDocumentRefused).arg(Utf8(e.French())));
    return;
  } catch (const club::ClubError& e) {
    dialogs_.ShowError(this, Utf8(texts::kDocumentRefused).arg(Utf8(e.what())));
    return;
  }
  // Must be set before Fill(), which would otherwise put the season box back to the member's own
  // season.
  changed_ = true;
  // Forgetting the scan keeps it from being attached to the next document as well. Kind, date and
  // season stay for the next entry.
  scan_.clear();
  LabelFICHIER->setText(Utf8(texts::kNoScan));
  EditNOTE->clear();
  Fill();
}

void MemberDocumentsWindow::Delete() {
  QTreeWidgetItem* item = ListePieces->currentItem();
  // Without a current item the question is not even asked. No is the default answer, so a stray
  // Enter deletes nothing.
  if (!item || !dialogs_.AskNoByDefault(this, Utf8(texts::kAskDeleteDocument))) return;
  try {
    // The row number dates from the last Fill(), so the list has to be reloaded after a deletion
    // before another row is used.
    club::DeleteDocument(folder_, item->data(0, kRowRole).toInt(), recNo_);
  } catch (const club::ClubError& e) {
    dialogs_.ShowError(this, Utf8(e.what()));
    return;
  }
  changed_ = true;
  Fill();
}

// Saves the practice for the season shown in EditSAISON. changed_ is left alone because Changed()
// speaks of documents only.
void MemberDocumentsWindow::SavePractice() {
  try {
    club::SetPractice(folder_, recNo_, EditSAISON->value(), CheckCOMPETITEUR->isChecked(),
                      EditDISCIPLINES->text().toStdString());
  } catch (const club::ClubError& e) {
    dialogs_.ShowError(this, Utf8(e.what()));
  }
}

void MemberDocumentsWindow::OpenScan() {
  QTreeWidgetItem* item = ListePieces->currentItem();
  // Column 3 holds the file name from the register. It is empty for a document recorded without a
  // scan, and a double-click then does nothing.
  if (!item || item->text(3).isEmpty()) return;
  try {
    dialogs_.OpenUrl(QUrl::fromLocalFile(Utf8(club::ScanPath(folder_, item->text(3).toStdString()).string())));
  } catch (const club::ClubError& e) {
    dialogs_.ShowError(this, Utf8(e.what()));
  }
}

// The rules.

DocumentRulesWindow::DocumentRulesWindow(std::filesystem::path folder, ui::Dialogs& dialogs, std::string today,
                                         QWidget* parent)
    : QDialog(parent), folder_(std::move(folder)), dialogs_(dialogs), today_(std::move(today)) {
  setObjectName(QStringLiteral("ReglesPiecesForm"));
  setWindowTitle(Utf8(texts::kDocumentRulesTitle));
  resize(900, 380);
  auto* layout = new QVBoxLayout(this);
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setWordWrap(true);
  layout->addWidget(Label1);
  // The seven columns are the seven fields of a rule line. Show() and Save() loop over the same
  // number, so all three must change together.
  GrilleRegles = new QTableWidget(0, 7, this);
  GrilleRegles->setObjectName(QStringLiteral("GrilleRegles"));
  QStringList columns;
  for (const char* c : texts::kRuleColumns) columns << Utf8(c);
  GrilleRegles->setHorizontalHeaderLabels(columns);
  layout->addWidget(GrilleRegles, 1);
  auto* buttons = new QHBoxLayout;
  QPushButton* add = Button(this, "ButtonAjouter", texts::kAdd);
  QPushButton* remove = Button(this, "ButtonSupprimer", texts::kDelete);
  QPushButton* shipped = Button(this, "ButtonLivrees", texts::kShippedRules);
  QPushButton* save = Button(this, "ButtonEnregistrer", texts::kSave);
  QPushButton* close = Button(this, "ButtonFermer", texts::kClose);
  buttons->addWidget(add);
  buttons->addWidget(remove);
  buttons->addWidget(shipped);
  buttons->addStretch(1);
  buttons->addWidget(save);
  buttons->addWidget(close);
  layout->addLayout(buttons);
  // The new row has no cell items yet; Save() reads a missing item as an empty cell.
  connect(add, &QPushButton::clicked, this, [this] {
    GrilleRegles->insertRow(GrilleRegles->rowCount());
    GrilleRegles->setCurrentCell(GrilleRegles->rowCount() - 1, 0);
  });
  connect(remove, &QPushButton::clicked, this, [this] {
    // currentRow() is -1 when no cell is current, so the button then does nothing.
    if (GrilleRegles->currentRow() >= 0) GrilleRegles->removeRow(GrilleRegles->currentRow());
  });
  connect(shipped, &QPushButton::clicked, this, [this] {
    // Only the grid is replaced. The club's rules file is not touched until Save().
    if (dialogs_.Ask(this, Utf8(texts::kAskShippedRules))) Show(club::DefaultDocumentRules());
  });
  connect(save, &QPushButton::clicked, this, [this] { Save(); });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  std::string error;
  const club::DocumentRules rules = club::LoadDocumentRules(folder_, &error);
  Show(rules);
  // Three cases in order: the rules had an error, the club has its own rules file, or the shipped
  // rules apply. The error is tested first because the file may well exist and still be unreadable
  // as rules.
  if (!error.empty()) Label1->setText(Utf8(texts::kBadRulesNote).arg(Utf8(error)));
  else if (std::filesystem::exists(folder_ / club::kDocumentRulesFile))
    Label1->setText(Utf8(texts::kClubRulesNote).arg(Written(rules.written)));
  else
    Label1->setText(Utf8(texts::kShippedRulesNote).arg(Written(rules.written)));
}

// Goes through the rules file's own text, so the grid shows the syntax that Save() parses again
// and needs no second formatter for each field.
void DocumentRulesWindow::Show(const club::DocumentRules& rules) {
  // Each rule's parts as the rules file writes them.
  const std::string text = club::DocumentRulesText(rules);
  std::vector<QStringList> rows;
  for (const QString& line : Utf8(text).split(QLatin1Char('\n'))) {
    // Comment lines and the empty piece after the last line break are not rules and get no grid
    // row.
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    QStringList parts = line.split(QLatin1Char(';'));
    for (QString& p : parts) p = p.trimmed();
    rows.push_back(parts);
  }
  GrilleRegles->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < 7 && c < rows[r].size(); ++c) GrilleRegles->setItem(r, c, new QTableWidgetItem(rows[r][c]));
  GrilleRegles->resizeColumnsToContents();
}

void DocumentRulesWindow::Save() {
  // The grid as a rules file: its first line the date, then one line per row.
  std::string text = "# written " + today_.substr(0, 4) + "-" + today_.substr(4, 2) + "-" + today_.substr(6, 2) + "\n";
  // Each grid row must give exactly one line of text, because the error handling below turns a
  // line number back into a row.
  for (int r = 0; r < GrilleRegles->rowCount(); ++r) {
    QStringList parts;
    bool any = false;
    for (int c = 0; c < 7; ++c) {
      QTableWidgetItem* item = GrilleRegles->item(r, c);
      QString cell = item ? item->text().trimmed() : QString();
      // A semicolon inside a cell would start a new field and a line break a new line, shifting
      // everything after it, so both are replaced.
      cell.replace(QLatin1Char(';'), QLatin1Char(','));
      cell.replace(QLatin1Char('\n'), QLatin1Char(' '));
      any = any || !cell.isEmpty();
      parts << cell;
    }
    text += (any ? parts.join(QStringLiteral("; ")).toStdString() : std::string("#")) + "\n";
  }
  club::DocumentRules rules;
  // The whole text is parsed before anything is written, so a grid with a bad rule leaves the
  // saved rules as they were.
  try {
    rules = club::ParseDocumentRules(text);
  } catch (const club::DocumentRulesError& e) {
    // "line N: …" of the text above is row N - 1 of the grid.
    std::string what = e.what();
    int row = 0;
    if (what.rfind("line ", 0) == 0) {
      row = std::atoi(what.c_str() + 5) - 1;
      what = what.substr(what.find(':') + 2);
    }
    dialogs_.ShowError(this, Utf8(texts::kBadRule).arg(row).arg(Utf8(what)));
    // row counts from 1 for the user while the grid counts from 0, so row 3 selects index 2. Row 0
    // matches no grid row and moves nothing.
    if (row >= 1) GrilleRegles->setCurrentCell(row - 1, 0);
    return;
  }
  try {
    club::SaveDocumentRules(folder_, rules);
  } catch (const club::DocumentRulesError& e) {
    dialogs_.ShowError(this, Utf8(e.what()));
    return;
  }
  // Reached only when both the parse and the write succeeded, so Saved() stays false after a
  // failed attempt.
  saved_ = true;
  Label1->setText(Utf8(texts::kClubRulesNote).arg(Written(rules.written)));
  dialogs_.Inform(this, Utf8(texts::kRulesSaved));
}

// What is missing.

MissingDocumentsWindow::MissingDocumentsWindow(const std::filesystem::path& folder, ui::Dialogs& dialogs,
                                               std::string today, QPrinter& printer,
                                               std::function<void(int32_t)> openMember, QWidget* parent)
    : QDialog(parent),
      folder_(folder),
      dialogs_(dialogs),
      today_(std::move(today)),
      season_(club::SeasonOfDate(today_)),
      printer_(printer),
      openMember_(std::move(openMember)) {
  // season_ is computed from today_ in the initialisers, which works because today_ is declared
  // before it in the class. Swapping the two members would read an unset string.
  setObjectName(QStringLiteral("PiecesManquantesForm"));
  setWindowTitle(Utf8(texts::kMissingDocumentsTitle));
  resize(760, 520);
  auto* layout = new QVBoxLayout(this);
  auto* filters = new QHBoxLayout;
  EditJOURS = new QSpinBox(this);
  EditJOURS->setObjectName(QStringLiteral("EditJOURS"));
  EditJOURS->setRange(0, 3660);
  EditJOURS->setValue(30);
  FiltreMineurs = new QCheckBox(Utf8(texts::kMinorsOnly), this);
  FiltreMineurs->setObjectName(QStringLiteral("FiltreMineurs"));
  FiltreCompetiteurs = new QCheckBox(Utf8(texts::kCompetitorsOnly), this);
  FiltreCompetiteurs->setObjectName(QStringLiteral("FiltreCompetiteurs"));
  FiltreCategorie = new QComboBox(this);
  FiltreCategorie->setObjectName(QStringLiteral("FiltreCategorie"));
  filters->addWidget(new QLabel(Utf8(texts::kWithin), this));
  filters->addWidget(EditJOURS);
  filters->addWidget(new QLabel(Utf8(texts::kDays), this));
  filters->addSpacing(12);
  filters->addWidget(FiltreMineurs);
  filters->addWidget(FiltreCompetiteurs);
  filters->addWidget(FiltreCategorie);
  filters->addStretch(1);
  layout->addLayout(filters);
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setWordWrap(true);
  layout->addWidget(Label1);
  ListeManquants = new QTreeWidget(this);
  ListeManquants->setObjectName(QStringLiteral("ListeManquants"));
  ListeManquants->setRootIsDecorated(false);
  ListeManquants->setUniformRowHeights(true);
  ListeManquants->setSelectionMode(QAbstractItemView::ExtendedSelection);
  QStringList columns;
  for (const char* c : texts::kMissingColumns) columns << Utf8(c);
  ListeManquants->setHeaderLabels(columns);
  ListeManquants->setColumnWidth(0, 200);
  ListeManquants->setColumnWidth(1, 100);
  layout->addWidget(ListeManquants, 1);
  auto* buttons = new QHBoxLayout;
  ButtonLettres = Button(this, "ButtonLettres", texts::kReminderLetters);
  ButtonCopier = Button(this, "ButtonCopier", texts::kCopyEmails);
  ButtonMessage = Button(this, "ButtonMessage", texts::kMailEmails);
  QPushButton* close = Button(this, "ButtonFermer", texts::kClose);
  buttons->addWidget(ButtonLettres);
  buttons->addWidget(ButtonCopier);
  buttons->addWidget(ButtonMessage);
  buttons->addStretch(1);
  buttons->addWidget(close);
  layout->addLayout(buttons);

  std::string error;
  rules_ = club::LoadDocumentRules(folder_, &error);
  // On failure papers_ stays empty and the window still opens, with an empty list. This message
  // replaces an error from the rules, as one note is shown.
  try {
    papers_ = club::ReadClubPapers(folder_);
  } catch (const club::ClubError& e) {
    error = e.what();
  }
  // The categories of the season's members, in the order first met.
  FiltreCategorie->addItem(Utf8(texts::kAllCategories));
  // The loop starts at 1 because entry 0 is not a member record. insert().second is true only the
  // first time a category is met, which drops repeats and keeps the order.
  std::set<std::string> seen;
  for (size_t r = 1; r < papers_.members.size(); ++r) {
    const club::MemberFacts& m = papers_.members[r];
    if (m.live && m.season == season_ && !m.category.empty() && seen.insert(m.category).second)
      FiltreCategorie->addItem(Utf8(platform::ToUtf8(papers_.codePage, m.category)));
  }
  // Runs before the signals are connected, so filling the combo box and setting the days above do
  // not trigger early refills.
  Evaluate();
  if (!error.empty()) Label1->setText(Label1->text() + "\n" + Utf8(texts::kBadRulesNote).arg(Utf8(error)));

  // Only the number of days changes who lacks what, so it alone needs a new evaluation; the other
  // filters just pick from missing_.
  connect(EditJOURS, &QSpinBox::valueChanged, this, [this] { Evaluate(); });
  connect(FiltreMineurs, &QCheckBox::toggled, this, [this] { Fill(); });
  connect(FiltreCompetiteurs, &QCheckBox::toggled, this, [this] { Fill(); });
  connect(FiltreCategorie, &QComboBox::currentIndexChanged, this, [this] { Fill(); });
  connect(ListeManquants, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    // Without a callback the double-click does nothing. With one, the member is opened first and
    // this dialog then closes.
    if (!item || !openMember_) return;
    openMember_(item->data(0, kRecNoRole).toInt());
    accept();
  });
  connect(ButtonLettres, &QPushButton::clicked, this, [this] { PrintLetters(); });
  connect(ButtonCopier, &QPushButton::clicked, this, [this] { CopyEmails(); });
  connect(ButtonMessage, &QPushButton::clicked, this, [this] { MailEmails(); });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

// Works on the papers read when the window opened, so changes made to the folder since then do not
// appear.
void MissingDocumentsWindow::Evaluate() {
  missing_ = club::MissingPapers(papers_, rules_, season_, today_, EditJOURS->value());
  Fill();
}

// Rebuilds the list from missing_ without altering it. The filters add up: a member must pass each
// active one to be shown.
void MissingDocumentsWindow::Fill() {
  ListeManquants->clear();
  const int category = FiltreCategorie->currentIndex();
  // The category is converted back to the club's code page because m.category is compared in its
  // stored bytes, not as UTF-8.
  const std::string wanted =
      category > 0 ? platform::FromUtf8(papers_.codePage, FiltreCategorie->currentText().toStdString()) : "";
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<int>(missing_.size()));
  for (const club::MemberPapers& one : missing_) {
    // one.member is a record number and indexes papers_.members, so missing_ must always come from
    // this same papers_.
    const club::MemberFacts& m = papers_.members[one.member];
    if (FiltreMineurs->isChecked() && !one.minor) continue;
    if (FiltreCompetiteurs->isChecked() && !one.competitor) continue;
    if (category > 0 && m.category != wanted) continue;
    QStringList due;
    // Each missing paper reads "label (reason)", and several are joined with " ; " in one column.
    for (const club::PaperDue& d : one.due) due << Utf8(d.rule->label) + QStringLiteral(" (") + Utf8(d.reason) + ")";
    auto* item = new QTreeWidgetItem({Utf8(platform::ToUtf8(papers_.codePage, m.fingerprint.surname) + " " +
                                           platform::ToUtf8(papers_.codePage, m.fingerprint.firstName)),
                                      Utf8(platform::ToUtf8(papers_.codePage, m.category)),
                                      due.join(QStringLiteral(" ; "))});
    item->setData(0, kRecNoRole, one.member);
    items.push_back(item);
  }
  // The items have no parent until this call, which passes them to the tree; the next clear()
  // deletes them.
  ListeManquants->addTopLevelItems(items);
  // The count is that of the rows shown, after filtering, so it can be lower than the size of
  // missing_.
  Label1->setText(Utf8(texts::kMissingCount).arg(season_).arg(season_ + 1).arg(Incomplete(items.size())));
}

std::vector<int32_t> MissingDocumentsWindow::Chosen() const {
  std::vector<int32_t> chosen;
  const QList<QTreeWidgetItem*> selected = ListeManquants->selectedItems();
  if (!selected.isEmpty()) {
    // Walks the list instead of using selectedItems() directly, so the result follows the order on
    // screen and not the order of clicking.
    for (int i = 0; i < ListeManquants->topLevelItemCount(); ++i)
      if (ListeManquants->topLevelItem(i)->isSelected())
        chosen.push_back(ListeManquants->topLevelItem(i)->data(0, kRecNoRole).toInt());
    return chosen;
  }
  // With nothing selected, each row shown counts as chosen, so the filters also decide who gets a
  // letter or an e-mail.
  for (int i = 0; i < ListeManquants->topLevelItemCount(); ++i)
    chosen.push_back(ListeManquants->topLevelItem(i)->data(0, kRecNoRole).toInt());
  return chosen;
}

void MissingDocumentsWindow::PrintLetters() {
  const std::vector<int32_t> chosen = Chosen();
  std::vector<club::MemberPapers> selection;
  // Goes back to missing_ because the letters need the papers due, not just record numbers. The
  // selection therefore follows the order of missing_.
  for (const club::MemberPapers& one : missing_)
    if (std::find(chosen.begin(), chosen.end(), one.member) != chosen.end()) selection.push_back(one);
  if (selection.empty()) {
    // A blank page in the preview would say nothing.
    dialogs_.Inform(this, Utf8(texts::kNoLetters));
    return;
  }
  const club_reports::ClubDetails details = club_reports::ReadClubDetails(folder_);
  std::vector<club::Family> families;
  try {
    // The families are read from the folder at this point, not kept from the opening; a club error
    // ends the method before any letter is laid out.
    families = club_reports::ReadFamilies(folder_);
  } catch (const club::ClubError& e) {
    dialogs_.ShowError(this, Utf8(e.what()));
    return;
  }
  std::unique_ptr<pages::Document> letters =
      club_reports::LayReminderLetters(club_reports::RemindersOf(papers_, selection, families), season_, details,
                                       reports::LoadReportPictures(folder_), today_);
  letters->SetAuthor(details.name);
  dialogs_.Preview(this, *letters, printer_);
}

void MissingDocumentsWindow::CopyEmails() {
  const std::vector<std::string> emails = club::EmailsOf(papers_, Chosen());
  // Chosen members may have no address at all. The user is told, and the clipboard keeps its
  // content.
  if (emails.empty()) {
    dialogs_.Inform(this, Utf8(texts::kNoEmails));
    return;
  }
  QStringList list;
  for (const std::string& e : emails) list << Utf8(e);
  QApplication::clipboard()->setText(list.join(QStringLiteral(", ")));
  dialogs_.Inform(this, list.size() == 1 ? Utf8(texts::kEmailCopied) : Utf8(texts::kEmailsCopied).arg(list.size()));
}

void MissingDocumentsWindow::MailEmails() {
  const std::vector<std::string> emails = club::EmailsOf(papers_, Chosen());
  if (emails.empty()) {
    dialogs_.Inform(this, Utf8(texts::kNoEmails));
    return;
  }
  // StrictMode makes QUrl reject a malformed link instead of trying to repair it, so the text from
  // MailtoBcc must already be properly encoded.
  dialogs_.OpenUrl(QUrl(Utf8(club::MailtoBcc(emails)), QUrl::StrictMode));
}

QString IncompleteFilesText(const std::filesystem::path& folder, const std::string& today) {
  // A club without a register gets no text, instead of being told that all its files are
  // incomplete.
  if (!club::DocumentRegister::Exists(folder)) return {};
  // The null pointer means an error in the rules is not reported by this function.
  const club::DocumentRules rules = club::LoadDocumentRules(folder, nullptr);
  const size_t count =
      club::MissingPapers(club::ReadClubPapers(folder), rules, club::SeasonOfDate(today), today, 0).size();
  // Zero is handled before Incomplete(), which would otherwise return its own text for no
  // incomplete file.
  if (count == 0) return {};
  return Incomplete(static_cast<qsizetype>(count));
}

}  // namespace app
