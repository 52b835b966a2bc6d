/*
 * Builds three dialogs on the club's payment data: one member's payments for a season, the
 * families that pay together, and the follow-up of sums owed, cheques, aids and attestations. Each
 * reads the tables into memory, fills its lists, and hangs on each row a hidden number that leads
 * back to the record. A change goes from the form to a record, then to the club's functions, and
 * is followed by a reload. Pointers to selected records lead into that memory and end with the
 * reload. Inside, amounts are cents, dates are "yyyymmdd" and table text is bytes in the table's
 * code page.
 */
#include "app/payment_windows.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "club/grade_rules.h"
#include "club/money.h"
#include "club/payment_export.h"
#include "club/payment_texts.h"
#include "club_reports/payment_papers.h"
#include "pages/render/page_painter.h"
#include "platform/codepage.h"
#include "ui/dialogs.h"

namespace app {
namespace {

namespace texts = club::payment_texts;
// Holds a number on column 0 of a list's items. In some lists it is an index into the vector shown
// (rows_, families_, cheques_, aids_), in others a member's number; the method that fills the list
// decides which.
constexpr int kRowRole = Qt::UserRole;

QString Utf8(const char* text) { return QString::fromUtf8(text); }
QString Utf8(const std::string& text) { return QString::fromStdString(text); }
// Table text comes in the code page of the tables and needs it to be read; Bytes() goes the other
// way. Utf8() is for captions and messages, and using it on a table field would garble accented
// letters.
QString Table(int codePage, const std::string& bytes) { return QString::fromStdString(platform::ToUtf8(codePage, bytes)); }
// Blanks around the typed text are removed before conversion, so a field holding only spaces is
// stored as empty. FormPayment relies on this when it tests for a missing payer.
std::string Bytes(int codePage, const QString& text) { return platform::FromUtf8(codePage, text.trimmed().toStdString()); }
QString Money(int64_t cents) { return Utf8(club::FormatAmount(cents)); }

// The refusal of a typed amount, in the window's words.
QString AmountError(const club::AmountParse& amount) {
  // The general "not an amount" wording is the starting value, and the two cases at the end of the
  // switch keep it. Listing them lets the compiler point out a problem kind added later.
  const char* why = texts::kAmountNotAnAmount;
  switch (amount.problem) {
    case club::AmountProblem::kEmpty: why = texts::kAmountEmpty; break;
    case club::AmountProblem::kNegative: why = texts::kAmountNegative; break;
    case club::AmountProblem::kTooLarge: why = texts::kAmountTooLarge; break;
    case club::AmountProblem::kBadBlanks: why = texts::kAmountBadBlanks; break;
    case club::AmountProblem::kTooManyDecimals: why = texts::kAmountTooManyDecimals; break;
    case club::AmountProblem::kNoDecimals: why = texts::kAmountNoDecimals; break;
    case club::AmountProblem::kNone:
    case club::AmountProblem::kNotAnAmount: break;
  }
  return Utf8(texts::kBadAmount) + Utf8(why);
}
QString Date(const std::string& yyyymmdd) { return Utf8(club::DisplayDate(yyyymmdd)); }
QString Name(int cp, const club::Fingerprint& f) { return Table(cp, f.surname) + " " + Table(cp, f.firstName); }

// "dd/mm/yyyy" (or blank when `blankOk`) as "yyyymmdd"; nullopt when it is no date.
std::optional<std::string> ParseDate(const QString& text, bool blankOk) {
  const QString t = text.trimmed();
  // An allowed blank gives an empty string, not nullopt, so callers can tell "no date" from "wrong
  // date".
  if (t.isEmpty()) return blankOk ? std::optional<std::string>(std::string()) : std::nullopt;
  // The day must exist in the calendar: "05/09/2024" becomes "20240905", while "31/02/2024" gives
  // nullopt.
  const QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
  if (!d.isValid()) return std::nullopt;
  return d.toString(QStringLiteral("yyyyMMdd")).toStdString();
}

std::string Today() { return club::TodayDate(); }

QTreeWidget* NewList(QWidget* parent, const char* name, std::initializer_list<const char*> headings) {
  auto* list = new QTreeWidget(parent);
  list->setObjectName(QString::fromLatin1(name));
  list->setRootIsDecorated(false);
  // All rows are declared equal in height, so Qt need not measure each one when the list is long.
  list->setUniformRowHeights(true);
  QStringList labels;
  for (const char* h : headings) labels << Utf8(h);
  list->setHeaderLabels(labels);
  return list;
}

QPushButton* NewButton(QWidget* parent, const char* name, const char* text) {
  auto* button = new QPushButton(Utf8(text), parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

// Returns the box it was given, with its own type, so that a widget can be created, named and
// stored in one expression.
template <typename Box>
Box* Named(Box* box, const char* name) {
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

void RightAlign(QTreeWidgetItem* item, std::initializer_list<int> columns) {
  for (int c : columns) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// " Règlements"

PaymentsWindow::PaymentsWindow(std::filesystem::path folder, ui::Dialogs& dialogs, int32_t member, PreviewPaper preview,
                               QWidget* parent)
    : QDialog(parent), folder_(std::move(folder)), dialogs_(dialogs), member_(member), preview_(std::move(preview)) {
  setObjectName(QStringLiteral("ReglementsForm"));
  setWindowTitle(Utf8(texts::kPaymentsTitle));
  resize(820, 620);
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  LabelMembre = Named(new QLabel(this), "LabelMembre");
  EditSAISON = Named(new QSpinBox(this), "EditSAISON");
  // The upper limit is below 9999, so the year after the season still has four digits.
  EditSAISON->setRange(1900, 9998);
  top->addWidget(LabelMembre, 1);
  top->addWidget(new QLabel(Utf8(texts::kSeason), this));
  top->addWidget(EditSAISON);
  layout->addLayout(top);
  ListeReglements = NewList(this, "ListeReglements",
                            {texts::kDate, texts::kAmount, texts::kMethod, texts::kNumber, texts::kBank, texts::kCashOn,
                             texts::kPayer, texts::kDeposited, texts::kNote});
  layout->addWidget(ListeReglements, 1);
  auto* balance = new QHBoxLayout;
  LabelDu = Named(new QLabel(this), "LabelDu");
  LabelRemise = Named(new QLabel(this), "LabelRemise");
  LabelRegle = Named(new QLabel(this), "LabelRegle");
  LabelReste = Named(new QLabel(this), "LabelReste");
  LabelFamille = Named(new QLabel(this), "LabelFamille");
  for (QLabel* l : {LabelDu, LabelRemise, LabelRegle, LabelReste, LabelFamille}) balance->addWidget(l);
  layout->addLayout(balance);

  auto* form = new QFormLayout;
  EditRECU = Named(new QLineEdit(this), "EditRECU");
  EditMONTANT = Named(new QLineEdit(this), "EditMONTANT");
  ComboMODE = Named(new QComboBox(this), "ComboMODE");
  // Entries are added in the order of the enum, so a method's index in the box equals its value.
  // FillForm selects by index and FormPayment reads the value stored with the entry; both depend
  // on this.
  for (int i = 0; i < club::kPaymentMethodCount; ++i)
    ComboMODE->addItem(Utf8(club::MethodCaption(static_cast<club::PaymentMethod>(i))), i);
  EditNUMERO = Named(new QLineEdit(this), "EditNUMERO");
  EditBANQUE = Named(new QLineEdit(this), "EditBANQUE");
  EditENCAISSER = Named(new QLineEdit(this), "EditENCAISSER");
  EditTIREUR = Named(new QLineEdit(this), "EditTIREUR");
  EditNOTE = Named(new QLineEdit(this), "EditNOTE");
  form->addRow(Utf8(texts::kDate), EditRECU);
  form->addRow(Utf8(texts::kAmount), EditMONTANT);
  form->addRow(Utf8(texts::kMethod), ComboMODE);
  form->addRow(Utf8(texts::kNumber), EditNUMERO);
  form->addRow(Utf8(texts::kBank), EditBANQUE);
  form->addRow(Utf8(texts::kCashOn), EditENCAISSER);
  form->addRow(Utf8(texts::kPayer), EditTIREUR);
  form->addRow(Utf8(texts::kNote), EditNOTE);
  auto* lower = new QHBoxLayout;
  lower->addLayout(form, 1);
  auto* shares = new QVBoxLayout;
  ListeParts = Named(new QTableWidget(0, 2, this), "ListeParts");
  ListeParts->setHorizontalHeaderLabels({Utf8(texts::kMember), Utf8(texts::kShare)});
  ListeParts->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  LabelParts = Named(new QLabel(this), "LabelParts");
  shares->addWidget(ListeParts, 1);
  shares->addWidget(LabelParts);
  lower->addLayout(shares, 1);
  layout->addLayout(lower);

  auto* buttons = new QHBoxLayout;
  ButtonAjouter = NewButton(this, "ButtonAjouter", texts::kAdd);
  ButtonModifier = NewButton(this, "ButtonModifier", texts::kChange);
  ButtonSupprimer = NewButton(this, "ButtonSupprimer", texts::kDelete);
  ButtonPartager = NewButton(this, "ButtonPartager", texts::kSplit);
  ButtonAttestation = NewButton(this, "ButtonAttestation", texts::kAttestation);
  ButtonFermer = NewButton(this, "ButtonFermer", texts::kClose);
  for (QPushButton* b : {ButtonAjouter, ButtonModifier, ButtonSupprimer, ButtonPartager, ButtonAttestation})
    buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(ButtonFermer);
  layout->addLayout(buttons);

  connect(ButtonAjouter, &QPushButton::clicked, this, [this] { Add(false); });
  connect(ButtonPartager, &QPushButton::clicked, this, [this] { Add(true); });
  connect(ButtonModifier, &QPushButton::clicked, this, [this] { Change(); });
  connect(ButtonSupprimer, &QPushButton::clicked, this, [this] { Delete(); });
  connect(ButtonAttestation, &QPushButton::clicked, this, [this] { Attestation(); });
  connect(ButtonFermer, &QPushButton::clicked, this, &QDialog::accept);
  // Moving to another payment copies it into the form, where it can be changed or serve as the
  // start of a new one.
  connect(ListeReglements, &QTreeWidget::currentItemChanged, this, [this] { FillForm(); });
  connect(EditMONTANT, &QLineEdit::textEdited, this, [this] { FillShares(); });

  EditRECU->setText(Date(Today()));
  try {
    club_ = club::ReadClubPayments(folder_);
  } catch (const std::exception& e) {
    dialogs_.ShowError(this, QString::fromUtf8(e.what()));
  }
  // Members are numbered from 1 and the number is used directly as the index in club_.members.
  // Zero therefore means no member, and a number past the end is treated the same way.
  const bool known = member_ >= 1 && static_cast<size_t>(member_) < club_.members.size();
  // The season shown first is the member's own if there is one, then the club's current one, then
  // this calendar year. A zero at either of the first two steps means there is none.
  const int season = known && club_.members[member_].season ? club_.members[member_].season : club::CurrentSeason(club_);
  EditSAISON->setValue(season ? season : QDate::currentDate().year());
  // Connected after the first value is set, so that setting it does not cause a reload of its own
  // before the one below.
  connect(EditSAISON, &QSpinBox::valueChanged, this, [this] { Reload(); });
  Reload();
}

void PaymentsWindow::Reload() {
  const int season = EditSAISON->value();
  try {
    // If the read throws, the assignment does not take place and club_ keeps its earlier contents,
    // so the rest of the method still has data to show.
    club_ = club::ReadClubPayments(folder_);
  } catch (const std::exception& e) {
    dialogs_.ShowError(this, QString::fromUtf8(e.what()));
  }
  const int cp = club_.codePage;
  const bool known = member_ >= 1 && static_cast<size_t>(member_) < club_.members.size();
  for (QWidget* w : std::initializer_list<QWidget*>{ButtonAjouter, ButtonModifier, ButtonSupprimer, ButtonAttestation})
    w->setEnabled(known);
  ListeReglements->clear();
  rows_.clear();
  // family_ points at a family in the data that has just been replaced, so it is dropped here and
  // looked up again below once the member is known to exist.
  family_ = nullptr;
  if (!known) {
    LabelMembre->setText(Utf8(texts::kNoMember).trimmed());
    // This button is absent from the list above because it depends on the family as well; without
    // a member it is disabled here, before the early return.
    ButtonPartager->setEnabled(false);
    return;
  }
  const club::MemberFacts& m = club_.members[member_];
  family_ = club::FamilyOf(club_.families, m);
  LabelMembre->setText(Name(cp, m.fingerprint) + (family_ ? " — " + Table(cp, family_->payer) : QString()));
  rows_ = club::PaymentsOf(club_.payments, m, season);
  for (size_t i = 0; i < rows_.size(); ++i) {
    const club::PaymentRow& r = rows_[i];
    auto* item = new QTreeWidgetItem({Date(r.received), Money(r.cents), Utf8(club::MethodCaption(r.method)),
                                      Table(cp, r.number), Table(cp, r.bank), Date(r.cashOn), Table(cp, r.payer),
                                      Date(r.deposited), Table(cp, r.note)});
    RightAlign(item, {1});
    // The index is valid as long as rows_ and the list are filled together. Filling one without
    // the other would make Selected() return the wrong payment.
    item->setData(0, kRowRole, static_cast<int>(i));
    ListeReglements->addTopLevelItem(item);
  }
  const club::Balance b = club::BalanceOf(club_, member_, season);
  LabelDu->setText(Utf8(texts::kDue) + " : " + Money(b.due));
  LabelRemise->setText(Utf8(texts::kDiscount) + " : " + Money(b.discount));
  LabelRegle->setText(Utf8(texts::kPaid) + " : " + Money(b.paid));
  LabelReste->setText(Utf8(texts::kOwed) + " : " + Money(b.Owed()));
  ButtonPartager->setEnabled(family_ != nullptr);
  LabelFamille->clear();
  if (family_ != nullptr) {
    // What the whole family still owes: each member's rest, discounts taken.
    int64_t owed = 0;
    // The balances cover the whole season, so they are filtered by the family's number. Two
    // members still owing 12000 and 8000 cents give 20000.
    for (const club::Balance& other : club::SeasonBalances(club_, season))
      if (other.family == family_->id) owed += other.Owed();
    LabelFamille->setText(Utf8(texts::kFamilyOwes) + Money(owed));
  }
  // Comes last because the shares need the family found above and the members just read.
  FillShares();
}

// The pointer leads into rows_ and holds until the next Reload(). It is null when no row is
// current, and callers have to test for that.
const club::PaymentRow* PaymentsWindow::Selected() const {
  QTreeWidgetItem* item = ListeReglements->currentItem();
  if (item == nullptr) return nullptr;
  const int i = item->data(0, kRowRole).toInt();
  return i >= 0 && static_cast<size_t>(i) < rows_.size() ? &rows_[i] : nullptr;
}

void PaymentsWindow::FillForm() {
  const club::PaymentRow* r = Selected();
  // With nothing selected the form keeps what was typed, so clearing the list on a reload does not
  // wipe the fields.
  if (r == nullptr) return;
  const int cp = club_.codePage;
  EditRECU->setText(Date(r->received));
  EditMONTANT->setText(Utf8(club::FormatAmountNumber(r->cents)));
  ComboMODE->setCurrentIndex(static_cast<int>(r->method));
  EditNUMERO->setText(Table(cp, r->number));
  EditBANQUE->setText(Table(cp, r->bank));
  EditENCAISSER->setText(Date(r->cashOn));
  EditTIREUR->setText(Table(cp, r->payer));
  EditNOTE->setText(Table(cp, r->note));
}

// The family's members of the season, the typed amount shared equally (the cents left over
// to the first ones); each share can be changed.
void PaymentsWindow::FillShares() {
  ListeParts->setRowCount(0);
  LabelParts->clear();
  if (family_ == nullptr) return;
  std::vector<const club::FamilyMember*> of;
  for (const club::FamilyMember& fm : family_->members) {
    // The family keeps its own copy of each member's number, which may no longer exist in the
    // table; the range is tested before it is used as an index.
    if (fm.member < 1 || static_cast<size_t>(fm.member) >= club_.members.size()) continue;
    const club::MemberFacts& m = club_.members[fm.member];
    // The number alone does not prove who it is. The fingerprint kept with the family must equal
    // that of the member now at this number, and the member must be live, or no share is offered.
    if (m.fingerprint == fm.fingerprint && m.live) of.push_back(&fm);
  }
  const club::AmountParse amount = club::ParseAmount(EditMONTANT->text().toStdString());
  // An amount that is empty or unreadable counts as zero here without a message, since this runs
  // while the user is still typing. FormPayment reports it when the payment is recorded.
  const int64_t total = amount.cents.value_or(0);
  const int64_t n = static_cast<int64_t>(of.size());
  ListeParts->setRowCount(static_cast<int>(of.size()));
  for (int64_t i = 0; i < n; ++i) {
    // Whole cents are shared and the remainder goes out one cent at a time: 10000 cents among
    // three gives 3334, 3333 and 3333, which adds up to the total. When no member qualifies the
    // loop does not run, so there is no division by zero.
    const int64_t share = total / n + (i < total % n ? 1 : 0);
    auto* who = new QTableWidgetItem(Name(club_.codePage, of[i]->fingerprint));
    // The member's number travels with the name cell, where Add() reads it; the name is locked
    // against editing and only the share beside it can be typed over.
    who->setData(kRowRole, of[i]->member);
    who->setFlags(who->flags() & ~Qt::ItemIsEditable);
    ListeParts->setItem(static_cast<int>(i), 0, who);
    ListeParts->setItem(static_cast<int>(i), 1, new QTableWidgetItem(Utf8(club::FormatAmountNumber(share))));
  }
  LabelParts->setText(Utf8(texts::kSplitTotal) + Money(total));
}

// Builds a payment from the form alone, or shows why it cannot and returns nullopt, so callers
// just stop. It does not know the row, deposit, slip or aid status of an existing payment;
// Change() adds those.
std::optional<club::PaymentRow> PaymentsWindow::FormPayment() {
  const int cp = club_.codePage;
  club::PaymentRow p;
  p.member = member_;
  p.season = EditSAISON->value();
  const club::AmountParse amount = club::ParseAmount(EditMONTANT->text().toStdString());
  if (!amount.cents) {
    dialogs_.ShowError(this, AmountError(amount));
    return std::nullopt;
  }
  p.cents = *amount.cents;
  // The date received is required, while the date to cash on may be blank.
  const std::optional<std::string> received = ParseDate(EditRECU->text(), false);
  const std::optional<std::string> cashOn = ParseDate(EditENCAISSER->text(), true);
  if (!received || !cashOn) {
    // Only one field is quoted in the message. When both dates are wrong it is the date received,
    // and the other shows up at the next try.
    dialogs_.ShowError(this, Utf8(texts::kBadDate) + (received ? EditENCAISSER : EditRECU)->text());
    return std::nullopt;
  }
  p.received = *received;
  p.cashOn = *cashOn;
  p.method = static_cast<club::PaymentMethod>(ComboMODE->currentData().toInt());
  p.number = Bytes(cp, EditNUMERO->text());
  p.bank = Bytes(cp, EditBANQUE->text());
  p.payer = Bytes(cp, EditTIREUR->text());
  p.note = Bytes(cp, EditNOTE->text());
  if (family_ != nullptr) p.family = family_->id;
  // A payer left blank is taken from the family. The family's payer is already in the table's code
  // page, so it is copied without conversion.
  if (p.payer.empty() && family_ != nullptr) p.payer = family_->payer;
  return p;
}

// Records the form as a new payment, for this member alone or, with `split`, shared among the
// family as the table of shares says. The list is read again only if the payment was recorded;
// after an error the form and shares stay as typed.
void PaymentsWindow::Add(bool split) {
  std::optional<club::PaymentRow> p = FormPayment();
  if (!p) return;
  std::vector<club::Share> shares;
  if (split) {
    if (family_ == nullptr) {
      dialogs_.ShowError(this, Utf8(texts::kNotInFamily).trimmed());
      return;
    }
    for (int i = 0; i < ListeParts->rowCount(); ++i) {
      // The shares are read from the cells again because the user may have changed them since
      // FillShares() proposed them. One unreadable share stops the whole payment before anything
      // is written.
      const club::AmountParse share = club::ParseAmount(ListeParts->item(i, 1)->text().toStdString());
      if (!share.cents) {
        dialogs_.ShowError(this, AmountError(share));
        return;
      }
      // A share of zero is left out, which is how a family member is excluded from a split
      // payment.
      if (*share.cents > 0) shares.push_back({ListeParts->item(i, 0)->data(kRowRole).toInt(), *share.cents});
    }
  } else {
    // FormPayment fills in the family whenever the member has one. A payment for this member alone
    // must not carry it, so it is taken off again.
    p->family = 0;
  }
  try {
    club::RecordPayment(folder_, *p, shares);
  } catch (const std::exception& e) {
    dialogs_.ShowError(this, QString::fromUtf8(e.what()));
    return;
  }
  Reload();
}

void PaymentsWindow::Change() {
  const club::PaymentRow* r = Selected();
  if (r == nullptr) {
    dialogs_.Inform(this, Utf8(texts::kChooseRow).trimmed());
    return;
  }
  std::optional<club::PaymentRow> p = FormPayment();
  if (!p) return;
  // The form does not show these values, so they are copied from the selected payment. Without
  // them the rewrite would miss its row, or a payment already deposited would lose its date and
  // slip.
  p->row = r->row;
  p->family = r->family;
  p->deposited = r->deposited;
  p->slip = r->slip;
  // The aid status follows the method. A payment changed from cheque to an aid starts as awaiting,
  // one that was already an aid keeps its status, and one changed to an ordinary method goes back
  // to none.
  p->aid = club::IsAid(p->method) ? (r->aid == club::AidStatus::kNone ? club::AidStatus::kAwaiting : r->aid)
                                  : club::AidStatus::kNone;
  std::vector<std::string> problems = club::PaymentProblems(*p);
  try {
    // A problem is thrown so that it takes the same path as a failed write: the message is shown,
    // nothing is reloaded, and the form keeps what was typed. Only the first problem found is
    // shown.
    if (!problems.empty()) throw club::ClubError(problems.front());
    club::PaymentRegister(folder_, false, true).Rewrite(*p);
  } catch (const std::exception& e) {
    dialogs_.ShowError(this, QString::fromUtf8(e.what()));
    return;
  }
  Reload();
}

void PaymentsWindow::Delete() {
  const club::PaymentRow* r = Selected();
  if (r == nullptr) {
    dialogs_.Inform(this, Utf8(texts::kChooseRow).trimmed());
    return;
  }
  // A payment with a group is one part of a split payment, so the question is worded differently
  // for it. The default answer is no, because the deletion follows at once.
  if (!dialogs_.AskNoByDefault(this, Utf8(r->group.empty() ? texts::kAskDelete : texts::kAskDeleteSplit))) return;
  try {
    club::PaymentRegister(folder_, false, true).Remove(r->row);
  } catch (const std::exception& e) {
    dialogs_.ShowError(this, QString::fromUtf8(e.what()));
    return;
  }
  Reload();
}

void PaymentsWindow::Attestation() {
  try {
    // Laid out from club_ as last read, for this member and the season in the box. Unsaved text in
    // the form therefore has no effect on the paper.
    auto document = club_reports::LayAttestations(club_, club_reports::ReadClubDetails(folder_),
                                                  {{member_, EditSAISON->value()}}, Today(),
                                                  reports::LoadReportPictures(folder_));
    // The preview is a callback the caller may leave empty; calling an empty std::function would
    // throw, hence the test.
    if (preview_) preview_(*document);
  } catch (const std::exception& e) {
    dialogs_.ShowError(this, QString::fromUtf8(e.what()));
  }
}

// ---------------------------------------------------------------------------------------------
// " Familles"

FamiliesWindow::FamiliesWindow(std::filesystem::path folder, ui::Dialogs& dialogs, int32_t member, QWidget* parent)
    : QDialog(parent), folder_(std::move(folder)), dialogs_(dialogs), member_(member) {
  setObjectName(QStringLiteral("FamillesForm"));
  setWindowTitle(Utf8(texts::kFamiliesTitle));
  resize(760, 520);
  auto* layout = new QHBoxLayout(this);
  ListeFamilles = NewList(this, "ListeFamilles", {texts::kPayer, texts::kTown, texts::kDiscount});
  layout->addWidget(ListeFamilles, 1);
  auto* right = new QVBoxLayout;
  auto* form = new QFormLayout;
  EditPAYEUR = Named(new QLineEdit(this), "EditPAYEUR");
  EditADRESSE = Named(new QLineEdit(this), "EditADRESSE");
  EditCODEPOSTAL = Named(new QLineEdit(this), "EditCODEPOSTAL");
  EditVILLE = Named(new QLineEdit(this), "EditVILLE");
  ComboREMISE = Named(new QComboBox(this), "ComboREMISE");
  // The order of these entries is a contract with FillForm and FormFamily, which read 1 as an
  // amount, 2 as a percentage and anything else as no discount.
  ComboREMISE->addItems({Utf8(texts::kNoDiscount), Utf8(texts::kAmountOff), Utf8(texts::kPercentOff)});
  EditVALEUR = Named(new QLineEdit(this), "EditVALEUR");
  EditDESLE = Named(new QSpinBox(this), "EditDESLE");
  EditDESLE->setRange(1, 99);
  // A discount counts from the second member unless the user says otherwise; 1 would give it from
  // the first.
  EditDESLE->setValue(2);
  form->addRow(Utf8(texts::kPayer), EditPAYEUR);
  form->addRow(Utf8(texts::kAddress), EditADRESSE);
  form->addRow(Utf8(texts::kPostalCode), EditCODEPOSTAL);
  form->addRow(Utf8(texts::kTown), EditVILLE);
  form->addRow(Utf8(texts::kDiscount), ComboREMISE);
  form->addRow(Utf8(texts::kDiscountValue), EditVALEUR);
  form->addRow(Utf8(texts::kFromNth), EditDESLE);
  right->addLayout(form);
  ListeMembresFamille = NewList(this, "ListeMembresFamille", {texts::kSurname, texts::kFirstName});
  right->addWidget(ListeMembresFamille, 1);
  auto* buttons = new QHBoxLayout;
  ButtonNouvelle = NewButton(this, "ButtonNouvelle", texts::kNewFamily);
  ButtonEnregistrer = NewButton(this, "ButtonEnregistrer", texts::kSaveFamily);
  ButtonSupprimerFamille = NewButton(this, "ButtonSupprimerFamille", texts::kDeleteFamily);
  for (QPushButton* b : {ButtonNouvelle, ButtonEnregistrer, ButtonSupprimerFamille}) buttons->addWidget(b);
  right->addLayout(buttons);
  auto* memberButtons = new QHBoxLayout;
  ButtonAjouterMembre = NewButton(this, "ButtonAjouterMembre", texts::kJoin);
  ButtonRetirerMembre = NewButton(this, "ButtonRetirerMembre", texts::kLeave);
  memberButtons->addWidget(ButtonAjouterMembre);
  memberButtons->addWidget(ButtonRetirerMembre);
  right->addLayout(memberButtons);
  auto* closing = new QHBoxLayout;
  ButtonFermer = NewButton(this, "ButtonFermer", texts::kClose);
  closing->addStretch();
  closing->addWidget(ButtonFermer);
  right->addLayout(closing);
  layout->addLayout(right, 1);
  connect(ButtonFermer, &QPushButton::clicked, this, &QDialog::accept);

  connect(ListeFamilles, &QTreeWidget::currentItemChanged, this, [this] { FillForm(); });
  connect(ButtonNouvelle, &QPushButton::clicked, this, [this] {
    std::optional<club::Family> f = FormFamily();
    if (!f) return;
    int32_t id = 0;
    // The new family's number is known only once Add has run, too late to be given to Run as the
    // row to select. Run reloads with no selection, and the line after reloads again with the
    // number. If Add throws, Run shows the error, id stays 0 and the second reload is skipped.
    Run([&] { id = club::FamilyRegister(folder_, true, true).Add(*f); }, 0);
    if (id) Reload(id);
  });
  connect(ButtonEnregistrer, &QPushButton::clicked, this, [this] {
    const club::Family* at = Selected();
    std::optional<club::Family> f = FormFamily();
    if (at == nullptr || !f) return;
    // The form yields a family with no number; taking that of the selected one makes this a
    // rewrite of that family.
    f->id = at->id;
    Run([&] { club::FamilyRegister(folder_, false, true).Rewrite(*f); }, f->id);
  });
  connect(ButtonSupprimerFamille, &QPushButton::clicked, this, [this] {
    const club::Family* at = Selected();
    if (at == nullptr || !dialogs_.AskNoByDefault(this, Utf8(texts::kAskDeleteFamily))) return;
    // Copied out because `at` points into families_, which the reload inside Run empties.
    const int32_t id = at->id;
    Run([&] { club::FamilyRegister(folder_, false, true).Remove(id); }, 0);
  });
  connect(ButtonAjouterMembre, &QPushButton::clicked, this, [this] {
    const club::Family* at = Selected();
    // The window can be opened without a member, and then there is nobody to join to the family.
    // Reload disables the button in that case too.
    if (at == nullptr || member_ < 1) return;
    const int32_t id = at->id;
    Run([&] { club::JoinFamily(folder_, id, member_); }, id);
  });
  connect(ButtonRetirerMembre, &QPushButton::clicked, this, [this] {
    const club::Family* at = Selected();
    QTreeWidgetItem* item = ListeMembresFamille->currentItem();
    if (at == nullptr || item == nullptr) return;
    const int32_t id = at->id, who = item->data(0, kRowRole).toInt();
    Run([&] { club::FamilyRegister(folder_, false, true).RemoveMember(id, who); }, id);
  });
  Reload();
}

// The shared path of the buttons that change families: it makes the change, shows an error if one
// is thrown, and otherwise reloads with family `select` chosen. After an error nothing is
// reloaded, so typed fields stay for another try.
void FamiliesWindow::Run(const std::function<void()>& change, int32_t select) {
  try {
    change();
  } catch (const std::exception& e) {
    dialogs_.ShowError(this, QString::fromUtf8(e.what()));
    return;
  }
  Reload(select);
}

void FamiliesWindow::Reload(int32_t select) {
  // Emptied before reading, so a failed read shows no families instead of old ones that may no
  // longer match the table.
  families_.clear();
  try {
    club::MemberTable members(folder_, false);
    codePage_ = members.CodePage();
    members_ = members.ReadAll();
    // A club that has not recorded a family yet has no register; that is an ordinary empty list,
    // not an error.
    if (club::FamilyRegister::Exists(folder_)) families_ = club::FamilyRegister(folder_, false, false).Families();
  } catch (const std::exception& e) {
    dialogs_.ShowError(this, QString::fromUtf8(e.what()));
  }
  ListeFamilles->clear();
  QTreeWidgetItem* current = nullptr;
  for (size_t i = 0; i < families_.size(); ++i) {
    const club::Family& f = families_[i];
    auto* item = new QTreeWidgetItem({Table(codePage_, f.payer), Table(codePage_, f.town), Utf8(f.rule.Describe())});
    item->setData(0, kRowRole, static_cast<int>(i));
    ListeFamilles->addTopLevelItem(item);
    // The selection is found again by the family's number and not by its place in the list, since
    // adding or removing a family can shift places. With 0 nothing is selected.
    if (f.id == select) current = item;
  }
  if (current) ListeFamilles->setCurrentItem(current);
  // Selecting an item already fills the form through the signal. This call covers the case where
  // nothing is selected, so that the buttons are disabled and the member list is emptied.
  FillForm();
  ButtonAjouterMembre->setEnabled(member_ >= 1);
}

// The pointer leads into families_ and ends with the next Reload(); null when no family is
// current.
const club::Family* FamiliesWindow::Selected() const {
  QTreeWidgetItem* item = ListeFamilles->currentItem();
  if (item == nullptr) return nullptr;
  const int i = item->data(0, kRowRole).toInt();
  return i >= 0 && static_cast<size_t>(i) < families_.size() ? &families_[i] : nullptr;
}

void FamiliesWindow::FillForm() {
  ListeMembresFamille->clear();
  const club::Family* f = Selected();
  ButtonEnregistrer->setEnabled(f != nullptr);
  ButtonSupprimerFamille->setEnabled(f != nullptr);
  ButtonRetirerMembre->setEnabled(f != nullptr);
  // Without a family the text fields are left alone, so a family being typed for the "new" button
  // is not erased.
  if (f == nullptr) return;
  EditPAYEUR->setText(Table(codePage_, f->payer));
  EditADRESSE->setText(Table(codePage_, f->address));
  EditCODEPOSTAL->setText(Table(codePage_, f->postalCode));
  EditVILLE->setText(Table(codePage_, f->town));
  ComboREMISE->setCurrentIndex(f->rule.kind == club::DiscountKind::kAmount    ? 1
                               : f->rule.kind == club::DiscountKind::kPercent ? 2
                                                                              : 0);
  // A percentage is kept in hundredths like an amount in cents, so the same formatting serves
  // both: 1250 is 12.50 euros off or 12.50 per cent off, according to the kind.
  EditVALEUR->setText(f->rule.kind == club::DiscountKind::kNone ? QString() : Utf8(club::FormatAmountNumber(f->rule.value)));
  EditDESLE->setValue(f->rule.fromNth);
  for (const club::FamilyMember& m : f->members) {
    auto* item = new QTreeWidgetItem({Table(codePage_, m.fingerprint.surname), Table(codePage_, m.fingerprint.firstName)});
    item->setData(0, kRowRole, m.member);
    ListeMembresFamille->addTopLevelItem(item);
  }
}

// Reads the form into a family without number or members; the caller adds the number when an
// existing one is meant. Returns nullopt after showing the error if the discount's value cannot be
// used.
std::optional<club::Family> FamiliesWindow::FormFamily() {
  club::Family f;
  f.payer = Bytes(codePage_, EditPAYEUR->text());
  f.address = Bytes(codePage_, EditADRESSE->text());
  f.postalCode = Bytes(codePage_, EditCODEPOSTAL->text());
  f.town = Bytes(codePage_, EditVILLE->text());
  const int kind = ComboREMISE->currentIndex();
  f.rule.kind = kind == 1 ? club::DiscountKind::kAmount : kind == 2 ? club::DiscountKind::kPercent : club::DiscountKind::kNone;
  f.rule.fromNth = EditDESLE->value();
  // The value is looked at only when a discount is chosen, so leftover text in the field does not
  // block a family without one.
  if (f.rule.kind != club::DiscountKind::kNone) {
    const club::AmountParse value = club::ParseAmount(EditVALEUR->text().toStdString());
    // The percentage is in hundredths, so 10000 is 100 per cent and the largest allowed: 100.00
    // passes and 100.01 is refused. An amount has no such limit here.
    if (!value.cents || (f.rule.kind == club::DiscountKind::kPercent && *value.cents > 10000)) {
      // Two refusals meet here: a value that was read but is over 100 per cent is quoted back, and
      // one that could not be read gets the reason from AmountError.
      dialogs_.ShowError(this, value.cents ? Utf8(texts::kBadAmount) + EditVALEUR->text() : AmountError(value));
      return std::nullopt;
    }
    f.rule.value = *value.cents;
  }
  return f;
}

// ---------------------------------------------------------------------------------------------
// " Suivi des règlements"

PaymentFollowUpWindow::PaymentFollowUpWindow(std::filesystem::path folder, ui::Dialogs& dialogs, PreviewPaper preview,
                                             std::function<void(int32_t)> openMember, QWidget* parent)
    : QDialog(parent),
      folder_(std::move(folder)),
      dialogs_(dialogs),
      preview_(std::move(preview)),
      openMember_(std::move(openMember)) {
  setObjectName(QStringLiteral("SuiviReglementsForm"));
  setWindowTitle(Utf8(texts::kFollowUpTitle));
  resize(820, 560);
  auto* layout = new QVBoxLayout(this);
  Onglets = Named(new QTabWidget(this), "Onglets");
  layout->addWidget(Onglets, 1);

  auto* owing = new QWidget(Onglets);
  auto* owingLayout = new QVBoxLayout(owing);
  auto* top = new QHBoxLayout;
  EditSAISON = Named(new QSpinBox(owing), "EditSAISON");
  EditSAISON->setRange(1900, 9998);
  top->addWidget(new QLabel(Utf8(texts::kSeason), owing));
  top->addWidget(EditSAISON);
  top->addStretch();
  ButtonExporter = NewButton(owing, "ButtonExporter", texts::kExport);
  top->addWidget(ButtonExporter);
  owingLayout->addLayout(top);
  ListeDus = NewList(owing, "ListeDus",
                     {texts::kSurname, texts::kFirstName, texts::kDue, texts::kDiscount, texts::kPaid, texts::kOwed});
  ListeDus->header()->setStretchLastSection(false);
  // The first name takes the spare width, so the amounts stay together at the right instead of the
  // last column being stretched.
  ListeDus->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  owingLayout->addWidget(ListeDus, 1);
  LabelTotalDus = Named(new QLabel(owing), "LabelTotalDus");
  owingLayout->addWidget(LabelTotalDus);
  Onglets->addTab(owing, Utf8(texts::kOwingTab));

  auto* cheques = new QWidget(Onglets);
  auto* chequeLayout = new QVBoxLayout(cheques);
  auto* when = new QHBoxLayout;
  EditJUSQUAU = Named(new QDateEdit(QDate::currentDate(), cheques), "EditJUSQUAU");
  EditJUSQUAU->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  when->addWidget(new QLabel(Utf8(texts::kUpTo), cheques));
  when->addWidget(EditJUSQUAU);
  when->addStretch();
  ButtonBordereau = NewButton(cheques, "ButtonBordereau", texts::kDepositSlip);
  when->addWidget(ButtonBordereau);
  chequeLayout->addLayout(when);
  ListeCheques = NewList(cheques, "ListeCheques",
                         {texts::kCashOn, texts::kNumber, texts::kBank, texts::kDrawer, texts::kAmount});
  chequeLayout->addWidget(ListeCheques, 1);
  LabelTotalCheques = Named(new QLabel(cheques), "LabelTotalCheques");
  chequeLayout->addWidget(LabelTotalCheques);
  Onglets->addTab(cheques, Utf8(texts::kChequesTab));

  auto* aids = new QWidget(Onglets);
  auto* aidLayout = new QVBoxLayout(aids);
  ListeAides = NewList(aids, "ListeAides", {texts::kDate, texts::kMember, texts::kMethod, texts::kNumber, texts::kAmount});
  aidLayout->addWidget(ListeAides, 1);
  ButtonRembourse = NewButton(aids, "ButtonRembourse", texts::kRepaid);
  aidLayout->addWidget(ButtonRembourse, 0, Qt::AlignRight);
  Onglets->addTab(aids, Utf8(texts::kAidsTab));

  auto* papers = new QWidget(Onglets);
  auto* paperLayout = new QVBoxLayout(papers);
  ListeAttestations = NewList(papers, "ListeAttestations", {texts::kSurname, texts::kFirstName, texts::kPaid});
  paperLayout->addWidget(ListeAttestations, 1);
  auto* paperButtons = new QHBoxLayout;
  ButtonApercu = NewButton(papers, "ButtonApercu", texts::kPreviewAttestations);
  ButtonUnParMembre = NewButton(papers, "ButtonUnParMembre", texts::kOnePdfEach);
  paperButtons->addStretch();
  paperButtons->addWidget(ButtonApercu);
  paperButtons->addWidget(ButtonUnParMembre);
  paperLayout->addLayout(paperButtons);
  Onglets->addTab(papers, Utf8(texts::kAttestationsTab));

  try {
    club_ = club::ReadClubPayments(folder_);
  } catch (const std::exception& e) {
    dialogs_.ShowError(this, QString::fromUtf8(e.what()));
  }
  const int season = club::CurrentSeason(club_);
  EditSAISON->setValue(season ? season : QDate::currentDate().year());
  // Only these two tabs depend on the season. Cheques follow the date on their own tab and aids
  // are listed whatever the season, so neither is filled again here. Connected after the first
  // value is set, which avoids filling the lists twice on opening.
  connect(EditSAISON, &QSpinBox::valueChanged, this, [this] {
    FillOwing();
    FillAttestations();
  });
  connect(ButtonApercu, &QPushButton::clicked, this, [this] { PreviewAttestations(); });
  connect(ButtonUnParMembre, &QPushButton::clicked, this, [this] { SaveAttestations(); });
  connect(EditJUSQUAU, &QDateEdit::dateChanged, this, [this] { FillCheques(); });
  connect(ButtonBordereau, &QPushButton::clicked, this, [this] { DepositSlip(); });
  connect(ButtonRembourse, &QPushButton::clicked, this, [this] { MarkRepaid(); });
  connect(ButtonExporter, &QPushButton::clicked, this, [this] { Export(); });
  // The number on the row is the member's own, so it can be handed straight to the callback that
  // opens the member; without a callback a double click does nothing.
  connect(ListeDus, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    if (openMember_) openMember_(item->data(0, kRowRole).toInt());
  });
  FillOwing();
  FillCheques();
  FillAids();
  FillAttestations();
}

// Reads the data again after a change and fills all four tabs, because one payment can count in
// several of them. If the read fails, club_ keeps its earlier contents and the lists are filled
// from those.
void PaymentFollowUpWindow::Reload() {
  try {
    club_ = club::ReadClubPayments(folder_);
  } catch (const std::exception& e) {
    dialogs_.ShowError(this, QString::fromUtf8(e.what()));
  }
  FillOwing();
  FillCheques();
  FillAids();
  FillAttestations();
}

void PaymentFollowUpWindow::FillOwing() {
  const int cp = club_.codePage;
  // Repainting is off while the list is rebuilt, and the rows are added in one call, so a long
  // list is drawn once and not row by row.
  ListeDus->setUpdatesEnabled(false);
  ListeDus->clear();
  QList<QTreeWidgetItem*> items;
  int64_t total = 0;
  for (const club::Balance& b : club::StillOwing(club_, EditSAISON->value())) {
    const club::Fingerprint& f = club_.members[b.member].fingerprint;
    auto* item = new QTreeWidgetItem({Table(cp, f.surname), Table(cp, f.firstName), Money(b.due), Money(b.discount),
                                      Money(b.paid), Money(b.Owed())});
    RightAlign(item, {2, 3, 4, 5});
    item->setData(0, kRowRole, b.member);
    items << item;
    total += b.Owed();
  }
  ListeDus->addTopLevelItems(items);
  ListeDus->setUpdatesEnabled(true);
  LabelTotalDus->setText(QString::number(items.size()) + " — " + Utf8(texts::kOwed) + " : " + Money(total));
}

void PaymentFollowUpWindow::FillCheques() {
  const int cp = club_.codePage;
  // The date goes out as "yyyyMMdd", the form the tables use. cheques_ is replaced together with
  // the list, since the rows carry indexes into it.
  cheques_ = club::ChequesToCash(club_, EditJUSQUAU->date().toString(QStringLiteral("yyyyMMdd")).toStdString());
  ListeCheques->clear();
  int64_t total = 0;
  for (size_t i = 0; i < cheques_.size(); ++i) {
    const club::Cheque& c = cheques_[i];
    // A cheque with no date to cash on is shown with the day it was received. These columns come
    // from the cheque's first payment, while the amount is that of the cheque as a whole.
    auto* item = new QTreeWidgetItem({Date(c.First().cashOn.empty() ? c.First().received : c.First().cashOn),
                                      Table(cp, c.First().number), Table(cp, c.First().bank), Table(cp, c.Drawer()),
                                      Money(c.cents)});
    RightAlign(item, {4});
    item->setData(0, kRowRole, static_cast<int>(i));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // Each cheque starts ticked, so the usual slip takes the whole list and the user unticks those
    // to hold back.
    item->setCheckState(0, Qt::Checked);
    ListeCheques->addTopLevelItem(item);
    total += c.cents;
  }
  LabelTotalCheques->setText(QString::number(cheques_.size()) + " — " + Utf8(texts::kAmount) + " : " + Money(total));
}

void PaymentFollowUpWindow::FillAids() {
  const int cp = club_.codePage;
  // Kept so that MarkRepaid can go from the selected row to the payment's row in the table.
  aids_ = club::AidsAwaiting(club_);
  ListeAides->clear();
  for (size_t i = 0; i < aids_.size(); ++i) {
    const club::PaymentRow& r = aids_[i];
    auto* item = new QTreeWidgetItem({Date(r.received), Name(cp, r.fingerprint), Utf8(club::MethodCaption(r.method)),
                                      Table(cp, r.number), Money(r.cents)});
    RightAlign(item, {4});
    item->setData(0, kRowRole, static_cast<int>(i));
    ListeAides->addTopLevelItem(item);
  }
}

// The season's members who paid something, all checked.
void PaymentFollowUpWindow::FillAttestations() {
  const int cp = club_.codePage;
  ListeAttestations->setUpdatesEnabled(false);
  ListeAttestations->clear();
  QList<QTreeWidgetItem*> items;
  for (const club::Balance& b : club::SeasonBalances(club_, EditSAISON->value())) {
    // A member who has paid nothing for the season has nothing to be attested and gets no line.
    if (b.paid <= 0) continue;
    const club::Fingerprint& f = club_.members[b.member].fingerprint;
    auto* item = new QTreeWidgetItem({Table(cp, f.surname), Table(cp, f.firstName), Money(b.paid)});
    RightAlign(item, {2});
    item->setData(0, kRowRole, b.member);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Checked);
    items << item;
  }
  ListeAttestations->addTopLevelItems(items);
  ListeAttestations->setUpdatesEnabled(true);
}

// Turns the ticked rows into pairs of member and season. When none is ticked it tells the user
// itself, so its callers only have to return on an empty result.
std::vector<club_reports::AttestationFor> PaymentFollowUpWindow::CheckedAttestations() {
  std::vector<club_reports::AttestationFor> who;
  for (int i = 0; i < ListeAttestations->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = ListeAttestations->topLevelItem(i);
    if (item->checkState(0) == Qt::Checked) who.push_back({item->data(0, kRowRole).toInt(), EditSAISON->value()});
  }
  if (who.empty()) dialogs_.Inform(this, Utf8(texts::kChooseMembers).trimmed());
  return who;
}

// Puts all the ticked members into one document for the preview, where SaveAttestations makes a
// separate file for each.
void PaymentFollowUpWindow::PreviewAttestations() {
  const std::vector<club_reports::AttestationFor> who = CheckedAttestations();
  if (who.empty()) return;
  try {
    auto document = club_reports::LayAttestations(club_, club_reports::ReadClubDetails(folder_), who, Today(),
                                                  reports::LoadReportPictures(folder_));
    if (preview_) preview_(*document);
  } catch (const std::exception& e) {
    dialogs_.ShowError(this, QString::fromUtf8(e.what()));
  }
}

void PaymentFollowUpWindow::SaveAttestations() {
  const std::vector<club_reports::AttestationFor> who = CheckedAttestations();
  if (who.empty()) return;
  const std::optional<QString> target =
      dialogs_.FolderName(this, Utf8(texts::kOnePdfEach).trimmed(), QString::fromStdString(folder_.string()));
  if (!target) return;
  // The club's details and the pictures are the same for each paper, so they are read once before
  // the loop.
  const club_reports::ClubDetails details = club_reports::ReadClubDetails(folder_);
  const reports::ReportPictures pictures = reports::LoadReportPictures(folder_);
  int saved = 0;
  try {
    for (const club_reports::AttestationFor& one : who) {
      // A list of one member gives a document of its own, which becomes one PDF. An error ends the
      // loop; files already written stay in the folder, and the closing message with the count is
      // not shown.
      auto document = club_reports::LayAttestations(club_, details, {one}, Today(), pictures);
      document->SetAuthor(details.name);
      const std::filesystem::path file =
          std::filesystem::path(target->toStdString()) / club_reports::AttestationFileName(club_, one);
      pages::WritePdf(*document, QString::fromStdString(file.string()));
      ++saved;
    }
  } catch (const std::exception& e) {
    dialogs_.ShowError(this, QString::fromUtf8(e.what()));
    return;
  }
  dialogs_.Inform(this, QString::number(saved) + Utf8(texts::kAttestationsSaved) + *target);
}

void PaymentFollowUpWindow::DepositSlip() {
  std::vector<club::Cheque> chosen;
  for (int i = 0; i < ListeCheques->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = ListeCheques->topLevelItem(i);
    // The cheques are copied because cheques_ is replaced by the reload at the end, and the same
    // chosen set must serve both the paper and the record of the deposit.
    if (item->checkState(0) == Qt::Checked) chosen.push_back(cheques_[item->data(0, kRowRole).toInt()]);
  }
  if (chosen.empty()) {
    dialogs_.Inform(this, Utf8(texts::kChooseCheques).trimmed());
    return;
  }
  // The number and the day are taken once and used for both the paper and the record, so the two
  // agree even if the preview stays open past midnight.
  const std::string slip = club::NextSlipNumber(club_);
  const std::string today = Today();
  try {
    auto document = club_reports::LayDepositSlip(chosen, club_.codePage, club_reports::ReadClubDetails(folder_), slip,
                                                 today, reports::LoadReportPictures(folder_));
    if (preview_) preview_(*document);
    // The paper is shown before the question, and the cheques are marked as deposited only on a
    // yes. A no leaves the table untouched, so there is nothing to reload.
    if (!dialogs_.Ask(this, Utf8(texts::kAskDeposited))) return;
    club::DepositCheques(folder_, chosen, slip, today);
  } catch (const std::exception& e) {
    dialogs_.ShowError(this, QString::fromUtf8(e.what()));
  }
  // Runs after an error as well, so the lists show what the table now holds.
  Reload();
}

void PaymentFollowUpWindow::MarkRepaid() {
  QTreeWidgetItem* item = ListeAides->currentItem();
  if (item == nullptr) {
    dialogs_.Inform(this, Utf8(texts::kChooseRow).trimmed());
    return;
  }
  try {
    // The index on the row leads to the payment in aids_, and its row number in the table is what
    // gets marked. The reload then fills the list again with the aids still awaiting.
    club::MarkAidRepaid(folder_, aids_[item->data(0, kRowRole).toInt()].row, Today());
  } catch (const std::exception& e) {
    dialogs_.ShowError(this, QString::fromUtf8(e.what()));
  }
  Reload();
}

void PaymentFollowUpWindow::Export() {
  const int season = EditSAISON->value();
  const std::optional<QString> file = dialogs_.SaveFileName(
      this, Utf8(texts::kExport).trimmed(),
      QString::fromStdString((folder_ / ("Reglements " + std::to_string(season) + ".csv")).string()), Utf8(texts::kCsvFilter));
  if (!file) return;
  try {
    // Written from the folder's tables and not from the lists, so it covers the season's payments
    // and not just the members still owing. The season was read before the file dialog, so the
    // suggested name and the contents match.
    const int written = club::ExportSeasonPayments(folder_, season, file->toStdString());
    dialogs_.Inform(this, QString::number(written) + Utf8(texts::kExported));
  } catch (const std::exception& e) {
    dialogs_.ShowError(this, QString::fromUtf8(e.what()));
  }
}

}  // namespace app
