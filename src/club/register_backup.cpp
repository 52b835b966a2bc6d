#include "club/register_backup.h"

#include <unistd.h>

#include <chrono>
#include <thread>

#include "club/companion_table.h"
#include "club/rollover.h"
#include "club/season_register.h"
#include "platform/file.h"
#include "platform/file_place.h"

namespace club {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const fs::path& file, const std::string& why) {
  throw ClubError("cannot back up " + file.string() + ": " + why + "; the earlier backup there is unchanged");
}

// A copy under a name of its own beside its target, removed unless it was put in place.
struct TempCopy {
  fs::path source, target, temp;
  platform::File file;
  bool placed = false;
  ~TempCopy() {
    file.Close();
    if (!placed && !temp.empty()) {
      std::error_code ec;
      fs::remove(temp, ec);
    }
  }
};

void Copy(TempCopy& copy, std::vector<char>& buffer) {
  platform::File source;
  try {
    source = platform::File::Open(copy.source, platform::Access::ReadOnly, platform::Share::DenyNone);
  } catch (const platform::FileError& e) {
    Fail(copy.source, e.what());
  }
  uint64_t position = 0;
  for (;;) {
    size_t n = 0;
    try {
      n = source.ReadAt(buffer.data(), buffer.size(), position);
    } catch (const platform::FileError& e) {
      Fail(copy.source, e.what());
    }
    if (n == 0) break;
    try {
      copy.file.WriteAt(buffer.data(), n, position);
    } catch (const platform::FileError& e) {
      Fail(copy.target, e.what());
    }
    position += n;
  }
}

}  // namespace

std::vector<fs::path> BackUpRegister(const fs::path& dataFolder, const fs::path& folder,
                                     const std::function<void()>& inside, int waitMs) {
  std::error_code ec;
  if (!SeasonRegister::Exists(dataFolder) || !fs::is_directory(folder, ec)) {  // the member backup says why
    inside();
    return {};
  }
  const std::vector<fs::path> sources = RegisterFiles(dataFolder);
  std::vector<TempCopy> copies(sources.size());
  const std::string suffix = "." + std::to_string(::getpid()) + ".tmp";
  for (size_t i = 0; i < sources.size(); ++i) {
    copies[i].source = sources[i];
    copies[i].target = folder / sources[i].filename();
    const fs::path temp = folder / ("." + sources[i].filename().string() + suffix);
    try {
      copies[i].file = platform::File::Open(temp, platform::Access::ReadWrite, platform::Share::DenyNone, true);
      copies[i].temp = temp;
      copies[i].file.SetSize(0);
    } catch (const platform::FileError& e) {
      Fail(copies[i].target, e.what());
    }
  }
  {
    SeasonRegister reg(dataFolder, false, true);
    dbf::DbfFile& table = reg.Table().File();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (!table.TryHoldStill(0)) {
      if (std::chrono::steady_clock::now() >= deadline)
        Fail(table.FileName(), "rows stay locked by another workstation; try again later");
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    struct Release {
      dbf::DbfFile& table;
      ~Release() { table.ReleaseHold(); }
    } release{table};
    inside();
    std::vector<char> buffer(1 << 20);
    for (TempCopy& copy : copies) Copy(copy, buffer);
  }
  std::vector<fs::path> placed;
  for (TempCopy& copy : copies) {
    try {
      copy.file.Sync();
      copy.file.Close();
      platform::ReplaceFile(copy.temp, copy.target);
    } catch (const platform::FileError& e) {
      Fail(copy.target, e.what());
    }
    copy.placed = true;
    placed.push_back(copy.target);
  }
  // No journal in the data folder: an older backup's journal would resume a finished season.
  const fs::path journal = folder / RolloverJournalPath(dataFolder).filename();
  if (!platform::FileExists(RolloverJournalPath(dataFolder))) {
    try {
      if (platform::DeleteFile(journal)) platform::SyncPath(folder);
    } catch (const platform::FileError& e) {
      Fail(journal, e.what());
    }
  }
  return placed;
}

}  // namespace club
