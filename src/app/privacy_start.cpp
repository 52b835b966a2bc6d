/*
 * Handles two matters of personal data around the program's start. CompleteInterruptedErasure
 * finishes an erasure left pending in the folder and tells the user which member it concerned.
 * OfferToTightenPermissions looks for table files that others can read and, on a yes, changes the
 * mode of the folder's regular files, remembering in the settings that the folder was dealt with.
 */
#include "app/privacy_start.h"

#include <sys/stat.h>

#include "app/user_settings.h"
#include "club/erasure.h"
#include "club/privacy_texts.h"
#include "platform/file.h"
#include "platform/text.h"
#include "ui/dialogs.h"

namespace app {
namespace {

namespace fs = std::filesystem;
namespace texts = club::privacy_texts;

// The extension is compared in capitals, so "x.dbf" and "X.DBF" both count.
bool IsTableFile(const fs::path& path) {
  const std::string ext = platform::AsciiUpper(path.extension().string());
  return ext == ".DBF" || ext == ".DBT" || ext == ".MDX" || ext == ".NDX" || ext == ".DB";
}

}  // namespace

void CompleteInterruptedErasure(const fs::path& folder, ui::Dialogs& dialogs) {
  try {
    if (auto done = club::CompletePendingErasure(folder))
      dialogs.Inform(nullptr, QString::fromUtf8(texts::kErasureResumed).replace("%1", QString::number(done->member)));
  } catch (const std::exception& e) {
    dialogs.ShowError(nullptr, QString::fromUtf8(e.what()));
  }
}

void OfferToTightenPermissions(const fs::path& folder, ui::Dialogs& dialogs, UserSettings& settings, QWidget* parent) {
  std::error_code ec;
  // The canonical path is the key, so a folder reached through a link or a relative path is not
  // asked about twice.
  const fs::path canonical = fs::weakly_canonical(folder, ec);
  if (settings.PermissionsAsked(canonical)) return;
  std::vector<fs::path> open;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    struct stat st {};
    if (!entry.is_regular_file(ec) || ::stat(entry.path().c_str(), &st) != 0) continue;
    if (IsTableFile(entry.path()) && (st.st_mode & S_IROTH)) open.push_back(entry.path());
  }
  // Nothing is recorded when no table is open to others, so a later start looks again.
  if (open.empty()) return;
  settings.SetPermissionsAsked(canonical);
  const QString question = QString::fromUtf8(texts::kAskTightenPermissions).replace("%1", QString::fromStdString(folder.string()));
  if (!dialogs.Ask(parent, question)) return;
  const mode_t mode = platform::NewFileMode(folder);
  // Every file of the folder, not only the tables: the register's journals and settings too.
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    // The first failure ends the loop; files already changed keep their new mode.
    if (::chmod(entry.path().c_str(), mode) != 0) {
      dialogs.ShowError(parent, QString::fromStdString(entry.path().string() + ": " + platform::SystemErrorText(errno)));
      return;
    }
  }
  dialogs.Inform(parent, QString::fromUtf8(texts::kPermissionsTightened));
}

}  // namespace app
