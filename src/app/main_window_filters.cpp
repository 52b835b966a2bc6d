// The member window's filters: the category and belt menus, the " Filtrage" windows, removing
// the filter, the toolbar's "Initialiser", the search window and the grid double click. Each
// hands over to the session's filter commands or to the set's filter windows; without an open
// table, or a window for the command (a window outside a started set), they do nothing.
#include <QDialog>
#include <functional>

#include "app/main_window.h"
#include "ui/db_edit.h"
#include "ui/db_grid.h"
#include "dbf/dataset/dbf_dataset.h"
#include "app/link_box_texts.h"
#include "app/windows.h"
#include "members/filters.h"
#include "members/member_session.h"

namespace app {
members::MemberFilters* MainWindow::Filters() {
  return TableOpen() ? &session_.Filters() : nullptr;
}

// The surname box asks for an edit whenever the member it shows changes, once the change has
// been dealt with. A filter command ends with the views re-read and leaves them in browse
// state: an edit asked for on the way would come after it, and on a view left empty would
// even turn into an empty insert row.
void MainWindow::WithoutAutoEdit(const std::function<void()>& command) {
  struct Resume {
    bool& paused;
    ~Resume() { paused = false; }
  } resume{autoEditPaused_};
  autoEditPaused_ = true;
  command();
}

void MainWindow::RunFilter(const std::function<void()>& command, bool keepMember) {
  WithoutAutoEdit([&] {
    try {
      command();
    } catch (...) {  // the grid follows the views whatever stopped the command, then it goes on
      DBGrid1->ShowCurrentAtTop();  // the views may have been re-read before the failure
      throw;
    }
    dbf::DbfDataset& view = Dbf1();
    if (!keepMember && TableOpen() && view.State() == data::DataSetState::Browse && !view.IsEmpty()) view.First();
    DBGrid1->ShowCurrentAtTop();
  });
}

void MainWindow::OpenFilterWindow(QDialog* window, bool keepMember) {
  if (window != nullptr && TableOpen()) RunFilter([window] { window->exec(); }, keepMember);
}

void MainWindow::FilterByCategory(int category) {
  if (auto* filters = Filters()) RunFilter([&] { filters->CategoryFilter(category, FormBoxes()); });
}

void MainWindow::FilterByBelt(int belt) {
  if (auto* filters = Filters()) RunFilter([&] { filters->BeltFilter(belt, FormBoxes()); });
}

void MainWindow::FilterBySeason() {
  OpenFilterWindow(windows_.seasonFilter.get());
}
void MainWindow::FilterBySurname() {
  OpenFilterWindow(windows_.surnameFilter.get());
}
void MainWindow::FilterBySex() {
  OpenFilterWindow(windows_.sexFilter.get());
}
void MainWindow::FilterByNationality() {
  OpenFilterWindow(windows_.nationalityFilter.get());
}
void MainWindow::FilterByCity() {
  OpenFilterWindow(windows_.cityFilter.get());
}
void MainWindow::SearchMember() {
  OpenFilterWindow(windows_.searchWindow.get(), true);
}

void MainWindow::RemoveFilter() {
  if (auto* filters = Filters()) RunFilter([filters] { filters->RemoveFilter(); });
}

void MainWindow::ResetFilters() {
  if (auto* filters = Filters()) RunFilter([filters] { filters->Initialise(); });
}

void MainWindow::ShowNamesakes() {
  if (auto* filters = Filters()) RunFilter([&] { filters->ShowNamesakes(FormBoxes()); });
}

}  // namespace app
