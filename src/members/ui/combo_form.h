// The windows whose input box is a list of values: the year, sex and nationality filters.
#pragma once

#include <string>

#include "members/ui/filter_form.h"

class QComboBox;

namespace members {

class ComboForm : public FilterForm {
  Q_OBJECT

 public:
  QComboBox* ComboBox1;

 protected:
  // `editable`: any text may be typed besides the items (UTF-8).
  ComboForm(const char* objectName, const char* prompt, bool editable, MemberViews& views, app::Dialogs& dialogs,
            ListCaptions& captions, QWidget* parent);
  // The box's text in ANSI.
  std::string BoxText() const;
};

// TAnneeForm: the season filter, items "2000" to "2025", any text typed; pre-set to this year.
class AnneeForm final : public ComboForm {
  Q_OBJECT

 public:
  AnneeForm(MemberViews& views, app::Dialogs& dialogs, ListCaptions& captions, QWidget* parent = nullptr);
  void FormActivate() override;

 protected:
  void Validate() override;
};

// TSexeForm: the sex filter, a choice between "Masculin" and "Féminin" that is kept from one
// opening to the next (none at the first).
class SexeForm final : public ComboForm {
  Q_OBJECT

 public:
  SexeForm(MemberViews& views, app::Dialogs& dialogs, ListCaptions& captions, QWidget* parent = nullptr);
  void FormActivate() override;

 protected:
  void Validate() override;
};

// TNationForm: the nationality filter, eight items, any text typed; pre-set to "Française".
class NationForm final : public ComboForm {
  Q_OBJECT

 public:
  NationForm(MemberViews& views, app::Dialogs& dialogs, ListCaptions& captions, QWidget* parent = nullptr);
  void FormActivate() override;

 protected:
  void Validate() override;
};

}  // namespace members
