/*
 * Gives three windows one input box bound to a field of the main view. SearchBoxWindow builds the
 * box and hands it to FilterWindow; on activation each subclass lifts filters and then presets the
 * box from the current record. The two filter windows pass the box's text to filters_.FieldFilter
 * from Validate, while the search has nothing to apply there. Record text is ANSI and box text
 * Unicode, so it is converted both ways.
 */
#include "app/search_windows.h"

#include "ui/ansi_text.h"
#include "ui/locate_edit.h"
#include "members/member_views.h"
#include "app/filter_window_texts.h"
#include "platform/locale.h"

namespace app {

SearchBoxWindow::SearchBoxWindow(const char* objectName, const char* caption, const char* prompt, const char* field,
                       controls::CharCase charCase, members::MemberSession& session, ui::Dialogs& dialogs, QWidget* parent)
    : FilterWindow(objectName, caption, prompt, session, dialogs, parent), field_(field), charCase_(charCase) {
  edit_ = new ui::LocateEdit(this);
  edit_->setObjectName("Edit1");
  edit_->SetCharCase(charCase);
  edit_->SetDataSource(&views_.DataSource1());
  edit_->SetDataField(field_);
  SetInput(edit_);
}

void SearchBoxWindow::PresetFromMember() {
  dbf::DbfDataset& view = views_.Dbf1();
  // Without an open view or a record the box is emptied, and FieldByName is not reached.
  std::string text = view.Active() && !view.IsEmpty() ? view.FieldByName(field_).DisplayText() : std::string();
  // Capitals are made on the ANSI text, before conversion: "Dupont" is shown as "DUPONT".
  if (charCase_ == controls::CharCase::Upper) text = platform::AnsiUpperCase(text);
  edit_->setText(ui::FromAnsi(text));
  // All selected, so the first key typed replaces the preset.
  edit_->selectAll();
}

std::string SearchBoxWindow::BoxText() const {
  return ui::ToAnsi(edit_->text());
}

SurnameFilterWindow::SurnameFilterWindow(members::MemberSession& session, ui::Dialogs& dialogs, QWidget* parent)
    : SearchBoxWindow("NomForm", texts::kInterroger, texts::kPromptNom, "NOM", controls::CharCase::Upper,
                      session, dialogs, parent) {}

void SurnameFilterWindow::WindowActivated() {
  // Lifted first, because the preset reads the view's current record.
  filters_.UnfilterBoth();
  PresetFromMember();
}

void SurnameFilterWindow::Validate() {
  filters_.FieldFilter(members::WindowFilter::kNom, BoxText());
}

CityFilterWindow::CityFilterWindow(members::MemberSession& session, ui::Dialogs& dialogs, QWidget* parent)
    : SearchBoxWindow("VilleForm", texts::kInterroger, texts::kPromptVille, "VILLE", controls::CharCase::Upper,
                      session, dialogs, parent) {}

void CityFilterWindow::WindowActivated() {
  filters_.UnfilterBoth();
  PresetFromMember();
}

void CityFilterWindow::Validate() {
  filters_.FieldFilter(members::WindowFilter::kVille, BoxText());
}

SearchWindow::SearchWindow(members::MemberSession& session, ui::Dialogs& dialogs, QWidget* parent)
    : SearchBoxWindow("Form3", texts::kRechercher, texts::kPromptRecherche, "NOM", controls::CharCase::Normal,
                      session, dialogs, parent) {}

void SearchWindow::WindowActivated() {
  filters_.UnfilterMain();
  PresetFromMember();
}

}  // namespace app
