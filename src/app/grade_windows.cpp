/*
 * Drives three dialogs over the files of one club folder: the grades of a member, the rules for
 * each grade, and an exam for the whole club. Each reads the folder through the club functions,
 * fills its widgets, writes back only when a button is pressed and then refreshes what it shows.
 * Dates are "yyyymmdd" inside and "dd/mm/yyyy" on screen; member texts keep the table's code page
 * and become UTF-8 for display. In the exam dialog, Evaluate sets examDate_, facts_ and evaluated_
 * together, and printing and recording rely on that same set.
 */
#include "app/grade_windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "club/grade_register.h"
#include "club/grade_rules.h"
#include "club/grade_texts.h"
#include "club_reports/grade_papers.h"
#include "platform/codepage.h"
#include "reports/report_pictures.h"
#include "ui/dialogs.h"

namespace app {
namespace {

namespace texts = club::grade_texts;
// The number behind a list row. In the member's window it is the row number of the grade, in the
// exam window the member's record number, so the two must not be mixed.
constexpr int kRecNoRole = Qt::UserRole;
// The next grade of an exam row, negative when there is none; the grade filter compares it.
constexpr int kNextRole = Qt::UserRole + 1;

QString Utf8(const char* text) {
  return QString::fromUtf8(text);
}
QString Utf8(const std::string& text) {
  return QString::fromStdString(text);
}
// Table bytes for display; the code page has to be the one of the table they were read from.
QString Table(int codePage, const std::string& bytes) {
  return Utf8(platform::ToUtf8(codePage, bytes));
}
// The way back from a box to the table: outer blanks are trimmed before the conversion, so a box
// holding only blanks is stored as an empty text.
std::string ToTable(int codePage, const QString& text) {
  return platform::FromUtf8(codePage, text.trimmed().toStdString());
}

// The values are views, not copies. Temporaries written inside the braces live until the end of
// the caller's full expression, which is long enough.
QString FillIn(const char* pattern, std::initializer_list<std::string_view> values) {
  return Utf8(club::FillIn(pattern, values));
}

// Turns "20240305" into "05/03/2024". Anything that is not eight characters long, an empty date
// included, gives an empty text.
QString Shown(const std::string& yyyymmdd) {
  if (yyyymmdd.size() != 8) return {};
  return Utf8(yyyymmdd.substr(6, 2) + "/" + yyyymmdd.substr(4, 2) + "/" + yyyymmdd.substr(0, 4));
}

// "dd/mm/yyyy" (one-digit day and month allowed) as "yyyymmdd", or "" when it is no date.
std::string FromShown(const QString& text) {
  const QStringList parts = text.trimmed().split(QLatin1Char('/'));
  // The year needs four characters, so "5/3/24" is refused rather than read as the year 24.
  if (parts.size() != 3 || parts[2].size() != 4) return {};
  bool ok[3] = {false, false, false};
  const int day = parts[0].toInt(&ok[0]), month = parts[1].toInt(&ok[1]), year = parts[2].toInt(&ok[2]);
  // The ranges are checked before formatting because %02d sets only a minimum width: a day of 100
  // would yield nine characters instead of eight.
  if (!ok[0] || !ok[1] || !ok[2] || day < 1 || day > 31 || month < 1 || month > 12) return {};
  // "5/3/2024" becomes "20240305". A day such as 31/02 passes the ranges above and is left for
  // club::IsDate to judge.
  const std::string ymd = QString::asprintf("%04d%02d%02d", year, month, day).toStdString();
  return club::IsDate(ymd) ? ymd : std::string();
}

// The parent owns the button and deletes it, so the windows keep plain pointers.
QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* button = new QPushButton(Utf8(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

// Gives the widget to its parent and sets the object name by which it can be found; the type is
// named by the caller because it can't be deduced.
template <typename Widget>
Widget* Named(QWidget* parent, const char* name) {
  auto* widget = new Widget(parent);
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// Puts the separator before each text but the first, so two rules joined with " ; " read "a ; b"
// with nothing trailing.
std::string JoinShown(const std::vector<club::UnmetRule>& unmet, const char* between) {
  std::string out;
  for (const club::UnmetRule& u : unmet) out += (out.empty() ? "" : between) + u.shown;
  return out;
}

// Drops the load error on purpose, so judging a single grade does not stop at a message about the
// rules file.
club::GradeRules Rules(const std::filesystem::path& folder) {
  std::string ignored;  // the rules window says it; here the usual rules stand in
  return club::LoadRules(folder, &ignored);
}

// The author is set before the document goes to the preview, and the club details are read again
// each time, so a changed club name shows at the next preview.
void Preview(GradeWindowContext& context, QWidget* parent, pages::Document& document) {
  document.SetAuthor(club_reports::ReadClubDetails(context.folder).name);
  context.dialogs.Preview(parent, document, context.printer);
}

}  // namespace

// ---- The member's grades ----------------------------------------------------------------

MemberGradesWindow::MemberGradesWindow(GradeWindowContext context, int32_t recNo, QWidget* parent)
    : QDialog(parent), context_(std::move(context)), recNo_(recNo) {
  setObjectName(QStringLiteral("GradesAdherentForm"));
  setWindowTitle(Utf8(texts::kMemberGradesTitle));
  resize(720, 520);
  auto* layout = new QVBoxLayout(this);
  LabelNom = Named<QLabel>(this, "LabelNom");
  LabelNom->setWordWrap(true);
  LabelCeinture = Named<QLabel>(this, "LabelCeinture");
  layout->addWidget(LabelNom);
  layout->addWidget(LabelCeinture);
  ListeGrades = Named<QTreeWidget>(this, "ListeGrades");
  ListeGrades->setRootIsDecorated(false);
  ListeGrades->setHeaderLabels({Utf8(texts::kGrade), Utf8(texts::kObtained), Utf8(texts::kExam),
                                Utf8(texts::kExaminers), Utf8(texts::kUnits), Utf8(texts::kNote),
                                Utf8(texts::kOverride)});
  layout->addWidget(ListeGrades, 1);

  auto* boxes = new QGridLayout;
  EditGRADE = Named<QComboBox>(this, "EditGRADE");
  // Added in grade order from 0, so the position in the box is the grade itself. ShowSelected and
  // FromBoxes rely on this; sorting the entries would record wrong grades.
  for (int g = 0; g < club::kGradeCount; ++g) EditGRADE->addItem(Utf8(club::GradeName(g)));
  EditOBTENU = Named<QLineEdit>(this, "EditOBTENU");
  EditOBTENU->setPlaceholderText(QStringLiteral("jj/mm/aaaa"));
  EditEXAMEN = Named<QLineEdit>(this, "EditEXAMEN");
  EditEXAMINATEU = Named<QLineEdit>(this, "EditEXAMINATEU");
  EditUNITES = Named<QSpinBox>(this, "EditUNITES");
  EditUNITES->setRange(0, 99);
  EditNOTE = Named<QLineEdit>(this, "EditNOTE");
  const std::pair<const char*, QWidget*> cells[] = {
      {texts::kGrade, EditGRADE},          {texts::kObtained, EditOBTENU}, {texts::kExam, EditEXAMEN},
      {texts::kExaminers, EditEXAMINATEU}, {texts::kUnits, EditUNITES},    {texts::kNote, EditNOTE},
  };
  int at = 0;
  // Two caption and box pairs to a grid row. For the fourth pair at is 3: row 3 / 2 = 1, caption
  // in column 2, box in column 3.
  for (const auto& [caption, box] : cells) {
    boxes->addWidget(new QLabel(Utf8(caption), this), at / 2, (at % 2) * 2);
    boxes->addWidget(box, at / 2, (at % 2) * 2 + 1);
    ++at;
  }
  layout->addLayout(boxes);
  auto* buttons = new QHBoxLayout;
  ButtonAjouter = Button(this, "ButtonAjouter", texts::kAdd);
  ButtonModifier = Button(this, "ButtonModifier", texts::kChange);
  ButtonSupprimer = Button(this, "ButtonSupprimer", texts::kDelete);
  ButtonDiplome = Button(this, "ButtonDiplome", texts::kPrintCertificate);
  ButtonLivret = Button(this, "ButtonLivret", texts::kPrintBook);
  ButtonFermer = Button(this, "ButtonFermer", texts::kClose);
  for (QPushButton* b : {ButtonAjouter, ButtonModifier, ButtonSupprimer}) buttons->addWidget(b);
  buttons->addStretch();
  for (QPushButton* b : {ButtonDiplome, ButtonLivret, ButtonFermer}) buttons->addWidget(b);
  layout->addLayout(buttons);

  connect(ListeGrades, &QTreeWidget::currentItemChanged, this, [this] { ShowSelected(); });
  connect(ButtonAjouter, &QPushButton::clicked, this, [this] { Add(); });
  connect(ButtonModifier, &QPushButton::clicked, this, [this] { Change(); });
  connect(ButtonSupprimer, &QPushButton::clicked, this, [this] { Delete(); });
  connect(ButtonDiplome, &QPushButton::clicked, this, [this] { PrintCertificate(); });
  connect(ButtonLivret, &QPushButton::clicked, this, [this] { PrintBook(); });
  connect(ButtonFermer, &QPushButton::clicked, this, &QDialog::accept);
  // Has to come last: it enables the buttons made above, and the row it selects fills the boxes
  // only through the currentItemChanged connection.
  Reload();
}

// Rebuilds the list from the folder and selects the last row. When reading fails, the message
// takes the place of the name, the list stays empty and the buttons other than "ButtonFermer" are
// disabled, so nothing can be recorded for a member that could not be read.
void MemberGradesWindow::Reload() {
  ListeGrades->clear();
  rows_.clear();
  bool ok = true;
  try {
    club_reports::GradeHolder holder = club_reports::ReadGradeHolder(context_.folder, recNo_);
    // Kept for later: the rows below, ShowSelected, FromBoxes and AcceptRules convert with it.
    codePage_ = holder.codePage;
    // Only the grades are moved out; name, birth and belt of the holder are still read below.
    rows_ = std::move(holder.grades);
    LabelNom->setText(Utf8(holder.name) + (holder.birth.empty() ? QString() : Utf8(" (") + Utf8(holder.birth) + ")"));
    LabelCeinture->setText(FillIn(texts::kBeltNow, {holder.belt}));
  } catch (const std::exception& e) {
    LabelNom->setText(QString::fromUtf8(e.what()));
    ok = false;
  }
  for (const club::GradeRow& r : rows_) {
    auto* item = new QTreeWidgetItem(
        ListeGrades,
        {Utf8(club::GradeName(r.grade)), Shown(r.obtained), Table(codePage_, r.exam), Table(codePage_, r.examiners),
         r.units > 0 ? QString::number(r.units) : QString(), Table(codePage_, r.note), Table(codePage_, r.override)});
    // The row number ties the item to its entry in rows_, so Selected doesn't depend on the
    // position in the list.
    item->setData(0, kRecNoRole, r.row);
  }
  for (int c = 0; c < 5; ++c) ListeGrades->resizeColumnToContents(c);
  for (QWidget* w :
       std::initializer_list<QWidget*>{ButtonAjouter, ButtonModifier, ButtonSupprimer, ButtonDiplome, ButtonLivret})
    w->setEnabled(ok);
  // Making an item current triggers ShowSelected, so rows_ has to be complete by now. With no
  // grades the boxes keep what they held.
  if (!rows_.empty()) ListeGrades->setCurrentItem(ListeGrades->topLevelItem(ListeGrades->topLevelItemCount() - 1));
}

// Returns a pointer into rows_, or null when no row is current or none matches. Reload empties
// rows_, so the pointer must not be used after it.
const club::GradeRow* MemberGradesWindow::Selected() const {
  const QTreeWidgetItem* item = ListeGrades->currentItem();
  if (!item) return nullptr;
  const int32_t row = item->data(0, kRecNoRole).toInt();
  for (const club::GradeRow& r : rows_)
    if (r.row == row) return &r;
  return nullptr;
}

// Without a selection the boxes are left alone, which keeps what was typed. The override text has
// no box; Change carries it over itself.
void MemberGradesWindow::ShowSelected() {
  const club::GradeRow* r = Selected();
  if (!r) return;
  EditGRADE->setCurrentIndex(r->grade);
  EditOBTENU->setText(Shown(r->obtained));
  EditEXAMEN->setText(Table(codePage_, r->exam));
  EditEXAMINATEU->setText(Table(codePage_, r->examiners));
  EditUNITES->setValue(r->units);
  EditNOTE->setText(Table(codePage_, r->note));
}

// Builds a row from the boxes, or reports a missing or unreadable date and returns nothing. The
// row number and the override are not set here: Change fills in the first, AcceptRules or Change
// the second.
std::optional<club::GradeRow> MemberGradesWindow::FromBoxes() {
  club::GradeRow row;
  row.member = recNo_;
  row.grade = EditGRADE->currentIndex();
  row.obtained = FromShown(EditOBTENU->text());
  if (row.obtained.empty()) {
    context_.dialogs.ShowError(this, Utf8(texts::kNoDate));
    return std::nullopt;
  }
  row.exam = ToTable(codePage_, EditEXAMEN->text());
  row.examiners = ToTable(codePage_, EditEXAMINATEU->text());
  row.units = EditUNITES->value();
  row.note = ToTable(codePage_, EditNOTE->text());
  return row;
}

// True means go on and record, not that the rules are met: they may have been set aside by a yes
// to the question. In that case row.override holds the unmet rules. False comes only from a no,
// and the callers then leave without writing.
bool MemberGradesWindow::AcceptRules(club::GradeRow& row) {
  // A grade held in another row is refused by the recording, with its date: no question first.
  for (const club::GradeRow& r : rows_)
    if (r.grade == row.grade && r.row != row.row) return true;
  const club::ClubFacts facts = club::ReadClubFacts(context_.folder);
  // CandidateOf is given the record number as a member of these facts, so the range is checked
  // first.
  if (static_cast<size_t>(recNo_) >= facts.members.size()) return true;  // the recording says what is wrong
  // A copy, so the grades erased next stay in facts. For a row of grade 4, the held grades 4 and
  // up are dropped, and so is the row being changed, even if it was recorded as grade 2.
  club::Candidate who = club::CandidateOf(facts, recNo_);
  // The rules of a grade look at what was held before it.
  std::erase_if(who.grades, [&](const club::GradeRow& g) { return g.grade >= row.grade || g.row == row.row; });
  const club::Eligibility e = club::Evaluate(who, Rules(context_.folder), row.obtained, row.grade);
  // Emptied before the verdict, so an override is recorded only for rules that were unmet and
  // accepted now.
  row.override.clear();
  if (e.unmet.empty()) return true;
  if (!context_.dialogs.Ask(this, FillIn(texts::kAskOverride, {club::GradeName(row.grade), JoinShown(e.unmet, "\n")})))
    return false;
  // The question lists the rules one to a line; the table gets them on a single line, as "a ; b",
  // in its own code page.
  row.override = platform::FromUtf8(codePage_, JoinShown(e.unmet, " ; "));
  return true;
}

// An unreadable date or a refused question returns before Reload, so the boxes keep their content
// for another try. A failed recording is reported and still followed by Reload, which shows what
// the folder really holds.
void MemberGradesWindow::Add() {
  std::optional<club::GradeRow> row = FromBoxes();
  if (!row) return;
  try {
    if (!AcceptRules(*row)) return;
    club::RecordGrade(context_.folder, *row);
    // Reached only when RecordGrade did not throw, so a failed attempt does not count as a change.
    changed_ = true;
  } catch (const std::exception& e) {
    context_.dialogs.ShowError(this, QString::fromUtf8(e.what()));
  }
  Reload();
}

// Updates the selected row from the boxes. The selection is used up to the update and stays valid
// because rows_ is not refilled before the final Reload.
void MemberGradesWindow::Change() {
  const club::GradeRow* selected = Selected();
  if (!selected) {
    context_.dialogs.Inform(this, Utf8(texts::kNoRowChosen));
    return;
  }
  std::optional<club::GradeRow> row = FromBoxes();
  if (!row) return;
  // Set before AcceptRules, which needs the number to tell this row from the others: left unset,
  // the row would look like another one already holding the same grade, and the rules would not be
  // asked about.
  row->row = selected->row;
  try {
    // A change of the exam's texts alone keeps the decision taken when it was recorded.
    if (row->grade == selected->grade && row->obtained == selected->obtained)
      row->override = selected->override;
    else if (!AcceptRules(*row))
      return;
    club::UpdateGrade(context_.folder, *row);
    changed_ = true;
  } catch (const std::exception& e) {
    context_.dialogs.ShowError(this, QString::fromUtf8(e.what()));
  }
  Reload();
}

void MemberGradesWindow::Delete() {
  const club::GradeRow* selected = Selected();
  if (!selected) {
    context_.dialogs.Inform(this, Utf8(texts::kNoRowChosen));
    return;
  }
  // The grade and its date come from the recorded row, not from the boxes, which may have been
  // edited since the row was selected.
  if (!context_.dialogs.Ask(
          this, FillIn(texts::kAskDelete, {club::GradeName(selected->grade), Shown(selected->obtained).toStdString()})))
    return;
  try {
    // The row is named together with its member. Reload follows even on failure, so the list
    // matches the folder again.
    club::DeleteGrade(context_.folder, recNo_, selected->row);
    changed_ = true;
  } catch (const std::exception& e) {
    context_.dialogs.ShowError(this, QString::fromUtf8(e.what()));
  }
  Reload();
}

// Reads the member afresh, so the book shows what is recorded and not what is being typed in the
// boxes.
void MemberGradesWindow::PrintBook() {
  try {
    const club_reports::GradeHolder holder = club_reports::ReadGradeHolder(context_.folder, recNo_);
    auto book = club_reports::LayGradeBook(club_reports::ReadClubDetails(context_.folder),
                                           reports::LoadReportPictures(context_.folder), holder, context_.today);
    Preview(context_, this, *book);
  } catch (const std::exception& e) {
    context_.dialogs.ShowError(this, QString::fromUtf8(e.what()));
  }
}

void MemberGradesWindow::PrintCertificate() {
  try {
    const club_reports::GradeHolder holder = club_reports::ReadGradeHolder(context_.folder, recNo_);
    const club::GradeRow* selected = Selected();
    const club::GradeRow* row = nullptr;
    // With a selection, its row number is looked up in the fresh reading; if it is gone, row stays
    // null. Without one the highest grade wins: of grades 3, 7 and 5 it is the 7, and of equal
    // grades the first.
    for (const club::GradeRow& r : holder.grades)
      if (selected ? r.row == selected->row : (!row || r.grade > row->grade)) row = &r;
    if (!row) {
      context_.dialogs.Inform(this, Utf8(texts::kNoRowChosen));
      return;
    }
    auto certificate =
        club_reports::LayGradeCertificate(club_reports::ReadClubDetails(context_.folder),
                                          reports::LoadReportPictures(context_.folder), holder, *row, context_.today);
    Preview(context_, this, *certificate);
  } catch (const std::exception& e) {
    context_.dialogs.ShowError(this, QString::fromUtf8(e.what()));
  }
}

// ---- The rules ----------------------------------------------------------------------------

namespace {

// The order is shared by the header captions and by the cells in Show, and kRuleColumns, being
// last, is the number of columns. A new column goes before it and into both lists.
enum RuleColumn { kAgeColumn, kMonthsColumn, kSeasonsColumn, kPapersColumn, kUnitsColumn, kRuleColumns };

// Turns "2024-03-05" into "05/03/2024"; any other length, an empty date included, gives the text
// for an unknown date.
QString WrittenOn(const std::string& iso) {
  if (iso.size() != 10) return Utf8(texts::kRulesUnknownDate);
  return Utf8(iso.substr(8, 2) + "/" + iso.substr(5, 2) + "/" + iso.substr(0, 4));
}

// Turns "20240305" into "2024-03-05", the form WrittenOn reads. It expects eight characters, and
// substr throws on fewer than six.
std::string Iso(const std::string& yyyymmdd) {
  return yyyymmdd.substr(0, 4) + "-" + yyyymmdd.substr(4, 2) + "-" + yyyymmdd.substr(6, 2);
}

}  // namespace

GradeRulesWindow::GradeRulesWindow(GradeWindowContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)) {
  setObjectName(QStringLiteral("ReglesGradesForm"));
  setWindowTitle(Utf8(texts::kRulesTitle));
  resize(860, 640);
  auto* layout = new QVBoxLayout(this);
  LabelPratique = Named<QLabel>(this, "LabelPratique");
  LabelPratique->setWordWrap(true);
  layout->addWidget(LabelPratique);
  LabelErreur = Named<QLabel>(this, "LabelErreur");
  LabelErreur->setWordWrap(true);
  LabelErreur->setVisible(false);
  layout->addWidget(LabelErreur);
  GrilleRegles = Named<QTableWidget>(this, "GrilleRegles");
  // One row to a grade, in grade order: Show writes grade g to row g and Save reads it back from
  // there.
  GrilleRegles->setRowCount(club::kGradeCount);
  GrilleRegles->setColumnCount(kRuleColumns);
  GrilleRegles->setHorizontalHeaderLabels({Utf8(texts::kMinAge), Utf8(texts::kMinMonths), Utf8(texts::kMinSeasons),
                                           Utf8(texts::kPapers), Utf8(texts::kDanUnits)});
  QStringList grades;
  for (int g = 0; g < club::kGradeCount; ++g) grades << Utf8(club::GradeName(g));
  GrilleRegles->setVerticalHeaderLabels(grades);
  // The captions read whole; the papers take what is left.
  GrilleRegles->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // Must follow the call for the whole header, which sets the mode of every column and would undo
  // this one.
  GrilleRegles->horizontalHeader()->setSectionResizeMode(kPapersColumn, QHeaderView::Stretch);
  layout->addWidget(GrilleRegles, 1);
  layout->addWidget(new QLabel(Utf8(texts::kRulesPapersHelp), this));
  auto* buttons = new QHBoxLayout;
  ButtonRetablir = Button(this, "ButtonRetablir", texts::kRestore);
  ButtonEnregistrer = Button(this, "ButtonEnregistrer", texts::kSave);
  ButtonFermer = Button(this, "ButtonFermer", texts::kClose);
  buttons->addWidget(ButtonRetablir);
  buttons->addStretch();
  buttons->addWidget(ButtonEnregistrer);
  buttons->addWidget(ButtonFermer);
  layout->addLayout(buttons);
  connect(ButtonEnregistrer, &QPushButton::clicked, this, [this] { Save(); });
  connect(ButtonRetablir, &QPushButton::clicked, this, [this] { Restore(); });
  // Closing rejects the dialog without asking, so cells edited since the last save are dropped.
  connect(ButtonFermer, &QPushButton::clicked, this, &QDialog::reject);

  // A bad rules file does not stop the window: the error is shown above the grid, and the grid is
  // filled with the rules LoadRules returned all the same.
  std::string error;
  const club::GradeRules rules = club::LoadRules(context_.folder, &error);
  if (!error.empty()) {
    LabelErreur->setText(FillIn(texts::kRulesFileBad, {error}));
    LabelErreur->setVisible(true);
  }
  Show(rules);
}

// Can be called again at any time: setItem deletes the item it replaces. Save and Restore use this
// to show the stored values in place of the typed ones.
void GradeRulesWindow::Show(const club::GradeRules& rules) {
  LabelPratique->setText(FillIn(texts::kRulesStatement, {WrittenOn(rules.written).toStdString()}));
  for (int g = 0; g < club::kGradeCount; ++g) {
    const club::GradeRule& r = rules.rules[g];
    // In the order of RuleColumn, since the loop below uses the position as the column.
    const QString cells[kRuleColumns] = {QString::number(r.minAge), QString::number(r.minMonths),
                                         QString::number(r.minSeasons), Utf8(club::PaperNames(r.papers)),
                                         QString::number(r.units)};
    for (int c = 0; c < kRuleColumns; ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      // Units are for the dans' exams.
      if (c == kUnitsColumn && !club::IsDan(g)) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      GrilleRegles->setItem(g, c, item);
    }
  }
}

// Parses the whole grid before anything is written, so one bad cell leaves the stored rules as
// they were. The first row refused stops the loop.
void GradeRulesWindow::Save() {
  club::GradeRules rules;
  for (int g = 0; g < club::kGradeCount; ++g) {
    auto cell = [&](int c) {
      const QTableWidgetItem* item = GrilleRegles->item(g, c);
      // A cell without an item counts as empty text, and RuleFromCells decides what that means.
      return item ? item->text().toStdString() : std::string();
    };
    try {
      rules.rules[g] = club::RuleFromCells(g, cell(kAgeColumn), cell(kMonthsColumn), cell(kSeasonsColumn),
                                           cell(kPapersColumn), cell(kUnitsColumn));
    } catch (const club::RulesError& e) {
      // Moves to the refused grade's row, so the message and the grid point at the same place. The
      // column is always the first, whichever cell was wrong.
      GrilleRegles->setCurrentCell(g, 0);
      context_.dialogs.ShowError(this, QString::fromUtf8(e.what()));
      return;
    }
  }
  try {
    // The date goes into the rules too, because Show reads it from there for the statement at the
    // top.
    rules.written = Iso(context_.today);
    club::SaveRules(context_.folder, rules, rules.written);
  } catch (const std::exception& e) {
    context_.dialogs.ShowError(this, FillIn(texts::kRulesNotSaved, {e.what()}));
    return;
  }
  LabelErreur->setVisible(false);
  Show(rules);
  context_.dialogs.Inform(this, Utf8(texts::kRulesSaved));
}

// Writes the default rules to the folder at once, without waiting for "ButtonEnregistrer", hence
// the question first. Edits in the grid are lost.
void GradeRulesWindow::Restore() {
  if (!context_.dialogs.Ask(this, Utf8(texts::kAskRestore))) return;
  const club::GradeRules& defaults = club::DefaultRules();
  try {
    // Saved under the defaults' own date and not today's, so the statement shows when those rules
    // were written.
    club::SaveRules(context_.folder, defaults, defaults.written);
  } catch (const std::exception& e) {
    context_.dialogs.ShowError(this, FillIn(texts::kRulesNotSaved, {e.what()}));
    return;
  }
  LabelErreur->setVisible(false);
  Show(defaults);
  context_.dialogs.Inform(this, Utf8(texts::kRulesRestored));
}

// ---- The exam -----------------------------------------------------------------------------

GradeExamWindow::GradeExamWindow(GradeWindowContext context, std::function<void(int32_t)> openMember, QWidget* parent)
    : QDialog(parent), context_(std::move(context)), openMember_(std::move(openMember)) {
  setObjectName(QStringLiteral("PassagesGradeForm"));
  setWindowTitle(Utf8(texts::kExamTitle));
  resize(820, 600);
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(Utf8(texts::kExamDate), this));
  EditDATE = Named<QLineEdit>(this, "EditDATE");
  EditDATE->setPlaceholderText(QStringLiteral("jj/mm/aaaa"));
  EditDATE->setText(Shown(context_.today));
  top->addWidget(EditDATE);
  FiltreGrade = Named<QComboBox>(this, "FiltreGrade");
  // The data tells the choice, not the position: -1 stands for all grades, while grade 0 sits at
  // position 1.
  FiltreGrade->addItem(Utf8(texts::kAllGrades), -1);
  for (int g = 0; g < club::kGradeCount; ++g) FiltreGrade->addItem(Utf8(club::GradeName(g)), g);
  top->addWidget(FiltreGrade);
  FiltreCategorie = Named<QComboBox>(this, "FiltreCategorie");
  top->addWidget(FiltreCategorie);
  SeulementAdmissibles = Named<QCheckBox>(this, "SeulementAdmissibles");
  SeulementAdmissibles->setText(Utf8(texts::kOnlyEligible));
  top->addWidget(SeulementAdmissibles);
  top->addStretch();
  layout->addLayout(top);
  // What the results' rows say of the exam.
  auto* exam = new QHBoxLayout;
  EditEXAMEN = Named<QLineEdit>(this, "EditEXAMEN");
  EditEXAMEN->setText(Utf8(texts::kExamPlace));
  EditEXAMEN->setMaxLength(100);
  EditEXAMINATEU = Named<QLineEdit>(this, "EditEXAMINATEU");
  EditEXAMINATEU->setMaxLength(100);
  exam->addWidget(new QLabel(Utf8(texts::kExam), this));
  exam->addWidget(EditEXAMEN, 1);
  exam->addWidget(new QLabel(Utf8(texts::kExaminers), this));
  exam->addWidget(EditEXAMINATEU, 1);
  layout->addLayout(exam);
  LabelErreur = Named<QLabel>(this, "LabelErreur");
  LabelErreur->setWordWrap(true);
  LabelErreur->setVisible(false);
  layout->addWidget(LabelErreur);
  ListeCandidats = Named<QTreeWidget>(this, "ListeCandidats");
  ListeCandidats->setHeaderLabels(
      {Utf8(texts::kName), Utf8(texts::kCategory), Utf8(texts::kCurrent), Utf8(texts::kNext), Utf8(texts::kEligible)});
  ListeCandidats->setUniformRowHeights(true);
  layout->addWidget(ListeCandidats, 1);
  LabelCompte = Named<QLabel>(this, "LabelCompte");
  layout->addWidget(LabelCompte);
  Progression = Named<QProgressBar>(this, "Progression");
  Progression->setVisible(false);
  layout->addWidget(Progression);
  auto* buttons = new QHBoxLayout;
  ButtonImprimer = Button(this, "ButtonImprimer", texts::kPrintCandidates);
  ButtonEnregistrer = Button(this, "ButtonEnregistrer", texts::kRecordResults);
  ButtonFermer = Button(this, "ButtonFermer", texts::kClose);
  buttons->addWidget(ButtonImprimer);
  buttons->addWidget(ButtonEnregistrer);
  buttons->addStretch();
  buttons->addWidget(ButtonFermer);
  layout->addLayout(buttons);

  // editingFinished also comes when the box is merely left. Evaluating again would clear the
  // ticks, so it happens only for a different date; an unreadable one reads as empty, differs too,
  // and is reported by Evaluate.
  connect(EditDATE, &QLineEdit::editingFinished, this, [this] {
    if (FromShown(EditDATE->text()) != examDate_) Evaluate();
  });
  // The filters are connected after the grade box is filled, so filling it does not run
  // ApplyFilters on a list that is still empty.
  connect(FiltreGrade, &QComboBox::currentIndexChanged, this, [this] { ApplyFilters(); });
  connect(FiltreCategorie, &QComboBox::currentIndexChanged, this, [this] { ApplyFilters(); });
  connect(SeulementAdmissibles, &QCheckBox::toggled, this, [this] { ApplyFilters(); });
  // Ticks live in column 0 of the member rows; changes to other columns or to the detail rows
  // beneath don't affect the count.
  connect(ListeCandidats, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
    if (column == 0 && item->parent() == nullptr) CountTicks();
  });
  // A double click may land on a detail row, which carries no record number, so it climbs to the
  // member's row first. Without an openMember_ callback nothing happens and the window stays open.
  connect(ListeCandidats, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    while (item->parent()) item = item->parent();
    if (openMember_) {
      openMember_(item->data(0, kRecNoRole).toInt());
      accept();
    }
  });
  connect(ButtonImprimer, &QPushButton::clicked, this, [this] { PrintCandidates(); });
  connect(ButtonEnregistrer, &QPushButton::clicked, this, [this] { RecordResults(); });
  connect(ButtonFermer, &QPushButton::clicked, this, &QDialog::reject);
  Evaluate();
}

