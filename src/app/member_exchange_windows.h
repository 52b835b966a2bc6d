// The windows that bring members in and take them out: " Importer des adhérents" (a file's
// first rows, each column's field, what every row will do, then the import with its progress)
// and " Exporter une sélection" (the fields picked and their order, the format, saved sets of
// columns). The rules are the club's and the members' (club/member_import.h,
// members/column_export.h); these only place boxes.
#pragma once

#include <QDialog>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "club/member_import.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTreeWidget;

namespace ui {
class Dialogs;
}

namespace app {

class UserSettings;

class ImportWindow : public QDialog {
 public:
  ImportWindow(std::filesystem::path folder, ui::Dialogs& dialogs, QWidget* parent = nullptr);
  // Reads `file` as " Choisir le fichier…" does (tests, and a file given on opening).
  void OpenFile(const std::filesystem::path& file);
  // True once rows were written (the caller refreshes its views).
  bool Written() const { return written_; }

 private:
  void ChooseFile();
  void Check();
  void Import();
  std::vector<std::string> Fields() const;
  club::DuplicateChoice Duplicates() const;

  std::filesystem::path folder_;
  ui::Dialogs& dialogs_;
  std::optional<club::SheetData> sheet_;
  std::optional<club::ImportPlan> plan_;
  bool written_ = false;
  QPushButton* ButtonFichier;
  QLabel* LabelFichier;
  QTableWidget* TableColonnes;
  std::vector<QComboBox*> champs_;
  QComboBox* ComboDoublons;
  QPushButton* ButtonVerifier;
  QTreeWidget* ListeResultats;
  QLabel* LabelResume;
  QProgressBar* Progression;
  QPushButton* ButtonImporter;
  QPushButton* ButtonFermer;
};

class ColumnExportWindow : public QDialog {
 public:
  // `recNos`: the members written, in the main view's order. `settings` keeps the saved sets
  // (nullptr: kept for this window only).
  ColumnExportWindow(std::filesystem::path folder, std::vector<int32_t> recNos, ui::Dialogs& dialogs,
                     UserSettings* settings, QWidget* parent = nullptr);

 private:
  void Add();
  void Remove();
  void Move(int by);
  void LoadSet(int index);
  void SaveSet();
  void Export();
  std::vector<std::string> Columns() const;

  std::filesystem::path folder_;
  std::vector<int32_t> recNos_;
  ui::Dialogs& dialogs_;
  UserSettings* settings_;
  QListWidget* ListeChamps;
  QListWidget* ListeColonnes;
  QPushButton* ButtonAjouter;
  QPushButton* ButtonRetirer;
  QPushButton* ButtonMonter;
  QPushButton* ButtonDescendre;
  QComboBox* ComboJeux;
  QLineEdit* EditNomJeu;
  QPushButton* ButtonEnregistrerJeu;
  QComboBox* ComboFormat;
  QLabel* LabelLignes;
  QProgressBar* Progression;
  QPushButton* ButtonExporter;
  QPushButton* ButtonFermer;
};

}  // namespace app
