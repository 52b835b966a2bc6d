// The club register's part of a backup: its files copied into the backup folder while the
// register is held still (no append, no edit, no key change), the member table's own backup
// run inside that hold so the two are one state. A re-registration under way is then either
// not begun, done, or resumable from the journal copied with them. Each copy is written beside
// its target, flushed, and renamed over it; a failure leaves the earlier copies as they were.
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

namespace club {

// Runs `inside` (the member table's backup) with the register of `dataFolder` held still,
// then copies the register's files into `folder`; returns the copies. Without a register it
// only runs `inside`. Throws ClubError naming the file and the reason.
std::vector<std::filesystem::path> BackUpRegister(const std::filesystem::path& dataFolder,
                                                  const std::filesystem::path& folder,
                                                  const std::function<void()>& inside, int waitMs = 20000);

}  // namespace club
