// The windows that live for the whole run, created once at start-up in the order below and
// destroyed in the reverse order. Windows of modules that have not joined yet have no member.
#pragma once

#include <memory>

#include "app/association_messages.h"
#include "app/form1.h"
#include "app/form4.h"
#include "app/index_form.h"
#include "app/internet_form.h"
#include "association/alp_table.h"
#include "app/form5.h"
#include "members/filters.h"
#include "members/list_captions.h"
#include "app/combo_form.h"
#include "app/locate_form.h"

namespace app {

struct Windows {
  std::unique_ptr<Form1> form1;                // 1  main window
  // The member list's captions and the filter commands over the main window's views: every
  // window after them uses them, the member list report reads the captions.
  std::unique_ptr<members::ListCaptions> listCaptions;
  std::unique_ptr<members::MemberFilters> memberFilters;
  std::unique_ptr<Form4> form4;                // 2  about box
  std::unique_ptr<members::Form3> form3;       // 3  member search
  // The association window's table and failure reports: they outlive the window.
  std::unique_ptr<AssociationMessages> associationMessages;
  std::unique_ptr<association::ALPTable> alpTable1;
  std::unique_ptr<association::Form5> form5;   // 4  association
                                               // 5  ReportFiche, member card
  std::unique_ptr<InternetForm> internetForm;  // 6  web links
                                               // 7  ReportFicheBis, association sheet
                                               // 8  ReportListe, member list
  std::unique_ptr<members::NationForm> nationForm;  // 9  nationality filter
  std::unique_ptr<members::AnneeForm> anneeForm;    // 10 season filter
  std::unique_ptr<members::NomForm> nomForm;        // 11 surname filter
  std::unique_ptr<members::SexeForm> sexeForm;      // 12 sex filter
  std::unique_ptr<members::VilleForm> villeForm;    // 13 city filter
                                               // 14 ReportAges, 15 ReportCeintures
  std::unique_ptr<IndexForm> indexForm;        // 16 command index
};

}  // namespace app
