// erase: a member erased for good (club/erasure.h): the record blanked, its memo blocks and
// old index keys zeroed, its register rows erased. Asks first on a terminal (default no);
// elsewhere only with --yes. An erasure a crash interrupted is completed first.
#include <unistd.h>

#include <iostream>
#include <ostream>
#include <string>

#include "admin/admin_command.h"
#include "club/companion_table.h"
#include "club/erasure.h"
#include "platform/codepage.h"

namespace admin {

namespace {

// Erases one member's data after settling any erasure left unfinished. RunErase reads the record
// number, completes what is pending, asks for confirmation unless --yes is given, then erases and
// prints the report that ReportJson builds. The question goes to stderr, so stdout carries nothing
// but JSON, two lines when a pending erasure of another member came first.
int32_t RecordNumber(const std::optional<std::string>& text) {
  if (!text) throw UsageError("erase needs --member RECNO");
  if (text->empty() || text->size() > 10 || text->find_first_not_of("0123456789") != std::string::npos ||
      std::stoll(*text) < 1 || std::stoll(*text) > 2147483647)
    throw UsageError("--member takes a record number, not \"" + *text + "\"");
  return static_cast<int32_t>(std::stoll(*text));
}

// The tables become an object keyed by file name and the removed files a list of names without
// their folders; with none, they print as {} and [].
std::string ReportJson(const club::ErasureReport& r) {
  std::string rows;
  for (const auto& t : r.tables)
    rows += (rows.empty() ? "" : ",") + JsonString(t.file) + ":" + std::to_string(t.rows);
  std::string files;
  for (const auto& f : r.filesRemoved) files += (files.empty() ? "" : ",") + JsonString(f.filename().string());
  return "{\"member\":" + std::to_string(r.member) + ",\"erased\":true,\"memo_bytes\":" + std::to_string(r.memoBytes) +
         ",\"rows\":{" + rows + "},\"files_removed\":[" + files + "],\"pseudonymised\":" +
         std::to_string(r.pseudonymised) + ",\"resumed\":" + (r.resumed ? "true" : "false") + "}";
}

int RunErase(const Args& args, std::ostream& out) {
  RejectOperands(args);
  const std::filesystem::path folder = DataFolder(args);
  const int32_t recNo = RecordNumber(args.Value("--member"));
  try {
    // An interrupted erasure is finished whatever this one is.
    if (auto pending = club::CompletePendingErasure(folder)) {
      out << ReportJson(*pending) << std::endl;
      // The erasure just finished was the one asked for, so going on would erase the same record
      // twice.
      if (pending->member == recNo) return kExitOk;
    }
    if (!args.Flag("--yes")) {
      if (!::isatty(STDIN_FILENO)) throw UsageError("erase asks before erasing: give --yes when not on a terminal");
      // Used for the question alone; EraseMember starts again from the record number.
      const club::ErasureReport plan = club::PlanErasure(folder, recNo);
      std::cerr << "Erase " << plan.fingerprint.Describe(plan.codePage) << " (record " << recNo
                << ") for good, with " << plan.tables.size()
                << " register table(s) of rows? Nothing can bring it back. [y/N] " << std::flush;
      std::string answer;
      std::getline(std::cin, answer);
      // End of input leaves the answer empty and counts as no, and so does anything but one of
      // these single letters, even "yes".
      if (answer != "y" && answer != "Y" && answer != "o" && answer != "O") {
        // Declining is no failure: the exit code is the same as after an erasure, so a script must
        // read the erased value.
        out << "{\"member\":" << recNo << ",\"erased\":false}" << std::endl;
        return kExitOk;
      }
    }
    out << ReportJson(club::EraseMember(folder, recNo)) << std::endl;
  } catch (const club::ClubError& e) {
    throw AdminError(e.what());
  }
  return kExitOk;
}

const platform::Option kOptions[] = {
    kDataOption,
    {"--member", "RECNO", "the member's record number (_recno of dump)"},
    {"--yes", nullptr, "erase without asking (needed when not on a terminal)"},
};

}  // namespace

const Command kEraseCommand = {
    "erase", "erase --member RECNO [--yes] [--data DIR]",
    "Erases a member for good: record, memos, old index keys and register rows overwritten, record numbers kept.",
    "erase --data ~/Tatamix --member 12 --yes", kOptions, RunErase};

}  // namespace admin
