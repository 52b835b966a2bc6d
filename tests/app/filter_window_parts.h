// The parts of a filter or search window, found by their component names.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "support/find.h"
#include "ui/locate_edit.h"

namespace filter_window_parts {

// clang-format off
template <typename W> QPushButton* Valider(const W& window) { return support::Find<QPushButton>(window, "BitBtn1"); }
template <typename W> QPushButton* Annuler(const W& window) { return support::Find<QPushButton>(window, "BitBtn2"); }
template <typename W> QLabel* Prompt(const W& window) { return support::Find<QLabel>(window, "Label1"); }
// The choice box of the season, sex and nationality filters.
template <typename W> QComboBox* Choice(const W& window) { return support::Find<QComboBox>(window, "ComboBox1"); }
// The search box of the search window and the surname and city filters.
template <typename W>
ui::LocateEdit* SearchBox(const W& window) { return support::Find<ui::LocateEdit>(window, "Edit1"); }
// clang-format on

}  // namespace filter_window_parts
