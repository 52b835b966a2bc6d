// The windows whose input box is a search box over a field of the main view (the surname and
// city filters, the member search): the box locates while the user types and, on each
// opening, shows the current member's value.
#pragma once

#include <string>

#include "controls/text_control_link.h"
#include "app/filter_window.h"

namespace widgets {
class LocateEdit;
}

namespace members {

class SearchBoxWindow : public FilterWindow {
  Q_OBJECT

 protected:
  // A search box over `field` of the main view's data source; with capitals it shows and
  // takes capitals.
  SearchBoxWindow(const char* objectName, const char* caption, const char* prompt, const char* field,
             data::CharCase charCase, MemberSession& session, app::Dialogs& dialogs, QWidget* parent);
  // The box shows the current member's value (none without a member).
  void PresetFromMember();
  // The box's text in ANSI.
  std::string BoxText() const;

 private:
  widgets::LocateEdit* edit_ = nullptr;
  std::string field_;
  data::CharCase charCase_;
};

// TNomForm: the surname filter.
class SurnameFilterWindow final : public SearchBoxWindow {
  Q_OBJECT

 public:
  SurnameFilterWindow(MemberSession& session, app::Dialogs& dialogs, QWidget* parent = nullptr);
  void WindowActivated() override;

 protected:
  void Validate() override;
};

// TVilleForm: the city filter.
class CityFilterWindow final : public SearchBoxWindow {
  Q_OBJECT

 public:
  CityFilterWindow(MemberSession& session, app::Dialogs& dialogs, QWidget* parent = nullptr);
  void WindowActivated() override;

 protected:
  void Validate() override;
};

// TForm3: the member search. Only the main view is unfiltered; both buttons close the window
// on the member found.
class SearchWindow final : public SearchBoxWindow {
  Q_OBJECT

 public:
  SearchWindow(MemberSession& session, app::Dialogs& dialogs, QWidget* parent = nullptr);
  void WindowActivated() override;

 protected:
  void Validate() override {}
};

}  // namespace members
