// The windows that live for the whole run, created once at start-up in the order below and
// destroyed in the reverse order.
#pragma once

#include <memory>

#include "app/association_messages.h"
#include "app/main_window.h"
#include "app/about_box.h"
#include "app/quick_reference_window.h"
#include "app/links_window.h"
#include "association/alp_table.h"
#include "app/association_window.h"
#include "members/member_session.h"
#include "app/choice_filter_windows.h"
#include "app/search_windows.h"

namespace app {

struct Windows {
  // The member table's views, the list captions and the filter commands: created first and
  // destroyed last, since the main, filter and search windows work on them.
  std::unique_ptr<members::MemberSession> session;
  std::unique_ptr<MainWindow> mainWindow;                // 1  main window
  std::unique_ptr<AboutBox> aboutBox;                // 2  about box
  std::unique_ptr<app::SearchWindow> searchWindow;       // 3  member search
  // The association window's table and failure reports: they outlive the window.
  std::unique_ptr<AssociationMessages> associationMessages;
  std::unique_ptr<association::ALPTable> alpTable1;
  std::unique_ptr<app::AssociationWindow> associationWindow;   // 4  association
                                               // 5  ReportFiche, member card
  std::unique_ptr<LinksWindow> linksWindow;  // 6  web links
                                               // 7  ReportFicheBis, association sheet
                                               // 8  ReportListe, member list
  std::unique_ptr<app::NationalityFilterWindow> nationalityFilter;  // 9  nationality filter
  std::unique_ptr<app::SeasonFilterWindow> seasonFilter;    // 10 season filter
  std::unique_ptr<app::SurnameFilterWindow> surnameFilter;        // 11 surname filter
  std::unique_ptr<app::SexFilterWindow> sexFilter;      // 12 sex filter
  std::unique_ptr<app::CityFilterWindow> cityFilter;    // 13 city filter
                                               // 14 ReportAges, 15 ReportCeintures
  std::unique_ptr<QuickReferenceWindow> quickReference;        // 16 command index
};

}  // namespace app
