// The windows whose input box is a search box over a field of the main view (the surname and
// city filters, the member search): the box locates while the user types and, on each
// opening, shows the current member's value.
#pragma once

#include <string>

#include "controls/text_control_link.h"
#include "app/filter_window.h"

namespace ui {
class LocateEdit;
}

namespace app {

class SearchBoxWindow : public FilterWindow {
  Q_OBJECT

 protected:
  // A search box over `field` of the main view's data source; with capitals it shows and
  // takes capitals.
  SearchBoxWindow(const char* objectName, const char* caption, const char* prompt, const char* field,
             controls::CharCase charCase, members::MemberSession& session, ui::Dialogs& dialogs, QWidget* parent);
  // The box shows the current member's value (none without a member).
  void PresetFromMember();
  // The box's text in ANSI.
  std::string BoxText() const;

 private:
  ui::LocateEdit* edit_ = nullptr;
  std::string field_;
  controls::CharCase charCase_;
};

// TNomForm: the surname filter.
class SurnameFilterWindow final : public SearchBoxWindow {
  Q_OBJECT

 public:
  SurnameFilterWindow(members::MemberSession& session, ui::Dialogs& dialogs, QWidget* parent = nullptr);
  void WindowActivated() override;

 protected:
  void Validate() override;
};

// TVilleForm: the city filter.
class CityFilterWindow final : public SearchBoxWindow {
  Q_OBJECT

 public:
  CityFilterWindow(members::MemberSession& session, ui::Dialogs& dialogs, QWidget* parent = nullptr);
  void WindowActivated() override;

 protected:
  void Validate() override;
};

// TForm3: the member search. Only the main view is unfiltered; both buttons close the window
// on the member found.
class SearchWindow final : public SearchBoxWindow {
  Q_OBJECT

 public:
  SearchWindow(members::MemberSession& session, ui::Dialogs& dialogs, QWidget* parent = nullptr);
  void WindowActivated() override;

 protected:
  void Validate() override {}
};

}  // namespace app