// Reads rules and members again and rebuilds the list for the date in the box, which clears the
// ticks. An unreadable date is reported and replaced by the last good one, leaving list and ticks
// alone.
void GradeExamWindow::Evaluate() {
  const std::string date = FromShown(EditDATE->text());
  if (date.empty()) {
    context_.dialogs.ShowError(this, Utf8(texts::kNoDate));
    EditDATE->setText(Shown(examDate_));
    return;
  }
  examDate_ = date;
  ListeCandidats->clear();
  // Emptied along with the list, so after a failed reading there is no candidate left from the
  // previous date.
  evaluated_.clear();
  try {
    std::string error;
    const club::GradeRules rules = club::LoadRules(context_.folder, &error);
    LabelErreur->setText(error.empty() ? QString() : FillIn(texts::kRulesFileBad, {error}));
    LabelErreur->setVisible(!error.empty());
    facts_ = club::ReadClubFacts(context_.folder);
    evaluated_ = club::EvaluateClub(facts_, rules, examDate_);
  } catch (const std::exception& e) {
    // The failure takes the place of the count, and the list stays empty.
    LabelCompte->setText(QString::fromUtf8(e.what()));
    return;
  }
  const int cp = facts_.codePage;
  const QString yes = Utf8(texts::kYes), no = Utf8(texts::kNo), none = Utf8(texts::kNoGrade);
  // A set, so each category is offered once and in sorted order.
  std::set<QString> categories;
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(evaluated_.size()));
  for (const club::MemberEligibility& one : evaluated_) {
    const club::MemberFacts& m = facts_.members[one.member];
    const club::Eligibility& e = one.result;
    const QString category = Utf8(club::CategoryAtExam(m, cp, examDate_));
    categories.insert(category);
    // Built without a parent, so the rows enter the list in one go below. ApplyFilters reads the
    // category from column 1 and the eligibility from column 4, so moving a column means changing
    // it there too.
    auto* item =
        new QTreeWidgetItem({Table(cp, m.fingerprint.surname) + QLatin1Char(' ') + Table(cp, m.fingerprint.firstName),
                             category, e.current >= 0 ? Utf8(club::GradeName(e.current)) : none,
                             e.next >= 0 ? Utf8(club::GradeName(e.next)) : Utf8(texts::kLastGradeHeld),
                             e.next < 0   ? QString()
                             : e.eligible ? yes
                                          : no});
    item->setData(0, kRecNoRole, one.member);
    item->setData(0, kNextRole, e.next);
    // A member without a next grade gets no check state: no box is drawn, and Ticked reads the row
    // as unchecked.
    if (e.next >= 0) {
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(0, Qt::Unchecked);
    }
    // Detail rows below the member: the units passed for a dan that requires some, then one row
    // for each unmet rule.
    if (club::IsDan(e.next) && e.unitsNeeded > 0)
      new QTreeWidgetItem(
          item, {FillIn(texts::kUnitsPassed, {std::to_string(e.unitsPassed), std::to_string(e.unitsNeeded)})});
    for (const club::UnmetRule& u : e.unmet) new QTreeWidgetItem(item, {Utf8(u.shown)});
    items << item;
  }
  ListeCandidats->setUpdatesEnabled(false);
  {
    // Keeps the list's signals away from the handlers while rows are added; ApplyFilters brings
    // the count up to date at the end.
    const QSignalBlocker quiet(ListeCandidats);
    ListeCandidats->addTopLevelItems(items);
  }
  // Read before the box is cleared. Categories depend on the exam date, so the chosen one may be
  // gone: findText then gives -1, which max raises to 0, all categories.
  const QString chosen = FiltreCategorie->currentText();
  {
    const QSignalBlocker quiet(FiltreCategorie);
    FiltreCategorie->clear();
    FiltreCategorie->addItem(Utf8(texts::kAllCategories));
    for (const QString& c : categories) FiltreCategorie->addItem(c);
    FiltreCategorie->setCurrentIndex(std::max(0, FiltreCategorie->findText(chosen)));
  }
  ListeCandidats->header()->resizeSection(0, 240);
  ListeCandidats->setUpdatesEnabled(true);
  // Needed because the blocked signals started no filtering, while the new rows all begin visible.
  ApplyFilters();
}

