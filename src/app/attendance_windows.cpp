/*
 * Builds three Qt dialogs for a club's papers, classes and attendance, and passes what is entered
 * to the club classes that work on the files in a folder. The print dialog gathers values that are
 * read back through Options and CurrentOnly. The class editor writes at each button press, then
 * reads the register again through Reload, so its list shows what is stored. The check-in dialog
 * holds one desk for its whole life, takes a code at each Enter and lists the day's presences
 * again after each answer. Record numbers kept under Qt::UserRole tie a displayed row to its
 * stored one.
 */
#include "app/attendance_windows.h"

#include <algorithm>

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "club/attendance_texts.h"
#include "club/class_members.h"
#include "club/grade_rules.h"
#include "club_reports/address_labels.h"
#include "club_reports/photo_board.h"
#include "platform/codepage.h"
#include "ui/dialogs.h"

namespace app {
namespace {

namespace texts = club::attendance_texts;
using club_reports::ClubPaper;

// Captions, class rows and messages are taken as UTF-8. Member names are not: they go through
// platform::ToUtf8 with the table's code page before they reach a QString.
QString Utf8(const char* text) { return QString::fromUtf8(text); }
QString Utf8(const std::string& text) { return QString::fromStdString(text); }

// The parent matters beyond ownership: Qt makes radio buttons with the same parent exclusive of
// each other. Buttons for separate questions therefore need separate parents, or choosing one
// would clear the other.
QRadioButton* Radio(const char* name, const char* caption, QWidget* parent, QLayout* layout) {
  auto* radio = new QRadioButton(Utf8(caption), parent);
  radio->setObjectName(QString::fromLatin1(name));
  layout->addWidget(radio);
  return radio;
}

// The range is set before the value because QSpinBox starts at 0 to 99 and would cut a year such
// as 2024 down to 99.
QSpinBox* Spin(const char* name, int low, int high, int value, QWidget* parent) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(QString::fromLatin1(name));
  spin->setRange(low, high);
  spin->setValue(value);
  return spin;
}

QPushButton* Button(const char* name, const char* caption, QWidget* parent) {
  auto* button = new QPushButton(Utf8(caption), parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

// With no default label, a compiler that checks enum switches can report a paper added to
// ClubPaper but not named here. The last return serves a value outside the enumeration.
const char* TitleOf(ClubPaper paper) {
  switch (paper) {
    case ClubPaper::kCards: return texts::kCardsTitle;
    case ClubPaper::kLabels: return texts::kLabelsTitle;
    case ClubPaper::kPhotos: return texts::kPhotoBoardTitle;
    case ClubPaper::kAttendance: return texts::kAttendanceSheetTitle;
  }
  return "";
}

// A folder without a register gives an empty list, not an error; a register that exists but fails
// to open or read still throws to the caller. In these windows the first flag is true just for the
// calls that add (Add, Enrol), and the second for those that change something; reading passes
// false for both.
std::vector<club::ClassRow> ClassesOf(const std::filesystem::path& folder) {
  if (!club::ClassRegister::Exists(folder)) return {};
  club::ClassRegister classes(folder, false, false);
  return classes.Rows();
}

}  // namespace

// Creates just the controls the paper needs and leaves the other pointers null, which is how
// Options and CurrentOnly later tell what was asked. A new option needs its control built in the
// right case here and a null-checked line in Options.
PaperChoicesWindow::PaperChoicesWindow(ClubPaper paper, const std::filesystem::path& folder, QWidget* parent)
    : QDialog(parent), paper_(paper) {
  setObjectName(QStringLiteral("ChoixImpressionForm"));
  setWindowTitle(Utf8(TitleOf(paper)));
  auto* layout = new QVBoxLayout(this);
  if (paper != ClubPaper::kAttendance) {
    auto* who = new QGroupBox(this);
    auto* whoLayout = new QVBoxLayout(who);
    RadioSelection = Radio("RadioSelection", texts::kSelection, who, whoLayout);
    RadioMembre = Radio("RadioMembre", texts::kCurrentMember, who, whoLayout);
    RadioSelection->setChecked(true);
    layout->addWidget(who);
  }
  auto* options = new QGroupBox(this);
  auto* form = new QFormLayout(options);
  switch (paper) {
    case ClubPaper::kCards: {
      auto* box = new QVBoxLayout;
      RadioDix = Radio("RadioDix", texts::kTenPerPage, options, box);
      RadioUne = Radio("RadioUne", texts::kOnePerPage, options, box);
      RadioDix->setChecked(true);
      form->addRow(box);
      break;
    }
    case ClubPaper::kLabels: {
      auto* box = new QVBoxLayout;
      Radio3x7 = Radio("Radio3x7", texts::kSheet3x7, options, box);
      Radio2x7 = Radio("Radio2x7", texts::kSheet2x7, options, box);
      Radio3x7->setChecked(true);
      form->addRow(box);
      EditDEBUT = Spin("EditDEBUT", 1, 21, 1, options);
      form->addRow(Utf8(texts::kStartAt), EditDEBUT);
      // The start position stays on the sheet chosen.
      auto limit = [this] { EditDEBUT->setMaximum(Radio2x7->isChecked() ? 14 : 21); };
      // One connection covers both directions, since choosing Radio3x7 also toggles Radio2x7 off.
      // Lowering the maximum pulls the value down with it: a start of 18 on the 21-label sheet
      // becomes 14 on the 14-label one, and stays 14 if the first sheet is chosen again.
      connect(Radio2x7, &QRadioButton::toggled, this, limit);
      break;
    }
    case ClubPaper::kPhotos:
      EditCOLONNES = Spin("EditCOLONNES", 1, club_reports::kMaxBoardColumns, 4, options);
      EditLIGNES = Spin("EditLIGNES", 1, club_reports::kMaxBoardRows, 5, options);
      form->addRow(Utf8(texts::kColumns), EditCOLONNES);
      form->addRow(Utf8(texts::kRows), EditLIGNES);
      break;
    case ClubPaper::kAttendance: {
      ComboCOURS = new QComboBox(options);
      ComboCOURS->setObjectName(QStringLiteral("ComboCOURS"));
      // ClassesOf returns the whole list before the first item is added, so a failed read leaves
      // the box empty, not half filled. The window still opens, and Options then gives an empty
      // class name.
      try {
        for (const club::ClassRow& row : ClassesOf(folder)) ComboCOURS->addItem(Utf8(row.name));
      } catch (const std::exception&) {  // the sheet's own error says what is wrong
      }
      form->addRow(Utf8(texts::kClass), ComboCOURS);
      const QDate today = QDate::currentDate();
      EditMOIS = Spin("EditMOIS", 1, 12, today.month(), options);
      EditANNEE = Spin("EditANNEE", 2000, 9999, today.year(), options);
      auto* month = new QHBoxLayout;
      month->addWidget(EditMOIS);
      month->addWidget(EditANNEE);
      form->addRow(Utf8(texts::kMonth), month);
      break;
    }
  }
  layout->addWidget(options);
  auto* buttons = new QHBoxLayout;
  ButtonApercu = Button("ButtonApercu", texts::kPreview, this);
  ButtonFermer = Button("ButtonFermer", texts::kClose, this);
  ButtonApercu->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(ButtonApercu);
  buttons->addWidget(ButtonFermer);
  layout->addLayout(buttons);
  // Nothing is printed here: the buttons just close the dialog as accepted or rejected, and the
  // choices stay readable while the object lives.
  connect(ButtonApercu, &QPushButton::clicked, this, &QDialog::accept);
  connect(ButtonFermer, &QPushButton::clicked, this, &QDialog::reject);
}

// A null control means the paper has no such option, so that field keeps the default PaperOptions
// gave it. For the attendance sheet, for example, just className, year and month are filled in.
club_reports::PaperOptions PaperChoicesWindow::Options() const {
  club_reports::PaperOptions o;
  if (RadioUne) o.singleCards = RadioUne->isChecked();
  if (Radio2x7) o.sheet = Radio2x7->isChecked() ? club_reports::LabelSheet::k2x7 : club_reports::LabelSheet::k3x7;
  if (EditDEBUT) o.start = EditDEBUT->value();
  if (EditCOLONNES) o.columns = EditCOLONNES->value();
  if (EditLIGNES) o.rows = EditLIGNES->value();
  if (ComboCOURS) o.className = ComboCOURS->currentText().toStdString();
  if (EditANNEE) o.year = EditANNEE->value();
  if (EditMOIS) o.month = EditMOIS->value();
  return o;
}

// The attendance sheet has no choice between selection and member, so the null test makes it
// answer false.
bool PaperChoicesWindow::CurrentOnly() const { return RadioMembre != nullptr && RadioMembre->isChecked(); }

ClassesWindow::ClassesWindow(std::filesystem::path folder, ui::Dialogs& dialogs,
                             std::function<int32_t()> currentMember, QWidget* parent)
    : QDialog(parent), folder_(std::move(folder)), dialogs_(dialogs), currentMember_(std::move(currentMember)) {
  setObjectName(QStringLiteral("CoursForm"));
  setWindowTitle(Utf8(texts::kClassesTitle));
  resize(620, 420);
  auto* layout = new QVBoxLayout(this);
  ListeCours = new QTreeWidget(this);
  ListeCours->setObjectName(QStringLiteral("ListeCours"));
  ListeCours->setRootIsDecorated(false);
  ListeCours->setHeaderLabels({Utf8(texts::kClassName), Utf8(texts::kWeekday), Utf8(texts::kTime),
                               Utf8(texts::kDuration), Utf8(texts::kCategories)});
  layout->addWidget(ListeCours, 1);
  auto* form = new QFormLayout;
  EditNOM = new QLineEdit(this);
  EditNOM->setObjectName(QStringLiteral("EditNOM"));
  EditNOM->setMaxLength(50);
  ComboJOUR = new QComboBox(this);
  ComboJOUR->setObjectName(QStringLiteral("ComboJOUR"));
  for (const char* day : texts::kWeekdays) ComboJOUR->addItem(Utf8(day));
  EditHEURE = new QLineEdit(QStringLiteral("18:00"), this);
  EditHEURE->setObjectName(QStringLiteral("EditHEURE"));
  // The mask fixes the shape, two digits, a colon and two digits; it does not bound the hour or
  // the minutes.
  EditHEURE->setInputMask(QStringLiteral("99:99"));
  EditDUREE = Spin("EditDUREE", 1, 999, 60, this);
  EditCATEGORIES = new QLineEdit(this);
  EditCATEGORIES->setObjectName(QStringLiteral("EditCATEGORIES"));
  form->addRow(Utf8(texts::kClassName), EditNOM);
  form->addRow(Utf8(texts::kWeekday), ComboJOUR);
  form->addRow(Utf8(texts::kTime), EditHEURE);
  form->addRow(Utf8(texts::kDuration), EditDUREE);
  form->addRow(Utf8(texts::kCategories), EditCATEGORIES);
  layout->addLayout(form);
  auto* enrolledTitle = new QLabel(Utf8(texts::kEnrolled), this);
  layout->addWidget(enrolledTitle);
  ListeInscrits = new QTreeWidget(this);
  ListeInscrits->setObjectName(QStringLiteral("ListeInscrits"));
  ListeInscrits->setRootIsDecorated(false);
  ListeInscrits->setHeaderLabels({Utf8(texts::kMember)});
  ListeInscrits->setMaximumHeight(120);
  layout->addWidget(ListeInscrits);
  auto* enrolButtons = new QHBoxLayout;
  ButtonInscrire = Button("ButtonInscrire", texts::kEnrolCurrent, this);
  ButtonDesinscrire = Button("ButtonDesinscrire", texts::kDropEnrolled, this);
  enrolButtons->addWidget(ButtonInscrire);
  enrolButtons->addWidget(ButtonDesinscrire);
  enrolButtons->addStretch();
  layout->addLayout(enrolButtons);
  auto* buttons = new QHBoxLayout;
  ButtonAjouter = Button("ButtonAjouter", texts::kAdd, this);
  ButtonEnregistrer = Button("ButtonEnregistrer", texts::kSave, this);
  ButtonSupprimer = Button("ButtonSupprimer", texts::kRemove, this);
  ButtonFermer = Button("ButtonFermer", texts::kClose, this);
  buttons->addWidget(ButtonAjouter);
  buttons->addWidget(ButtonEnregistrer);
  buttons->addWidget(ButtonSupprimer);
  buttons->addStretch();
  buttons->addWidget(ButtonFermer);
  layout->addLayout(buttons);
  // Moving to another class refills the boxes from rows_, so text typed but not saved for the
  // previous class is lost.
  connect(ListeCours, &QTreeWidget::currentItemChanged, this, [this] { ShowSelected(); });
  connect(ButtonAjouter, &QPushButton::clicked, this, [this] { AddClass(); });
  connect(ButtonEnregistrer, &QPushButton::clicked, this, [this] { SaveClass(); });
  connect(ButtonSupprimer, &QPushButton::clicked, this, [this] { RemoveClass(); });
  connect(ButtonInscrire, &QPushButton::clicked, this, [this] { EnrolCurrent(); });
  connect(ButtonDesinscrire, &QPushButton::clicked, this, [this] { DropSelected(); });
  // Closing has nothing left to write, as each button has already stored its own change; boxes
  // edited without Ajouter or Enregistrer are dropped.
  connect(ButtonFermer, &QPushButton::clicked, this, &QDialog::accept);
  // Comes last because Reload uses both lists and several buttons, which must exist by then, and
  // relies on the selection signal connected above.
  Reload(0);
}

// Rebuilds the list from the register and selects the class whose record number is `select`;
// callers pass 0 when none should be selected. After a read error rows_ is emptied too, so the
// list, rows_ and the two buttons agree.
void ClassesWindow::Reload(int32_t select) {
  try {
    rows_ = ClassesOf(folder_);
  } catch (const std::exception& e) {
    rows_.clear();
    dialogs_.ShowError(this, QString::fromUtf8(e.what()));
  }
  ListeCours->clear();
  QTreeWidgetItem* selected = nullptr;
  for (const club::ClassRow& row : rows_) {
    QStringList categories;
    for (const std::string& c : row.categories) categories << Utf8(c);
    // Stored weekdays run from 1 to 7 and the names from index 0 to 6. The clamp keeps the index
    // inside the array: 3 gives index 2, while a stray 0 shows as the first day and 9 as the last.
    auto* item = new QTreeWidgetItem(ListeCours, {Utf8(row.name), Utf8(texts::kWeekdays[std::clamp(row.weekday, 1, 7) - 1]),
                                                  Utf8(row.time), QString::number(row.minutes), categories.join(", ")});
    // The record number identifies the class when it is shown, saved or removed, so the position
    // in the list carries no meaning.
    item->setData(0, Qt::UserRole, row.row);
    if (row.row == select) selected = item;
  }
  ButtonEnregistrer->setEnabled(!rows_.empty());
  ButtonSupprimer->setEnabled(!rows_.empty());
  // Making the item current fires currentItemChanged, and ShowSelected fills the boxes. With
  // nothing to select no such call comes, so the ShowEnrolled below is what empties the members
  // list and sets its buttons.
  if (selected) ListeCours->setCurrentItem(selected);
  ShowEnrolled();
}

void ClassesWindow::ShowSelected() {
  QTreeWidgetItem* item = ListeCours->currentItem();
  // With no current class, as after a removal, the boxes keep their text, which can then serve as
  // the start of a new class.
  if (!item) return;
  const int32_t recNo = item->data(0, Qt::UserRole).toInt();
  for (const club::ClassRow& row : rows_) {
    if (row.row != recNo) continue;
    EditNOM->setText(Utf8(row.name));
    ComboJOUR->setCurrentIndex(std::clamp(row.weekday, 1, 7) - 1);
    EditHEURE->setText(Utf8(row.time));
    EditDUREE->setValue(row.minutes);
    QStringList categories;
    for (const std::string& c : row.categories) categories << Utf8(c);
    EditCATEGORIES->setText(categories.join(", "));
  }
  ShowEnrolled();
}

// Lists the members of the current class, found by its name in column 0, whereas the register is
// addressed by record number. It runs after each selection, enrolment or removal and reads the
// files afresh.
void ClassesWindow::ShowEnrolled() {
  ListeInscrits->clear();
  QTreeWidgetItem* item = ListeCours->currentItem();
  // The function may be empty, so it is tested before being called. The answer is taken at this
  // moment; EnrolCurrent asks again at the click, in case another member is shown by then.
  ButtonInscrire->setEnabled(item != nullptr && currentMember_ && currentMember_() > 0);
  ButtonDesinscrire->setEnabled(false);
  if (!item || !club::ClassMembers::Exists(folder_)) return;
  try {
    club::MemberTable members(folder_, false);
    const std::vector<club::MemberFacts> facts = members.ReadAll();
    for (const club::Enrolment& e : club::ClassMembers(folder_, false, false).Of(item->text(0).toStdString())) {
      // A row whose member moved is left out here: tatamix-admin check names it.
      if (e.member < 1 || static_cast<size_t>(e.member) >= facts.size() ||
          facts[static_cast<size_t>(e.member)].fingerprint != e.fingerprint)
        continue;
      auto* row = new QTreeWidgetItem(
          ListeInscrits, {QString::fromStdString(platform::ToUtf8(members.CodePage(), e.fingerprint.surname) + " " +
                                                 platform::ToUtf8(members.CodePage(), e.fingerprint.firstName))});
      // DropSelected needs this number to say which enrolment to drop, since two members may share
      // the name displayed.
      row->setData(0, Qt::UserRole, e.member);
    }
  } catch (const club::ClubError& e) {
    dialogs_.ShowError(this, QString::fromUtf8(e.what()));
  }
  ButtonDesinscrire->setEnabled(ListeInscrits->topLevelItemCount() > 0);
}

// Stores the record number together with a fingerprint made from the record as it reads now.
// ShowEnrolled compares the two later, which is how it notices that the number has come to hold
// someone else.
void ClassesWindow::EnrolCurrent() {
  QTreeWidgetItem* item = ListeCours->currentItem();
  const int32_t recNo = currentMember_ ? currentMember_() : 0;
  if (!item || recNo <= 0) return;
  try {
    club::MemberTable members(folder_, false);
    std::vector<uint8_t> record(static_cast<size_t>(members.File().RecordSize()));
    // A record that cannot be read ends the action without a message and without enrolling anyone.
    if (!members.File().ReadRecord(recNo, record.data())) return;
    const club::MemberFacts facts = members.Facts(recNo, record.data());
    club::ClassMembers(folder_, true, true).Enrol(item->text(0).toStdString(), recNo, facts.fingerprint);
  } catch (const club::ClubError& e) {
    dialogs_.ShowError(this, QString::fromUtf8(e.what()));
  }
  ShowEnrolled();
}

void ClassesWindow::DropSelected() {
  QTreeWidgetItem* item = ListeCours->currentItem();
  QTreeWidgetItem* member = ListeInscrits->currentItem();
  // The button is enabled as soon as the list has a row, even if none is current, so both items
  // are checked here.
  if (!item || !member) return;
  try {
    club::ClassMembers(folder_, false, true).Drop(item->text(0).toStdString(), member->data(0, Qt::UserRole).toInt());
  } catch (const club::ClubError& e) {
    dialogs_.ShowError(this, QString::fromUtf8(e.what()));
  }
  ShowEnrolled();
}

// Leaves row.row unset: SaveClass fills in the number of the selected class, and AddClass hands
// the row over without one. The weekday goes back from index 0 to 6 to the stored 1 to 7.
club::ClassRow ClassesWindow::FromBoxes() const {
  club::ClassRow row;
  row.name = EditNOM->text().trimmed().toStdString();
  row.weekday = ComboJOUR->currentIndex() + 1;
  row.time = EditHEURE->text().toStdString();
  row.minutes = EditDUREE->value();
  for (const QString& c : EditCATEGORIES->text().split(QLatin1Char(','), Qt::SkipEmptyParts))
    if (!c.trimmed().isEmpty()) row.categories.push_back(c.trimmed().toStdString());
  return row;
}

void ClassesWindow::AddClass() {
  club::ClassRow row = FromBoxes();
  try {
    club::ClassRegister classes(folder_, true, true);
    classes.Add(row);
  } catch (const club::ClubError& e) {
    dialogs_.ShowError(this, QString::fromUtf8(e.what()));
    // Returning before Reload keeps what was typed in the boxes, so it can be corrected and added
    // again. SaveClass does the same.
    return;
  }
  // Selects the class whose number row holds after Add, and so shows its members list ready for
  // enrolments.
  Reload(row.row);
}

void ClassesWindow::SaveClass() {
  QTreeWidgetItem* item = ListeCours->currentItem();
  if (!item) return;
  club::ClassRow row = FromBoxes();
  // Rewrite needs the number of the selected class; the name cannot serve, as it may be the very
  // thing edited.
  row.row = item->data(0, Qt::UserRole).toInt();
  try {
    club::ClassRegister classes(folder_, false, true);
    classes.Rewrite(row);
  } catch (const club::ClubError& e) {
    dialogs_.ShowError(this, QString::fromUtf8(e.what()));
    return;
  }
  Reload(row.row);
}

void ClassesWindow::RemoveClass() {
  QTreeWidgetItem* item = ListeCours->currentItem();
  if (!item) return;
  // Asks before anything is opened, naming the class in place of "%s"; a refusal leaves the
  // register and the list untouched.
  if (!dialogs_.Ask(this, Utf8(texts::kAskRemoveClass).replace(QStringLiteral("%s"), item->text(0)))) return;
  try {
    club::ClassRegister classes(folder_, false, true);
    classes.Remove(item->data(0, Qt::UserRole).toInt());
  } catch (const club::ClubError& e) {
    dialogs_.ShowError(this, QString::fromUtf8(e.what()));
    return;
  }
  Reload(0);
}

// Opens even when the data cannot be read: the error goes to the large label, the code box is
// disabled, and CheckIn and ShowToday do nothing without a desk or a class.
CheckInWindow::CheckInWindow(std::filesystem::path folder, ui::Dialogs& dialogs, std::function<std::string()> today,
                             std::function<std::string()> now, QWidget* parent)
    : QDialog(parent), folder_(std::move(folder)), dialogs_(dialogs), today_(std::move(today)), now_(std::move(now)) {
  setObjectName(QStringLiteral("PointageForm"));
  setWindowTitle(Utf8(texts::kCheckInTitle));
  resize(560, 520);
  auto* layout = new QVBoxLayout(this);
  auto* top = new QFormLayout;
  ComboCOURS = new QComboBox(this);
  ComboCOURS->setObjectName(QStringLiteral("ComboCOURS"));
  top->addRow(Utf8(texts::kClass), ComboCOURS);
  layout->addLayout(top);
  auto* prompt = new QLabel(Utf8(texts::kScanHere), this);
  prompt->setObjectName(QStringLiteral("LabelCONSIGNE"));
  layout->addWidget(prompt);
  EditCODE = new QLineEdit(this);
  EditCODE->setObjectName(QStringLiteral("EditCODE"));
  QFont big = EditCODE->font();
  big.setPointSizeF(big.pointSizeF() * 1.5);
  EditCODE->setFont(big);
  layout->addWidget(EditCODE);
  LabelREPONSE = new QLabel(this);
  LabelREPONSE->setObjectName(QStringLiteral("LabelREPONSE"));
  LabelREPONSE->setWordWrap(true);
  QFont answer = LabelREPONSE->font();
  answer.setPointSizeF(answer.pointSizeF() * 1.8);
  answer.setBold(true);
  LabelREPONSE->setFont(answer);
  LabelREPONSE->setMinimumHeight(60);
  layout->addWidget(LabelREPONSE);
  LabelALERTES = new QLabel(this);
  LabelALERTES->setObjectName(QStringLiteral("LabelALERTES"));
  LabelALERTES->setWordWrap(true);
  layout->addWidget(LabelALERTES);
  auto* listTitle = new QLabel(Utf8(texts::kTodayList), this);
  layout->addWidget(listTitle);
  ListePresents = new QTreeWidget(this);
  ListePresents->setObjectName(QStringLiteral("ListePresents"));
  ListePresents->setRootIsDecorated(false);
  ListePresents->setHeaderLabels({Utf8(texts::kTime), Utf8(texts::kClassName)});
  layout->addWidget(ListePresents, 1);
  auto* buttons = new QHBoxLayout;
  ButtonFermer = Button("ButtonFermer", texts::kClose, this);
  // A scanner ends its code with Enter, which QLineEdit passes on to the dialog after
  // returnPressed. As an auto-default button, Close would be clicked by it and the window would
  // shut at the first card.
  ButtonFermer->setAutoDefault(false);
  buttons->addStretch();
  buttons->addWidget(ButtonFermer);
  layout->addLayout(buttons);

  // Today's classes first, the nearest start time first among them.
  const std::string day = today_();
  int first = -1;
  try {
    desk_ = std::make_unique<club::CheckInDesk>(folder_);
    const std::vector<club::ClassRow> rows = ClassesOf(folder_);
    // Two passes over the same rows put the classes of the day ahead of the others, each pass
    // keeping the order read. On day 3, classes A (day 1), B (day 3) and C (day 5) are listed as
    // B, A, C.
    for (const club::ClassRow& row : rows)
      if (row.weekday == club::WeekdayOf(day)) ComboCOURS->addItem(Utf8(row.name));
    first = ComboCOURS->count() > 0 ? 0 : -1;
    for (const club::ClassRow& row : rows)
      if (row.weekday != club::WeekdayOf(day)) ComboCOURS->addItem(Utf8(row.name));
  } catch (const std::exception& e) {
    LabelREPONSE->setText(QString::fromUtf8(e.what()));
    EditCODE->setEnabled(false);
  }
  if (ComboCOURS->count() == 0) EditCODE->setEnabled(false);
  ComboCOURS->setCurrentIndex(first >= 0 ? first : 0);
  // Connected after the box is filled, because adding items and setting the index would each fire
  // it; the call below then fills the list once.
  connect(ComboCOURS, &QComboBox::currentIndexChanged, this, [this] { ShowToday(); });
  connect(EditCODE, &QLineEdit::returnPressed, this, [this] { CheckIn(); });
  connect(ButtonFermer, &QPushButton::clicked, this, &QDialog::accept);
  ShowToday();
  EditCODE->setFocus();
}

CheckInWindow::~CheckInWindow() = default;

void CheckInWindow::CheckIn() {
  const std::string input = EditCODE->text().toStdString();
  // Cleared before any check or error can return, so that the next scan does not get appended to
  // this one.
  EditCODE->clear();
  if (!desk_ || ComboCOURS->count() == 0 || QString::fromStdString(input).trimmed().isEmpty()) return;
  club::CheckInResult result;
  // Read once, so the presence and the season come from the same date even if midnight passes
  // during the call.
  const std::string day = today_();
  try {
    result = desk_->CheckIn(ComboCOURS->currentText().toStdString(), input, day, now_(), club::SeasonOfDate(day));
  } catch (const club::ClubError& e) {
    dialogs_.ShowError(this, QString::fromUtf8(e.what()));
    return;
  }
  // Refusal is tested first, so a refused card is red even when it also carries warnings; these
  // choose between green and orange for a ticked one.
  const char* colour = !result.Ticked() ? "#b22222" : result.warnings.empty() ? "#1e7b34" : "#c06000";
  LabelREPONSE->setStyleSheet(QStringLiteral("color: %1;").arg(QString::fromLatin1(colour)));
  LabelREPONSE->setText(Utf8(result.message));
  QStringList warnings;
  for (const std::string& w : result.warnings) warnings << Utf8(w);
  // Set even when there are no warnings, which wipes those of the previous card.
  LabelALERTES->setText(warnings.join(QLatin1Char('\n')));
  ShowToday();
}

// Reads the day's presences again instead of adding a line, and asks for the date each time, so a
// window left open past midnight moves on to the new day. An error replaces the answer in the
// large label and opens no dialog, unlike in CheckIn.
void CheckInWindow::ShowToday() {
  ListePresents->clear();
  if (!desk_ || ComboCOURS->count() == 0) return;
  try {
    const int cp = desk_->CodePage();
    for (const club::PresenceRow& row : desk_->PresentOn(ComboCOURS->currentText().toStdString(), today_())) {
      auto* item = new QTreeWidgetItem(
          ListePresents, {Utf8(row.time), QString::fromStdString(platform::ToUtf8(cp, row.fingerprint.surname) + " " +
                                                                  platform::ToUtf8(cp, row.fingerprint.firstName))});
      item->setData(0, Qt::UserRole, row.member);
    }
  } catch (const club::ClubError& e) {
    LabelREPONSE->setText(QString::fromUtf8(e.what()));
  }
}

}  // namespace app
