// The windows whose input box is a list of values: the year, sex and nationality filters.
#pragma once

#include <functional>
#include <string>

#include "app/filter_window.h"

class QComboBox;

namespace app {

class ChoiceFilterWindow : public FilterWindow {
  Q_OBJECT

 protected:
  QComboBox* combo_ = nullptr;

  // `editable`: any text may be typed besides the items (UTF-8).
  ChoiceFilterWindow(const char* objectName, const char* prompt, bool editable, members::MemberSession& session,
                     ui::Dialogs& dialogs, QWidget* parent);
  // The box's text in ANSI, fitted to what the member table holds; throws
  // ui::RefusedCharacter for a character it cannot hold.
  std::string BoxText() const;
};

// TAnneeForm: the season filter, items "2000" to the year after this one, any text typed;
// pre-set to this year. `today` gives the date (platform::Today by default); the items follow
// it at each opening, so a program left running past the new year offers the new season.
class SeasonFilterWindow final : public ChoiceFilterWindow {
  Q_OBJECT

 public:
  SeasonFilterWindow(members::MemberSession& session, ui::Dialogs& dialogs, QWidget* parent = nullptr,
            std::function<double()> today = {});
  void WindowActivated() override;

 protected:
  void Validate() override;

 private:
  void FillSeasons(int year);

  std::function<double()> today_;
  int itemsYear_ = 0;  // the year the items were made for
};

// TSexeForm: the sex filter, a choice between "Masculin" and "Féminin" that is kept from one
// opening to the next (none at the first).
class SexFilterWindow final : public ChoiceFilterWindow {
  Q_OBJECT

 public:
  SexFilterWindow(members::MemberSession& session, ui::Dialogs& dialogs, QWidget* parent = nullptr);
  void WindowActivated() override;

 protected:
  void Validate() override;
};

// TNationForm: the nationality filter, eight items, any text typed; pre-set to "Française".
class NationalityFilterWindow final : public ChoiceFilterWindow {
  Q_OBJECT

 public:
  NationalityFilterWindow(members::MemberSession& session, ui::Dialogs& dialogs, QWidget* parent = nullptr);
  void WindowActivated() override;

 protected:
  void Validate() override;
};

}  // namespace app