// Only hides rows and never removes them, so a member ticked under one filter stays ticked under
// the next. A row must pass all three conditions to be shown.
void GradeExamWindow::ApplyFilters() {
  const int grade = FiltreGrade->currentData().toInt();
  // Position 0 is the entry for all categories, and -1 an empty box; neither restricts the list.
  const bool anyCategory = FiltreCategorie->currentIndex() <= 0;
  const QString category = FiltreCategorie->currentText();
  const bool onlyEligible = SeulementAdmissibles->isChecked();
  const QString yes = Utf8(texts::kYes);
  ListeCandidats->setUpdatesEnabled(false);
  for (int i = 0; i < ListeCandidats->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = ListeCandidats->topLevelItem(i);
    const bool shown = (grade < 0 || item->data(0, kNextRole).toInt() == grade) &&
                       (anyCategory || item->text(1) == category) && (!onlyEligible || item->text(4) == yes);
    item->setHidden(!shown);
  }
  ListeCandidats->setUpdatesEnabled(true);
  CountTicks();
}

// Goes through hidden rows as well, so what is printed or recorded does not depend on the filters
// set at that moment.
std::vector<int32_t> GradeExamWindow::Ticked() const {
  std::vector<int32_t> ticked;
  for (int i = 0; i < ListeCandidats->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = ListeCandidats->topLevelItem(i);
    if (item->checkState(0) == Qt::Checked) ticked.push_back(item->data(0, kRecNoRole).toInt());
  }
  return ticked;
}

