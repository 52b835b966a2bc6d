/*
 * Keeps a postal code box and a town box in step. A typed code goes through CodeTyped, which types
 * its only town, or holds several in pendingTowns_ until the focus reaches the town box and
 * TownEntered shows them in a menu. Leaving the town box runs TownLeft, which looks up codes from
 * the town in the same way. Each path that fills a box ends in Check, which reports a disagreement
 * through say_ or clears the line.
 */
#include "app/postal_code_link.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>

#include "club/postal_code_texts.h"
#include "club/postal_codes.h"
#include "platform/text.h"
#include "ui/ansi_text.h"
#include "ui/db_combo_box.h"
#include "ui/db_edit.h"

namespace app {
namespace {

// Returns null when the list cannot be loaded, and the callers then give up quietly. The reason is
// said once per process, because `said` is static while this runs at nearly every lookup.
const club::PostalCodes* List(const std::function<void(const QString&)>& say) {
  std::string why;
  const club::PostalCodes* list = club::PostalCodes::Shipped(&why);
  static bool said = false;
  if (!list && !said) {
    said = true;
    say(QString::fromStdString(platform::FillPlaceholders(club::postal_code_texts::kNoList, {why})));
  }
  return list;
}

}  // namespace

PostalCodeLink::PostalCodeLink(ui::DbEdit* code, ui::DbComboBox* town, std::function<void(const QString&)> say,
                               QObject* parent)
    : QObject(parent), code_(code), town_(town), townBox_(town), townLine_(town->lineEdit()), say_(std::move(say)) {
  // QLineEdit emits textEdited for the user's edits and not for setText(), so filling the box that
  // way starts no lookup.
  connect(code_, &QLineEdit::textEdited, this, [this](const QString& text) { CodeTyped(text); });
  if (town_->lineEdit()) town_->lineEdit()->installEventFilter(this);
  town_->installEventFilter(this);
}

// Every path returns false, so the boxes still handle their own events; the filter only takes note
// of the focus.
bool PostalCodeLink::eventFilter(QObject* watched, QEvent* event) {
  if (watched != townBox_ && watched != townLine_) return false;
  // The box sends events while it is being destroyed (its line goes last): only a whole combo
  // box is asked anything.
  if (qobject_cast<QComboBox*>(watched == townLine_ ? watched->parent() : watched) == nullptr) return false;
  if (event->type() == QEvent::FocusOut) TownLeft();
  if (event->type() == QEvent::FocusIn) TownEntered();
  return false;
}

void PostalCodeLink::CodeTyped(const QString& text) {
  const std::string code = text.trimmed().toStdString();
  // The lookup waits for a length of exactly 5: "7500" does nothing, "75001" is searched.
  if (code.size() != 5) return;
  const club::PostalCodes* list = List(say_);
  if (!list) return;
  const std::vector<std::string>& towns = list->TownsOf(code);
  pendingTowns_.clear();
  if (towns.empty()) return;
  auto take = [this](const QString& town) {
    town_->TypeText(town);
    Check();
  };
  const QString current = town_->currentText().trimmed();
  // A town already in the box that belongs to the code is left as it stands. TownKey is applied to
  // both sides, so the comparison is between keys and not raw spellings.
  for (const std::string& t : towns)
    if (club::PostalCodes::TownKey(ui::ToAnsi(current)) == club::PostalCodes::TownKey(t)) return Check();
  if (towns.size() == 1) return take(QString::fromStdString(towns.front()));
  // Several: offered when the user comes to the town box, so the menu never takes the keys
  // still being typed elsewhere.
  pendingTowns_.clear();
  for (const std::string& t : towns) pendingTowns_ << QString::fromStdString(t);
  Check();
  // With the focus already in the town box no FocusIn will follow, so the menu is opened from
  // here.
  if (town_->hasFocus() || (town_->lineEdit() && town_->lineEdit()->hasFocus())) TownEntered();
}

void PostalCodeLink::TownEntered() {
  if (pendingTowns_.isEmpty()) return;
  const QStringList choices = pendingTowns_;
  // Emptied before the menu opens, so the focus coming back to the town box does not offer the
  // same towns again.
  pendingTowns_.clear();
  Offer(town_, "PostalCodeTowns", choices, [this](const QString& town) {
    town_->TypeText(town);
    Check();
  });
}

void PostalCodeLink::TownLeft() {
  const QString town = town_->currentText().trimmed();
  if (town.isEmpty()) return;
  const club::PostalCodes* list = List(say_);
  if (!list) return;
  // A code already present is never replaced from the town; the pair is only compared.
  if (!code_->text().trimmed().isEmpty()) return Check();
  const std::vector<std::string> codes = list->CodesOf(ui::ToAnsi(town));
  if (codes.empty()) return;
  auto take = [this](const QString& code) {
    code_->TypeText(code);
    Check();
  };
  if (codes.size() == 1) return take(QString::fromStdString(codes.front()));
  QStringList choices;
  for (const std::string& c : codes) choices << QString::fromStdString(c);
  Offer(code_, "PostalCodeCodes", choices, take);
}

void PostalCodeLink::Check() {
  const club::PostalCodes* list = List(say_);
  if (!list) return;
  const std::string code = code_->text().trimmed().toStdString();
  const std::string town = ui::ToAnsi(town_->currentText().trimmed());
  // An empty box counts as no disagreement, and the empty string clears any earlier message.
  if (code.empty() || town.empty() || list->Agree(code, town)) return say_(QString());
  std::string towns;
  for (const std::string& t : list->TownsOf(code)) towns += (towns.empty() ? "" : ", ") + t;
  say_(QString::fromStdString(
      platform::FillPlaceholders(club::postal_code_texts::kDisagree, {code, ui::FromAnsi(town).toStdString(), towns})));
}

void PostalCodeLink::Offer(QWidget* under, const char* name, const QStringList& choices,
                           const std::function<void(const QString&)>& take) {
  // One menu at most exists; the earlier one goes, with its actions, before the next is built.
  delete menu_;
  menu_ = new QMenu(under);
  menu_->setObjectName(name);
  for (const QString& c : choices) {
    QAction* action = menu_->addAction(c);
    // popup() returns at once, so `take` and `c` are captured by value: the choice comes after
    // Offer has ended.
    connect(action, &QAction::triggered, this, [take, c] { take(c); });
  }
  // Closed, the offer gives the keys back to the member window, also where no window manager
  // would make it active again (the window shortcuts act only in the active window).
  connect(menu_, &QMenu::aboutToHide, this, [under] {
    if (QWidget* window = under->window(); window->isVisible()) window->activateWindow();
  });
  menu_->popup(under->mapToGlobal(QPoint(0, under->height())));
}

}  // namespace app
