/*
 * Small windows that ask for one text about a member, in a single edit box tied to one field of
 * the member views. The base constructor builds the box and hands it over as the form's input,
 * while the derived windows only supply their texts, field and letter case. On activation they
 * lift filters first and then preset the box from the current member. Where a field filter is
 * applied, Validate passes it the text in the box.
 */
#include "app/locate_form.h"

#include "ui/ansi_text.h"
#include "ui/locate_edit.h"
#include "members/member_views.h"
#include "app/filter_texts.h"
#include "platform/locale.h"

namespace members {

LocateForm::LocateForm(const char* objectName, const char* caption, const char* prompt, const char* field,
                       data::CharCase charCase, MemberViews& views, app::Dialogs& dialogs, ListCaptions& captions,
                       QWidget* parent)
    : FilterForm(objectName, caption, prompt, views, dialogs, captions, parent), field_(field), charCase_(charCase) {
  Edit1 = new widgets::LocateEdit(this);
  Edit1->setObjectName("Edit1");
  Edit1->SetCharCase(charCase);
  Edit1->SetDataSource(&views.DataSource1());
  Edit1->SetDataField(field_);
  SetInput(Edit1);
}

// An inactive or empty view leaves the box empty. The preset is selected whole, so typing replaces
// it.
void LocateForm::PresetFromMember() {
  dbf::DbfDataset& view = views_.Dbf1();
  std::string text = view.Active() && !view.IsEmpty() ? view.FieldByName(field_).DisplayText() : std::string();
  if (charCase_ == data::CharCase::Upper) text = platform::AnsiUpperCase(text);
  Edit1->setText(widgets::FromAnsi(text));
  Edit1->selectAll();
}

std::string LocateForm::BoxText() const {
  return widgets::ToAnsi(Edit1->text());
}

NomForm::NomForm(MemberViews& views, app::Dialogs& dialogs, ListCaptions& captions, QWidget* parent)
    : LocateForm("NomForm", texts::kInterroger, texts::kPromptNom, "NOM", data::CharCase::Upper, views, dialogs,
                 captions, parent) {}

void NomForm::FormActivate() {
  // Lifting the filters may change which record is current, so the box is filled afterwards.
  filters_.UnfilterBoth();
  PresetFromMember();
}

void NomForm::Validate() {
  filters_.FieldFilter(WindowFilter::kNom, BoxText());
}

VilleForm::VilleForm(MemberViews& views, app::Dialogs& dialogs, ListCaptions& captions, QWidget* parent)
    : LocateForm("VilleForm", texts::kInterroger, texts::kPromptVille, "VILLE", data::CharCase::Upper, views, dialogs,
                 captions, parent) {}

void VilleForm::FormActivate() {
  filters_.UnfilterBoth();
  PresetFromMember();
}

void VilleForm::Validate() {
  filters_.FieldFilter(WindowFilter::kVille, BoxText());
}

Form3::Form3(MemberViews& views, app::Dialogs& dialogs, ListCaptions& captions, QWidget* parent)
    : LocateForm("Form3", texts::kRechercher, texts::kPromptRecherche, "NOM", data::CharCase::Normal, views, dialogs,
                 captions, parent) {}

void Form3::FormActivate() {
  filters_.UnfilterMain();
  PresetFromMember();
}

}  // namespace members
