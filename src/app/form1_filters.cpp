// The member window's filters: the category and belt menus, the " Filtrage" windows, removing
// the filter, the toolbar's "Initialiser", the search window and the grid double click. Each
// hands over to the filter commands of the window set; without them (a window outside a
// started set) or without an open table they do nothing.
#include <QDialog>
#include <functional>

#include "app/form1.h"
#include "ui/db_edit.h"
#include "ui/db_grid.h"
#include "dbf/dbf_dataset.h"
#include "ui/widget_box_texts.h"
#include "app/windows.h"
#include "members/filters.h"

namespace app {
namespace {

// What the filter commands read of the boxes: the hidden category and belt boxes, which show
// their value in capitals for the captions, and the names for the double click.
widgets::WidgetBoxTexts FilterBoxes(Form1& form) {
  widgets::WidgetBoxTexts boxes;
  boxes.Add("CATEGORIE", form.EditCATEGORIE);
  boxes.Add("CEINTURES", form.EditCEINTURES);
  boxes.Add("NOM", form.EditNOM);
  boxes.Add("PRENOM", form.EditPRENOM);
  return boxes;
}

}  // namespace

members::MemberFilters* Form1::Filters() {
  return TableOpen() ? windows_.memberFilters.get() : nullptr;
}

// The surname box asks for an edit whenever the member it shows changes, once the change has
// been dealt with. A filter command ends with the views re-read and leaves them in browse
// state: an edit asked for on the way would come after it, and on a view left empty would
// even turn into an empty insert row.
void Form1::WithoutAutoEdit(const std::function<void()>& command) {
  struct Resume {
    bool& paused;
    ~Resume() { paused = false; }
  } resume{autoEditPaused_};
  autoEditPaused_ = true;
  command();
}

void Form1::RunFilter(const std::function<void()>& command, bool keepMember) {
  WithoutAutoEdit([&] {
    try {
      command();
    } catch (...) {
      DBGrid1->ShowCurrentAtTop();  // the views may have been re-read before the failure
      throw;
    }
    dbf::DbfDataset& view = Dbf1();
    if (!keepMember && TableOpen() && view.State() == data::DataSetState::Browse && !view.IsEmpty()) view.First();
    DBGrid1->ShowCurrentAtTop();
  });
}

void Form1::OpenFilterWindow(QDialog* window, bool keepMember) {
  if (window != nullptr && TableOpen()) RunFilter([window] { window->exec(); }, keepMember);
}

void Form1::CategoryClick(int category) {
  if (auto* filters = Filters()) RunFilter([&] { filters->CategoryFilter(category, FilterBoxes(*this)); });
}

void Form1::BeltClick(int belt) {
  if (auto* filters = Filters()) RunFilter([&] { filters->BeltFilter(belt, FilterBoxes(*this)); });
}

void Form1::Annee1Click() {
  OpenFilterWindow(windows_.anneeForm.get());
}
void Form1::Nom1Click() {
  OpenFilterWindow(windows_.nomForm.get());
}
void Form1::Sexe1Click() {
  OpenFilterWindow(windows_.sexeForm.get());
}
void Form1::Nationalite1Click() {
  OpenFilterWindow(windows_.nationForm.get());
}
void Form1::Ville1Click() {
  OpenFilterWindow(windows_.villeForm.get());
}
void Form1::Rechercherunefiche1Click() {
  OpenFilterWindow(windows_.form3.get(), true);
}

void Form1::Supprimerlefiltre1Click() {
  if (auto* filters = Filters()) RunFilter([filters] { filters->RemoveFilter(); });
}

void Form1::ToolInitialiserClick() {
  if (auto* filters = Filters()) RunFilter([filters] { filters->Initialise(); });
}

void Form1::DBGrid1DblClick() {
  if (auto* filters = Filters()) RunFilter([&] { filters->ShowNamesakes(FilterBoxes(*this)); });
}

}  // namespace app