// The two numbers have different bases: ticks include hidden rows, the second counts visible ones.
// Three ticks, one of them filtered out, with ten rows showing gives 3 and 10.
void GradeExamWindow::CountTicks() {
  int shown = 0;
  for (int i = 0; i < ListeCandidats->topLevelItemCount(); ++i) shown += !ListeCandidats->topLevelItem(i)->isHidden();
  LabelCompte->setText(FillIn(texts::kTicked, {std::to_string(Ticked().size()), std::to_string(shown)}));
}

void GradeExamWindow::PrintCandidates() {
  const std::vector<int32_t> ticked = Ticked();
  if (ticked.empty()) {
    context_.dialogs.Inform(this, Utf8(texts::kNoneTicked));
    return;
  }
  // Laid out from the stored evaluation without reading the members again, so the printed verdicts
  // are those of the rows that were ticked.
  auto list = club_reports::LayCandidateList(club_reports::ReadClubDetails(context_.folder),
                                             reports::LoadReportPictures(context_.folder), examDate_,
                                             club_reports::CandidateLines(facts_, evaluated_, ticked, examDate_));
  Preview(context_, this, *list);
}

// Turns each tick into a grade row for the next grade at the exam date, asks once for the whole
// batch, records it and evaluates again. A no leaves ticks and folder untouched.
void GradeExamWindow::RecordResults() {
  const std::vector<int32_t> ticked = Ticked();
  if (ticked.empty()) {
    context_.dialogs.Inform(this, Utf8(texts::kNoneTicked));
    return;
  }
  // Indexed by record number to find a ticked member's result directly. The pointers lead into
  // evaluated_, so they hold only until Evaluate refills it at the end.
  std::vector<const club::Eligibility*> byMember(facts_.members.size(), nullptr);
  for (const club::MemberEligibility& e : evaluated_) byMember[e.member] = &e.result;
  const int cp = facts_.codePage;
  std::vector<club::GradeRow> rows;
  int overrides = 0;
  for (int32_t recNo : ticked) {
    const club::Eligibility* e = byMember[recNo];
    if (!e || e->next < 0) continue;
    club::GradeRow row;
    row.member = recNo;
    row.grade = e->next;
    row.obtained = examDate_;
    row.exam = ToTable(cp, EditEXAMEN->text());
    row.examiners = ToTable(cp, EditEXAMINATEU->text());
    // The teacher's decision is noted with the rules it set aside.
    row.override = platform::FromUtf8(cp, JoinShown(e->unmet, " ; "));
    // Counts members and not rules: one with three unmet rules adds 1.
    overrides += !e->unmet.empty();
    rows.push_back(std::move(row));
  }
  // The number asked about is that of the rows built, the ones that will really be handed over.
  QString question = FillIn(texts::kAskRecordResults, {Shown(examDate_).toStdString(), std::to_string(rows.size())});
  if (overrides > 0) question += QLatin1Char('\n') + FillIn(texts::kOverridesNoted, {std::to_string(overrides)});
  if (!context_.dialogs.Ask(this, question)) return;
  Progression->setVisible(true);
  Progression->setFormat(Utf8(texts::kResultsProgress) + QStringLiteral(" %p %"));
  ButtonEnregistrer->setEnabled(false);
  club::ExamResults done;
  try {
    done = club::RecordExamResults(context_.folder, rows, [this](int n, int total) {
      // At least 1, because a Qt progress bar with both ends at 0 turns into a busy indicator.
      Progression->setMaximum(std::max(total, 1));
      Progression->setValue(n);
      // Lets the bar repaint during the recording. User input is held back, so no click can change
      // the ticks or close the window before the batch is done.
      QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
  } catch (const std::exception& e) {
    // Member 0 marks a failure of the batch as a whole; the message below then shows the reason
    // without a name.
    done.failures.push_back({0, e.what()});
  }
  recorded_ = done.recorded > 0 || done.already > 0;
  Progression->setVisible(false);
  ButtonEnregistrer->setEnabled(true);
  if (done.failures.empty()) {
    context_.dialogs.Inform(
        this, FillIn(texts::kResultsRecorded, {std::to_string(done.recorded), std::to_string(done.already)}));
  } else {
    std::string why;
    for (const club::ExamFailure& f : done.failures) {
      std::string who;
      // Only a number above 0 and within facts_ gets a name put in front, which also keeps the
      // index in range.
      if (f.member > 0 && static_cast<size_t>(f.member) < facts_.members.size())
        who = platform::ToUtf8(cp, facts_.members[f.member].fingerprint.surname) + " " +
              platform::ToUtf8(cp, facts_.members[f.member].fingerprint.firstName) + " : ";
      why += (why.empty() ? "" : "\n") + who + f.reason;
    }
    context_.dialogs.ShowError(
        this, FillIn(texts::kResultsFailed, {std::to_string(done.recorded), std::to_string(done.already), why}));
  }
  // Runs after failures too, since part of the batch may be recorded. The next grades are worked
  // out again and the ticks cleared, so the same batch is not sent twice by mistake.
  Evaluate();
}

}  // namespace app
