/*
 * Ties one locating edit box to a field of the main view and lets each window decide what opening
 * and validating mean. On activation a window first drops filters, then presets the box from the
 * current member; the surname and city windows later hand the box's text to the field filter,
 * while the search window sets none.
 */
#include "app/search_windows.h"

#include "ui/ansi_text.h"
#include "ui/locate_edit.h"
#include "members/member_views.h"
#include "app/filter_window_texts.h"
#include "platform/locale.h"

namespace members {

SearchBoxWindow::SearchBoxWindow(const char* objectName, const char* caption, const char* prompt, const char* field,
                       data::CharCase charCase, MemberSession& session, app::Dialogs& dialogs, QWidget* parent)
    : FilterWindow(objectName, caption, prompt, session, dialogs, parent), field_(field), charCase_(charCase) {
  edit_ = new widgets::LocateEdit(this);
  edit_->setObjectName("Edit1");
  edit_->SetCharCase(charCase);
  edit_->SetDataSource(&views_.DataSource1());
  edit_->SetDataField(field_);
  SetInput(edit_);
}

// Without an open view or a member the box is emptied; Active is asked before IsEmpty. With
// capitals, a stored "Dupont" is shown as "DUPONT". The text is left selected so that typing
// replaces it.
void SearchBoxWindow::PresetFromMember() {
  dbf::DbfDataset& view = views_.Dbf1();
  std::string text = view.Active() && !view.IsEmpty() ? view.FieldByName(field_).DisplayText() : std::string();
  if (charCase_ == data::CharCase::Upper) text = platform::AnsiUpperCase(text);
  edit_->setText(widgets::FromAnsi(text));
  edit_->selectAll();
}

std::string SearchBoxWindow::BoxText() const {
  return widgets::ToAnsi(edit_->text());
}

SurnameFilterWindow::SurnameFilterWindow(MemberSession& session, app::Dialogs& dialogs, QWidget* parent)
    : SearchBoxWindow("NomForm", texts::kInterroger, texts::kPromptNom, "NOM", data::CharCase::Upper,
                      session, dialogs, parent) {}

// Unfiltering comes first: the preset reads the current member, and a view emptied by the old
// filter would leave the box blank.
void SurnameFilterWindow::WindowActivated() {
  filters_.UnfilterBoth();
  PresetFromMember();
}

// The text is passed on as it stands, an empty box included.
void SurnameFilterWindow::Validate() {
  filters_.FieldFilter(WindowFilter::kNom, BoxText());
}

CityFilterWindow::CityFilterWindow(MemberSession& session, app::Dialogs& dialogs, QWidget* parent)
    : SearchBoxWindow("VilleForm", texts::kInterroger, texts::kPromptVille, "VILLE", data::CharCase::Upper,
                      session, dialogs, parent) {}

void CityFilterWindow::WindowActivated() {
  filters_.UnfilterBoth();
  PresetFromMember();
}

void CityFilterWindow::Validate() {
  filters_.FieldFilter(WindowFilter::kVille, BoxText());
}

SearchWindow::SearchWindow(MemberSession& session, app::Dialogs& dialogs, QWidget* parent)
    : SearchBoxWindow("Form3", texts::kRechercher, texts::kPromptRecherche, "NOM", data::CharCase::Normal,
                      session, dialogs, parent) {}

// Leaves the filters outside the main view alone, unlike the two filter windows.
void SearchWindow::WindowActivated() {
  filters_.UnfilterMain();
  PresetFromMember();
}

}  // namespace members
