/*
 * Three filter windows that differ in the values their combo box offers and in the filter they
 * apply. The shared base class builds the box and turns its text into the bytes the member table
 * can hold. On activation each window lifts the filters in force, and the season and nationality
 * windows also preset their box; Validate then applies the filter from the text.
 */
#include "app/choice_filter_windows.h"

#include <QComboBox>

#include "ui/ansi_text.h"
#include "ui/matching_combo_box.h"
#include "ui/typed_text.h"
#include "members/member_views.h"
#include "members/pick_lists.h"
#include "app/filter_window_texts.h"
#include "platform/regional.h"

namespace app {

ChoiceFilterWindow::ChoiceFilterWindow(const char* objectName, const char* prompt, bool editable,
                                       members::MemberSession& session, ui::Dialogs& dialogs, QWidget* parent)
    : FilterWindow(objectName, texts::kInterroger, prompt, session, dialogs, parent) {
  combo_ = new ui::MatchingComboBox(this);
  combo_->setObjectName("ComboBox1");
  combo_->setEditable(editable);
  // Text typed and confirmed with Enter filters without joining the list of items.
  combo_->setInsertPolicy(QComboBox::NoInsert);
  combo_->setMaxVisibleItems(texts::kVisibleRows);
  SetInput(combo_);
}

std::string ChoiceFilterWindow::BoxText() const {
  // A pasted "Française" with a typographic sign filters on what the table can hold.
  return ui::ToAnsi(ui::FitToStorage(combo_->currentText(), &views_.Dbf1()));
}

SeasonFilterWindow::SeasonFilterWindow(members::MemberSession& session, ui::Dialogs& dialogs, QWidget* parent,
                     std::function<double()> today)
    : ChoiceFilterWindow("AnneeForm", texts::kPromptAnnee, true, session, dialogs, parent),
      today_(today ? std::move(today) : std::function<double()>(platform::Today)) {
  FillSeasons(platform::DecodeDate(today_()).year);
}

void SeasonFilterWindow::FillSeasons(int year) {
  // itemsYear_ starts at 0, so the first call fills the list; later ones rebuild it just when the
  // year has changed.
  if (year == itemsYear_) return;
  combo_->clear();
  for (const std::string& item : members::SeasonList(year)) combo_->addItem(ui::FromAnsi(item));
  itemsYear_ = year;
}

void SeasonFilterWindow::WindowActivated() {
  filters_.UnfilterBoth();
  const double date = today_();
  // Must precede setEditText, since clearing and refilling the box also changes its text.
  FillSeasons(platform::DecodeDate(date).year);
  // The last four characters of today's date in the short date format: this year.
  std::string today = platform::FormatDate(date);
  // "15/03/2024" gives "2024"; a text of four characters or fewer is taken whole, which keeps
  // substr's start from going below zero.
  combo_->setEditText(ui::FromAnsi(today.size() > 4 ? today.substr(today.size() - 4) : today));
}

void SeasonFilterWindow::Validate() {
  filters_.YearFilter(BoxText());
}

SexFilterWindow::SexFilterWindow(members::MemberSession& session, ui::Dialogs& dialogs, QWidget* parent)
    : ChoiceFilterWindow("SexeForm", texts::kPromptSexe, false, session, dialogs, parent) {
  for (const char* sex : texts::kSexes) combo_->addItem(QString::fromUtf8(sex));
  // Qt selects the first item added to a box that is not editable, so the choice is removed after
  // filling.
  combo_->setCurrentIndex(-1);
}

void SexFilterWindow::WindowActivated() {
  filters_.UnfilterBoth();
}

void SexFilterWindow::Validate() {
  filters_.FieldFilter(members::WindowFilter::kSexe, BoxText());
}

NationalityFilterWindow::NationalityFilterWindow(members::MemberSession& session, ui::Dialogs& dialogs, QWidget* parent)
    : ChoiceFilterWindow("NationForm", texts::kPromptNation, true, session, dialogs, parent) {
  for (const char* nation : texts::kNations) combo_->addItem(QString::fromUtf8(nation));
}

void NationalityFilterWindow::WindowActivated() {
  filters_.UnfilterBoth();
  // Changes just the text, at each activation, so a nationality typed earlier does not remain.
  combo_->setEditText(QString::fromUtf8(texts::kPresetNation));
}

void NationalityFilterWindow::Validate() {
  filters_.FieldFilter(members::WindowFilter::kNation, BoxText());
}

}  // namespace app
