// What the program does with personal data as it starts: an erasure a crash interrupted is
// completed before any window shows the member, and table files every account of the machine
// may read are pointed out once per folder, with the offer to close them.
#pragma once

#include <filesystem>

class QWidget;

namespace ui {
class Dialogs;
}

namespace app {

class UserSettings;

// Completes an interrupted erasure of `folder`; a failure is shown and the start goes on.
void CompleteInterruptedErasure(const std::filesystem::path& folder, ui::Dialogs& dialogs);

// When a table file of `folder` (.dbf, .dbt, .mdx, .db) is readable by others (o+r) and the
// question was never asked for this folder: asks whether to give the folder's files the mode
// new files get (0660 in a folder shared with a group, else 0600). The answer, either way, is
// kept in `settings` so it is asked once.
void OfferToTightenPermissions(const std::filesystem::path& folder, ui::Dialogs& dialogs, UserSettings& settings,
                               QWidget* parent);

}  // namespace app
