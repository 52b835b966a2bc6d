// What one user's sessions keep from one run to the next: the folder of the last export, the
// printer the reports go to, where the main window stood. Kept with QSettings in an INI file
// of the user's configuration folder, never in the data folder: two workstations sharing a
// data folder keep their own.
#pragma once

#include <QByteArray>
#include <QString>
#include <filesystem>
#include <memory>
#include <string>

class QSettings;

namespace app {

class UserSettings {
 public:
  // Settings kept in `file` (created when first written).
  explicit UserSettings(const std::filesystem::path& file);
  ~UserSettings();
  UserSettings(const UserSettings&) = delete;
  UserSettings& operator=(const UserSettings&) = delete;

  // $XDG_CONFIG_HOME/Tatamix/Tatamix.conf (~/.config/Tatamix/Tatamix.conf).
  static std::filesystem::path DefaultFile();

  // Empty when none was kept. Each setter writes the file at once: a crash keeps what was set.
  std::filesystem::path ExportFolder() const;
  void SetExportFolder(const std::filesystem::path& folder);
  QString PrinterName() const;
  void SetPrinterName(const QString& name);
  QByteArray MainWindowGeometry() const;
  void SetMainWindowGeometry(const QByteArray& geometry);
  // The export window's saved sets of columns (members::ColumnSetsText).
  std::string ColumnSets() const;
  void SetColumnSets(const std::string& text);
  // Whether the program already asked to close the table files of `folder` to other accounts.
  bool PermissionsAsked(const std::filesystem::path& folder) const;
  void SetPermissionsAsked(const std::filesystem::path& folder);

 private:
  std::unique_ptr<QSettings> settings_;
};

}  // namespace app
