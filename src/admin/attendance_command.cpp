// attendance: the presences of the club register (Presences.dbf). `add` ticks a member
// present in a class on a day (once: a second time changes nothing), `list` prints them.
#include <algorithm>
#include <initializer_list>
#include <ostream>

#include "admin/admin_command.h"
#include "admin/attendance_support.h"
#include "club/check_in.h"
#include "club/class_register.h"
#include "club/presence_register.h"
#include "platform/codepage.h"

namespace admin {
namespace {

namespace fs = std::filesystem;
using namespace attendance;

// The parser accepts every option in kOptions for both subcommands, so the narrower choice is made
// here: "list --date ..." fails with "list does not take --date". --data is not tested and is open
// to both. The caller must have made sure that there is an operand.
void OnlyOptions(const Args& args, std::initializer_list<std::string_view> taken) {
  for (std::string_view option : {"--member", "--class", "--date"})
    if (args.Value(option) && std::find(taken.begin(), taken.end(), option) == taken.end())
      throw UsageError(args.Operands().front() + " does not take " + std::string(option));
  // The first operand is the subcommand itself, so the second is the first one too many.
  if (args.Operands().size() > 1) throw UsageError("unexpected argument " + args.Operands()[1]);
}

// The arguments are checked before a table is opened, and the class and the member before the
// register is. A refusal at any of these steps records nothing.
int Add(const Args& args, std::ostream& out) {
  OnlyOptions(args, {"--member", "--class", "--date"});
  const auto member = args.Value("--member");
  const auto className = args.Value("--class");
  if (!member) throw UsageError("--member RECNO is needed");
  if (!className) throw UsageError("--class NAME is needed");
  const int32_t recNo = MemberOption(*member);
  const auto date = args.Value("--date");
  const std::string day = date ? DateOption(*date) : Today();
  const fs::path folder = DataFolder(args);
  try {
    club::CheckInDesk desk(folder);
    const club::ClassRow lesson = desk.Class(*className);
    club::MemberTable members(folder, false);
    std::vector<uint8_t> record(static_cast<size_t>(members.File().RecordSize()));
    // The range is tested first, so ReadRecord is not asked for a record beyond the end of the
    // table.
    if (recNo > members.File().RecordCount() || !members.File().ReadRecord(recNo, record.data()))
      throw AdminError("no member record " + std::to_string(recNo) + " in " + members.File().FileName().string());
    const club::MemberFacts facts = members.Facts(recNo, record.data());
    if (!facts.live) throw AdminError("member record " + std::to_string(recNo) + " is deleted; nothing recorded");
    club::PresenceRow row;
    row.member = recNo;
    row.fingerprint = facts.fingerprint;
    // The name stored is the one from the class found, not the text typed.
    row.className = lesson.name;
    row.day = day;
    // A time is recorded only when the day is taken from the clock. With --date the row keeps its
    // default time, even if the date given is today's.
    if (!date) row.time = TimeNow();
    club::PresenceRegister presences(folder, true, true);
    const club::PresenceRegister::Added added = presences.AddOnce(row);
    // What is printed is the row AddOnce returns, not the one built above; "added" tells whether
    // this call wrote it.
    std::string json = PresenceJson(members.CodePage(), added.row);
    // Puts the member in before the closing brace: {"a":1} has 7 characters, so the insertion at 6
    // gives {"a":1,"added":true}. The leading comma requires an object that is not empty.
    json.insert(json.size() - 1, std::string(",\"added\":") + (added.added ? "true" : "false"));
    out << json << std::endl;
  } catch (const club::ClubError& e) {
    // A ClubError gets the one line and exit status 3 of a runtime failure. The AdminErrors thrown
    // above are not ClubErrors and pass through unchanged.
    throw AdminError(e.what());
  }
  return kExitOk;
}

int List(const Args& args, std::ostream& out) {
  OnlyOptions(args, {"--member", "--class"});
  const fs::path folder = DataFolder(args);
  std::optional<int32_t> only;
  if (auto member = args.Value("--member")) only = MemberOption(*member);
  const auto className = args.Value("--class");
  club::MemberTable members(folder, false);
  const int cp = members.CodePage();
  // A club without a register yet has no presences, so the list is empty and the status is
  // success.
  if (!club::PresenceRegister::Exists(folder)) return kExitOk;
  club::PresenceRegister presences(folder, false, false);
  // One member's rows stay in the order OfMember gives; only the full list is sorted below.
  std::vector<club::PresenceRow> rows = only ? presences.OfMember(*only) : presences.Rows();
  if (!only)
    std::stable_sort(rows.begin(), rows.end(), [](const club::PresenceRow& a, const club::PresenceRow& b) {
      // The register's row number settles equal days, so the presences of one day come out in the
      // order of their rows.
      return a.day != b.day ? a.day < b.day : a.row < b.row;
    });
  // The wanted name is converted once, outside the loop. Whole names are compared without regard
  // to case: "adultes" finds "Adultes" but not "Adultes 2".
  const std::string wanted = className ? platform::AnsiUpperCase(platform::Utf8ToAnsi(*className)) : std::string();
  for (const club::PresenceRow& row : rows)
    if (!className || platform::AnsiUpperCase(platform::Utf8ToAnsi(row.className)) == wanted)
      out << PresenceJson(cp, row) << "\n";
  // The rows end in a plain newline and are flushed once here, which spares a long list a flush
  // for each row.
  out.flush();
  return kExitOk;
}

// The test for an empty operand list also protects OnlyOptions, which reads the first operand
// without checking.
int RunAttendance(const Args& args, std::ostream& out) {
  if (args.Operands().empty()) throw UsageError("attendance needs add or list");
  const std::string what = args.Operands().front();
  if (what == "add") return Add(args, out);
  if (what == "list") return List(args, out);
  throw UsageError("unknown attendance command \"" + what + "\"");
}

const platform::Option kOptions[] = {
    kDataOption,
    {"--member", "RECNO", "add: the member's record number; list: only that member's presences"},
    {"--class", "NAME", "add: the class; list: only that class's presences"},
    {"--date", "YYYY-MM-DD", "add: the day (default today)"},
};

}  // namespace

const Command kAttendanceCommand = {
    "attendance",
    "attendance add|list [--data DIR] [--member RECNO] [--class NAME] [--date YYYY-MM-DD]",
    "The presences of the club register: tick a member present in a class (once a day), list them.",
    "attendance add --data ~/Tatamix --member 12 --class \"Adultes\" --date 2027-01-04",
    kOptions, RunAttendance};

}  // namespace admin
