/*
 * Lets the user carry the club into a new season and look back at recorded ones, for the whole
 * club or one member. In the rollover window Preview plans from the folder and fills the list,
 * CountTicks sums up the ticks, and Validate sends the unticked records to club::RunRollover. The
 * club window reads the register once, in its constructor, and FillGroup later turns stored
 * indices into member rows, so rows_ must keep its order once groups_ is filled. ShowSeasonHistory
 * reads the tables anew on each call. Failures that are caught are told in a label, a dialog or a
 * list row.
 */
#include "app/season_windows.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <set>

#include "club/age_category.h"
#include "club/club_texts.h"
#include "platform/codepage.h"
#include "ui/dialogs.h"

namespace app {
namespace {

namespace texts = club::texts;
// Rows that lack one of these roles return an invalid QVariant, which is how the handlers tell
// member rows, group rows and season rows apart.
constexpr int kRecNoRole = Qt::UserRole;
constexpr int kGroupRole = Qt::UserRole + 1;  // index of the group in a season's groups

QString Utf8(const char* text) { return QString::fromUtf8(text); }
// For bytes stored in the tables, whose code page the member table reports; captions that come in
// ANSI go through Ansi instead.
QString Table(int codePage, const std::string& bytes) { return QString::fromStdString(platform::ToUtf8(codePage, bytes)); }

// A register row that no longer matches its member, in the window's words.
QString Unlinked(const club::LinkProblem& p, int codePage) {
  const auto who = [codePage](const club::Fingerprint& f) {
    QString text = Table(codePage, f.surname) + QStringLiteral(" ") + Table(codePage, f.firstName);
    // The birth date is YYYYMMDD: "19850314" adds " (14/03/1985)". With another length only the
    // name is given.
    if (f.birth.size() == 8) {
      const std::string& b = f.birth;
      text += QString::fromStdString(" (" + b.substr(6, 2) + "/" + b.substr(4, 2) + "/" + b.substr(0, 4) + ")");
    }
    return text;
  };
  // Each arg call fills the lowest-numbered places still open, so the order row, season, person,
  // member must follow the numbering in kUnlinkedRow.
  QString text = Utf8(texts::kUnlinkedRow)
                     .arg(p.row.row)
                     .arg(QString::fromStdString(club::SeasonName(p.row.season)), who(p.row.fingerprint))
                     .arg(p.row.member);
  // p.found is named only when the record exists but belongs to somebody else.
  text += p.memberMissing ? Utf8(texts::kUnlinkedGone) : Utf8(texts::kUnlinkedOther).arg(who(p.found));
  return text + Utf8(texts::kUnlinkedMend);
}
QString Ansi(const std::string& ansi) { return QString::fromStdString(platform::AnsiToUtf8(ansi)); }

QString Amount(double value) { return QString::number(value, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')); }

QString Date(const std::string& yyyymmdd) {
  if (yyyymmdd.size() != 8) return {};
  return QString::fromStdString(yyyymmdd.substr(6, 2) + "/" + yyyymmdd.substr(4, 2) + "/" + yyyymmdd.substr(0, 4));
}

// The five papers as the " Dossiers" page names them, by their first letters.
QString Papers(const std::array<bool, club::kDocumentCount>& documents) {
  // Indexed in step with `documents`: the order must be club's and there must be kDocumentCount
  // names. With flags 0 and 2 set the result is "Photos, Autorisation".
  static const char* const kShort[] = {"Photos", "Certificat", "Autorisation", "Compétition", "Mutuelle"};
  QStringList handed;
  for (int i = 0; i < club::kDocumentCount; ++i)
    if (documents[i]) handed << Utf8(kShort[i]);
  return handed.join(QStringLiteral(", "));
}

QString Status(club::Status status) { return Ansi(club::StatusCaption(status)).trimmed(); }

}  // namespace

// Builds the boxes, settles the year, connects the signals and only then calls Preview for the
// first fill.
NewSeasonWindow::NewSeasonWindow(std::filesystem::path folder, ui::Dialogs& dialogs, int defaultYear, QWidget* parent)
    : QDialog(parent), folder_(std::move(folder)), dialogs_(dialogs) {
  setObjectName(QStringLiteral("NouvelleSaisonForm"));
  setWindowTitle(Utf8(texts::kNewSeasonTitle));
  resize(560, 480);
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* label = new QLabel(Utf8(" Nouvelle saison :"), this);
  label->setObjectName(QStringLiteral("Label1"));
  EditANNEE = new QSpinBox(this);
  EditANNEE->setObjectName(QStringLiteral("EditANNEE"));
  // A season ends in the year after its first, so 9998 keeps the second year at four digits.
  EditANNEE->setRange(2000, 9998);
  top->addWidget(label);
  top->addWidget(EditANNEE);
  top->addStretch();
  layout->addLayout(top);
  ListeMembres = new QTreeWidget(this);
  ListeMembres->setObjectName(QStringLiteral("ListeMembres"));
  ListeMembres->setRootIsDecorated(false);
  ListeMembres->setHeaderLabels({Utf8("Nom"), Utf8("Prénom"), Utf8("Catégorie"), Utf8("Nouvelle catégorie")});
  layout->addWidget(ListeMembres, 1);
  GarderCotisations = new QRadioButton(Utf8(texts::kKeepFees), this);
  GarderCotisations->setObjectName(QStringLiteral("GarderCotisations"));
  GarderCotisations->setChecked(true);
  RemettreCotisations = new QRadioButton(Utf8(texts::kResetFees), this);
  RemettreCotisations->setObjectName(QStringLiteral("RemettreCotisations"));
  layout->addWidget(GarderCotisations);
  layout->addWidget(RemettreCotisations);
  Apercu = new QLabel(this);
  Apercu->setObjectName(QStringLiteral("Apercu"));
  Apercu->setWordWrap(true);
  layout->addWidget(Apercu);
  Progression = new QProgressBar(this);
  Progression->setObjectName(QStringLiteral("Progression"));
  Progression->setVisible(false);
  layout->addWidget(Progression);
  auto* buttons = new QHBoxLayout;
  ButtonValider = new QPushButton(Utf8(texts::kValidate), this);
  ButtonValider->setObjectName(QStringLiteral("ButtonValider"));
  ButtonAnnuler = new QPushButton(Utf8(texts::kCancel), this);
  ButtonAnnuler->setObjectName(QStringLiteral("ButtonAnnuler"));
  buttons->addStretch();
  buttons->addWidget(ButtonValider);
  buttons->addWidget(ButtonAnnuler);
  layout->addLayout(buttons);

  std::optional<club::RolloverPlan> pending;
  try {
    pending = club::PendingRollover(folder_);
  } catch (const std::exception& e) {
    Apercu->setText(QString::fromUtf8(e.what()));
  }
  // An unfinished rollover fixes the year and locks the box, so that no other season can be
  // started over it from here.
  EditANNEE->setValue(pending ? pending->to : defaultYear);
  EditANNEE->setEnabled(!pending);
  // Connected after setValue, so that proposing the year does not plan a first time before the
  // call at the end.
  connect(EditANNEE, &QSpinBox::valueChanged, this, [this] { Preview(); });
  connect(ListeMembres, &QTreeWidget::itemChanged, this, [this] { CountTicks(); });
  // The two radio buttons share a parent and exclude each other, so the signal of one reports a
  // change of either.
  connect(GarderCotisations, &QRadioButton::toggled, this, [this] { CountTicks(); });
  connect(ButtonValider, &QPushButton::clicked, this, [this] { Validate(); });
  connect(ButtonAnnuler, &QPushButton::clicked, this, &QDialog::reject);
  Preview();
}

// Replaces the plan and the list for the year in the box: on opening, on each change of year and
// after a failed write. Ticks the user had changed are lost, as they are set again from the plan.
// While filling_ is set CountTicks does nothing; otherwise the setChecked calls below could start
// it in the middle of the fill.
void NewSeasonWindow::Preview() {
  filling_ = true;
  ListeMembres->clear();
  plan_.reset();
  try {
    club::RolloverRequest request;
    request.to = EditANNEE->value();
    plan_ = club::PlanRollover(folder_, request);
  } catch (const std::exception& e) {
    Apercu->setText(QString::fromUtf8(e.what()));
  }
  const int cp = plan_ ? club::MemberTable(folder_, false).CodePage() : platform::kAnsiCodePage;
  if (plan_) {
    ListeMembres->setUpdatesEnabled(false);
    QList<QTreeWidgetItem*> items;
    for (const club::RolloverEntry& e : plan_->entries) {
      // Joining members have nothing to tick; CountTicks takes their number from the plan.
      if (e.role == club::Role::kJoin) continue;
      auto* item = new QTreeWidgetItem({Table(cp, e.fingerprint.surname), Table(cp, e.fingerprint.firstName),
                                        Table(cp, e.categoryBefore), Table(cp, e.categoryAfter)});
      // The record number travels with the row, so Validate needs no match between list positions
      // and plan entries.
      item->setData(0, kRecNoRole, e.member);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(0, e.role == club::Role::kLapse ? Qt::Unchecked : Qt::Checked);
      // A resumed rollover goes on with the choices already made: its rows show their ticks but
      // cannot be changed, and the fee buttons are locked likewise.
      if (plan_->resumed) item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
      items << item;
    }
    ListeMembres->addTopLevelItems(items);
    ListeMembres->setUpdatesEnabled(true);
    if (plan_->resumed) {
      GarderCotisations->setChecked(!plan_->resetFees);
      RemettreCotisations->setChecked(plan_->resetFees);
    }
  }
  GarderCotisations->setEnabled(plan_ && !plan_->resumed);
  RemettreCotisations->setEnabled(plan_ && !plan_->resumed);
  ButtonValider->setEnabled(plan_.has_value());
  filling_ = false;
  // Called once filling_ is off. Without a plan it returns at once and leaves the error message in
  // Apercu.
  CountTicks();
}

// Rewrites the summary from the ticks, the plan and the fee choice. With 12 rows ticked, 1
// unticked and nobody joining it reads "12 renouvelés, 1 parti, 0 nouveau ; cotisations gardées."
// after the season's name.
void NewSeasonWindow::CountTicks() {
  if (filling_ || !plan_) return;
  int renewed = 0, lapsed = 0;
  for (int i = 0; i < ListeMembres->topLevelItemCount(); ++i)
    (ListeMembres->topLevelItem(i)->checkState(0) == Qt::Checked ? renewed : lapsed)++;
  // French counts take the singular for 0 and 1.
  auto count = [](int n, const char* one, const char* many) { return QString::number(n) + Utf8(n < 2 ? one : many); };
  const int joined = static_cast<int>(plan_->Count(club::Role::kJoin));
  QString text = QString::fromStdString(club::SeasonName(plan_->to)) + Utf8(" : ") +
                 count(renewed, " renouvelé, ", " renouvelés, ") + count(lapsed, " parti, ", " partis, ") +
                 count(joined, " nouveau ; cotisations ", " nouveaux ; cotisations ") +
                 (RemettreCotisations->isChecked() ? Utf8("remises à zéro.") : Utf8("gardées."));
  if (plan_->resumed) text = Utf8(texts::kRolloverPending) + QStringLiteral("\n") + text;
  Apercu->setText(text);
}

// Asks first, then writes the season shown in the preview. Success closes the window; a failure
// keeps it open with a fresh plan.
void NewSeasonWindow::Validate() {
  if (!plan_ || !dialogs_.Ask(this, Utf8(texts::kAskRollover))) return;
  club::RolloverRequest request;
  request.to = plan_->to;
  request.resetFees = RemettreCotisations->isChecked();
  for (int i = 0; i < ListeMembres->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = ListeMembres->topLevelItem(i);
    // Every unticked row goes into the drop list, whether the plan proposed the lapse or the user
    // removed the tick.
    if (item->checkState(0) != Qt::Checked) request.drop.push_back(item->data(0, kRecNoRole).toInt());
  }
  Progression->setVisible(true);
  Progression->setFormat(Utf8(texts::kRolloverProgress) + QStringLiteral(" %p %"));
  // Disabled before the run, since events are processed during it.
  ButtonValider->setEnabled(false);
  try {
    club::RolloverPlan done = club::RunRollover(folder_, request, [this](int n, int total) {
      // A maximum of 0 would turn the bar into a busy indicator, hence at least 1.
      Progression->setMaximum(std::max(total, 1));
      Progression->setValue(n);
      // Lets the bar repaint every 64 steps. User input is held back, so no click can close the
      // window or change the list while the tables are being written.
      if (n % 64 == 0) QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    written_ = true;
    dialogs_.Inform(this, Utf8(done.resumed ? texts::kRolloverResumed : texts::kRolloverDone));
    accept();
  } catch (const std::exception& e) {
    written_ = true;  // part of it may be written: the views are refreshed
    dialogs_.ShowError(this, QString::fromUtf8(e.what()));
    Progression->setVisible(false);
    // Plans again from what the folder now holds, and enables ButtonValider again if a plan can be
    // made.
    Preview();
  }
}

// Reads members and register, sets aside the rows that do not match their member, and builds one
// item per season with its groups beneath. Without a register rows_ stays empty, and so does the
// list.
ClubSeasonsWindow::ClubSeasonsWindow(const std::filesystem::path& folder, std::function<void(int32_t)> openMember,
                                     QWidget* parent)
    : QDialog(parent), openMember_(std::move(openMember)) {
  setObjectName(QStringLiteral("SaisonsForm"));
  setWindowTitle(Utf8(texts::kClubSeasonsTitle));
  resize(560, 460);
  auto* layout = new QVBoxLayout(this);
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setWordWrap(true);
  layout->addWidget(Label1);
  ListeSaisons = new QTreeWidget(this);
  ListeSaisons->setObjectName(QStringLiteral("ListeSaisons"));
  ListeSaisons->setHeaderLabels({Utf8("Saison"), Utf8("Membres"), Utf8("Nouveaux"), Utf8("Renouvelés"), Utf8("Partis")});
  layout->addWidget(ListeSaisons, 1);
  auto* buttons = new QHBoxLayout;
  auto* close = new QPushButton(Utf8("Fermer"), this);
  close->setObjectName(QStringLiteral("ButtonFermer"));
  buttons->addStretch();
  buttons->addWidget(close);
  layout->addLayout(buttons);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  std::vector<club::MemberFacts> facts;
  try {
    club::MemberTable members(folder, false);
    codePage_ = members.CodePage();
    facts = members.ReadAll();
    if (club::SeasonRegister::Exists(folder)) rows_ = club::SeasonRegister(folder, false, false).Rows(true);
  } catch (const std::exception& e) {
    Label1->setText(QString::fromUtf8(e.what()));
  }
  // A row that is another member's is not counted as this one's.
  std::vector<club::LinkProblem> problems = club::CheckLinks(rows_, facts);
  if (!problems.empty()) {
    std::set<int32_t> broken;
    for (const club::LinkProblem& p : problems) broken.insert(p.row.row);
    // Must come before Summaries, whose groups hold positions in rows_: removing row 2 afterwards
    // would make position 3 point at the wrong member.
    std::erase_if(rows_, [&](const club::SeasonRow& r) { return broken.count(r.row) > 0; });
    // Only the first problem is described, even when several rows were left out.
    Label1->setText(Unlinked(problems.front(), codePage_));
  }
  const std::vector<club::SeasonSummary> summaries = club::Summaries(rows_);
  // Walked backwards, so the last summary stands on top.
  for (auto s = summaries.rbegin(); s != summaries.rend(); ++s) {
    auto* season = new QTreeWidgetItem(ListeSaisons, {QString::fromStdString(club::SeasonName(s->season)),
                                                      QString::number(s->members.size()), QString::number(s->added.size()),
                                                      QString::number(s->renewed.size()), QString::number(s->lapsed.size())});
    auto group = [&](const QString& caption, const std::vector<size_t>& members) {
      auto* item = new QTreeWidgetItem(season, {caption, QString::number(members.size())});
      // A group has no children until it is opened, so the arrow must be forced; without it the
      // user could not expand the group. Empty groups get none.
      item->setChildIndicatorPolicy(members.empty() ? QTreeWidgetItem::DontShowIndicator
                                                    : QTreeWidgetItem::ShowIndicator);
      // The members are added when the group is opened: 10 seasons of 10,000 open at once.
      item->setData(0, kGroupRole, static_cast<qulonglong>(groups_.size()));
      // The item keeps an index and not a pointer, because groups_ may move its elements as it
      // grows. The index is the size before the push: 0 for the first group.
      groups_.push_back(members);
    };
    group(Utf8("Membres"), s->members);
    group(Utf8("Nouveaux"), s->added);
    group(Utf8("Renouvelés"), s->renewed);
    group(Utf8("Partis"), s->lapsed);
    for (const auto& [sex, members] : s->bySex)
      group(Utf8("Sexe : ") + (sex.empty() ? Utf8("?") : Table(codePage_, sex)), members);
    for (const auto& [category, members] : s->byCategory)
      group(Utf8("Catégorie : ") + (category.empty() ? Utf8("?") : Table(codePage_, category)), members);
  }
  for (int c = 0; c < 5; ++c) ListeSaisons->resizeColumnToContents(c);
  Label1->setVisible(!Label1->text().isEmpty());  // only a problem is said there
  connect(ListeSaisons, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { FillGroup(item); });
  connect(ListeSaisons, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    // Only member rows carry a record number; a double-click on a season or a group opens no
    // member.
    QVariant recNo = item->data(0, kRecNoRole);
    if (recNo.isValid() && openMember_) {
      openMember_(recNo.toInt());
      accept();
    }
  });
}

// Runs for every expanded item. Seasons have no group index and are passed over, and a group that
// already has children is not filled twice.
void ClubSeasonsWindow::FillGroup(QTreeWidgetItem* group) {
  QVariant list = group->data(0, kGroupRole);
  if (!list.isValid() || group->childCount() > 0) return;
  const std::vector<size_t>& members = groups_[static_cast<size_t>(list.toULongLong())];
  QList<QTreeWidgetItem*> items;
  for (size_t i : members) {
    const club::SeasonRow& r = rows_[i];
    auto* item = new QTreeWidgetItem({Table(codePage_, r.fingerprint.surname) + QStringLiteral(" ") +
                                      Table(codePage_, r.fingerprint.firstName)});
    item->setData(0, kRecNoRole, r.member);
    items << item;
  }
  group->addChildren(items);
}

// The seven columns must keep the order in which ShowSeasonHistory lists its values. The page owns
// the list.
QTreeWidget* NewSeasonHistoryList(QWidget* page) {
  auto* list = new QTreeWidget(page);
  list->setObjectName(QStringLiteral("SeasonGrid"));
  list->setRootIsDecorated(false);
  list->setHeaderLabels({Utf8("Saison"), Utf8("Statut"), Utf8("Catégorie"), Utf8("Ceinture"), Utf8("Licence"),
                         Utf8("Total"), Utf8("Dossiers")});
  return list;
}

// Refills the list for one member: a row per season, then a row per problem. An error becomes a
// row of its own, after whatever was already added.
void ShowSeasonHistory(QTreeWidget& list, const std::filesystem::path& folder, int32_t recNo) {
  list.clear();
  if (recNo <= 0 || !club::SeasonRegister::Exists(folder)) return;
  try {
    club::MemberTable members(folder, false);
    const int cp = members.CodePage();
    // Only this member's record is needed to check the rows that name it.
    std::vector<club::MemberFacts> facts(static_cast<size_t>(recNo) + 1);
    std::vector<uint8_t> record(static_cast<size_t>(members.File().RecordSize()));
    // `facts` is indexed by record number, hence its size: record 7 needs 8 slots, of which only
    // slot 7 is filled. If the read fails, that slot keeps its default values.
    if (members.File().ReadRecord(recNo, record.data())) facts[recNo] = members.Facts(recNo, record.data());
    club::MemberHistory history = club::HistoryOf(club::SeasonRegister(folder, false, false).Rows(), facts, recNo);
    // A season is stored as its first year: 2023 is shown as "2023 - 2024". The Total column takes
    // the last entry of the fees.
    for (const club::SeasonRow& r : history.seasons) {
      auto* item = new QTreeWidgetItem(&list, {QString::number(r.season) + QStringLiteral(" - ") + QString::number(r.season + 1),
                                               Status(r.status), Table(cp, r.category), Table(cp, r.belt),
                                               Table(cp, r.licence), Amount(r.fees[club::kFeeCount - 1]),
                                               Papers(r.documents)});
      item->setToolTip(0, Date(r.registered));
    }
    for (const club::LinkProblem& p : history.problems)
      new QTreeWidgetItem(&list, {Unlinked(p, cp)});
  } catch (const std::exception& e) {
    new QTreeWidgetItem(&list, {QString::fromUtf8(e.what())});
  }
}

}  // namespace app
