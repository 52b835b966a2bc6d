/*
 * Keeps a few named values in an INI file through one QSettings object. Getters convert whatever
 * is stored, and a missing key converts to an empty value, so no separate test for presence is
 * needed. Setters follow each change with sync, which writes it out without waiting for the
 * object's end.
 */
#include "app/user_settings.h"

#include <QSettings>
#include <QStandardPaths>

namespace app {
namespace {

// Existing files are read by these names: a changed key makes the value kept under the old one
// look unset.
constexpr const char* kExportFolderKey = "export/folder";
constexpr const char* kPrinterKey = "print/printer";
constexpr const char* kGeometryKey = "window/geometry";
constexpr const char* kPermissionsKey = "permissions/asked";  // the folders asked about

}  // namespace

UserSettings::UserSettings(const std::filesystem::path& file)
    : settings_(std::make_unique<QSettings>(QString::fromStdString(file.string()), QSettings::IniFormat)) {}

// Defined here, where QSettings is complete; the header only declares it, and unique_ptr needs the
// full type to delete it.
UserSettings::~UserSettings() = default;

std::filesystem::path UserSettings::DefaultFile() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return std::filesystem::path(folder.toStdString()) / "Tatamix" / "Tatamix.conf";
}

std::filesystem::path UserSettings::ExportFolder() const {
  return std::filesystem::path(settings_->value(kExportFolderKey).toString().toStdString());
}

void UserSettings::SetExportFolder(const std::filesystem::path& folder) {
  settings_->setValue(kExportFolderKey, QString::fromStdString(folder.string()));
  settings_->sync();
}

QString UserSettings::PrinterName() const { return settings_->value(kPrinterKey).toString(); }

void UserSettings::SetPrinterName(const QString& name) {
  settings_->setValue(kPrinterKey, name);
  settings_->sync();
}

QByteArray UserSettings::MainWindowGeometry() const { return settings_->value(kGeometryKey).toByteArray(); }

void UserSettings::SetMainWindowGeometry(const QByteArray& geometry) {
  settings_->setValue(kGeometryKey, geometry);
  settings_->sync();
}

// The key is spelled out here and in SetColumnSets, and the two must stay the same.
std::string UserSettings::ColumnSets() const {
  return settings_->value(QStringLiteral("export/columnSets")).toString().toStdString();
}

void UserSettings::SetColumnSets(const std::string& text) {
  settings_->setValue(QStringLiteral("export/columnSets"), QString::fromStdString(text));
  settings_->sync();
}

// Folders are compared as text, so "/data" and "/data/" count as two.
bool UserSettings::PermissionsAsked(const std::filesystem::path& folder) const {
  return settings_->value(kPermissionsKey).toStringList().contains(QString::fromStdString(folder.string()));
}

void UserSettings::SetPermissionsAsked(const std::filesystem::path& folder) {
  QStringList folders = settings_->value(kPermissionsKey).toStringList();
  // The list is read, extended and stored whole; a folder already in it is not added twice.
  if (!folders.contains(QString::fromStdString(folder.string()))) folders.append(QString::fromStdString(folder.string()));
  settings_->setValue(kPermissionsKey, folders);
  settings_->sync();
}

}  // namespace app
