// class: the club's weekly classes (Cours.dbf). `add` makes one, `list` prints them,
// `change` rewrites one, `remove` removes one (its presences stay); `enrol`, `drop` and
// `members` keep the members enrolled in one by name (CoursMembres.dbf).
#include <algorithm>
#include <initializer_list>
#include <ostream>

#include "admin/admin_command.h"
#include "club/attendance_texts.h"
#include "admin/attendance_support.h"
#include "club/class_members.h"
#include "club/class_register.h"
#include "platform/codepage.h"
#include "platform/locale.h"

namespace admin {
namespace {

namespace fs = std::filesystem;

// Rejects each listed option that was given but is not in `taken`, and any word after the
// subcommand. --data is not in the list, so every subcommand accepts it. An option added to
// kOptions must be added here too, or all subcommands would take it silently. It reads
// Operands().front(), so RunClass must have ruled out an empty list first.
void OnlyOptions(const Args& args, std::initializer_list<std::string_view> taken) {
  for (std::string_view option : {"--name", "--day", "--time", "--minutes", "--categories", "--new-name", "--member"})
    if (args.Value(option) && std::find(taken.begin(), taken.end(), option) == taken.end())
      throw UsageError(args.Operands().front() + " does not take " + std::string(option));
  if (args.Operands().size() > 1) throw UsageError("unexpected argument " + args.Operands()[1]);
}

// 1 to 7, or the French weekday's name in any case.
int DayOption(const std::string& text) {
  // Only a single digit counts as a number: "3" gives 3, while "8" or "03" fall through to the
  // name comparison and end in the UsageError.
  if (text.size() == 1 && text[0] >= '1' && text[0] <= '7') return text[0] - '0';
  // Both sides are converted to ANSI because that is what AnsiCompare works on. The table starts
  // at Monday, so "Mercredi" matches index 2 and returns 3.
  for (int i = 0; i < 7; ++i)
    if (platform::AnsiCompare(platform::Utf8ToAnsi(text), platform::Utf8ToAnsi(club::attendance_texts::kWeekdays[i]),
                              true) == 0)
      return i + 1;
  throw UsageError("--day takes 1 (Monday) to 7 (Sunday) or lundi … dimanche, not \"" + text + "\"");
}

int MinutesOption(const std::string& text) {
  // The order of the tests matters: length and digits are checked before std::stoi runs, so it can
  // neither throw on letters nor overflow. "045" gives 45; "000" passes the first tests and is
  // refused by the last one.
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos || std::stoi(text) < 1)
    throw UsageError("--minutes takes 1 to 999, not \"" + text + "\"");
  return std::stoi(text);
}

// Splits at commas, trims spaces and drops empty pieces, so "Poussins, ,Benjamins" gives two names
// and an empty text gives an empty list. Only the space character is trimmed, not tabs.
std::vector<std::string> CategoriesOption(const std::string& text) {
  std::vector<std::string> list;
  // The last piece has no comma, so `end` becomes the text's size and `at` moves one past it,
  // which ends the loop. For "Poussins, Benjamins" (19 characters), `at` goes 0, 9, 20.
  for (size_t at = 0; at <= text.size();) {
    size_t end = text.find(',', at);
    if (end == std::string::npos) end = text.size();
    std::string one = text.substr(at, end - at);
    // In a piece made only of spaces, find_first_not_of returns npos and everything is erased; on
    // the empty string left, npos + 1 wraps to 0 and the next erase does nothing.
    one.erase(0, one.find_first_not_of(' '));
    one.erase(one.find_last_not_of(' ') + 1);
    if (!one.empty()) list.push_back(one);
    at = end + 1;
  }
  return list;
}

std::string ClassJson(const club::ClassRow& c) {
  std::string categories = "[";
  // The text starts as "[" alone, so a size above 1 means an element is already there and a comma
  // must come first.
  for (const std::string& one : c.categories) categories += (categories.size() > 1 ? "," : "") + JsonString(one);
  return "{\"row\":" + std::to_string(c.row) + ",\"name\":" + JsonString(c.name) + ",\"day\":" + std::to_string(c.weekday) +
         ",\"time\":" + JsonString(c.time) + ",\"minutes\":" + std::to_string(c.minutes) +
         ",\"categories\":" + categories + "]}";
}

// Applies the options given to `row`.
void Apply(const Args& args, club::ClassRow& row) {
  // An option not given leaves its field alone: add keeps the defaults of a new ClassRow, change
  // keeps the stored values. The time is copied unchecked, so callers must run IsClassTime
  // afterwards. An empty --categories value replaces the list with an empty one.
  if (auto day = args.Value("--day")) row.weekday = DayOption(*day);
  if (auto time = args.Value("--time")) row.time = *time;
  if (auto minutes = args.Value("--minutes")) row.minutes = MinutesOption(*minutes);
  if (auto categories = args.Value("--categories")) row.categories = CategoriesOption(*categories);
}

// Turns a name into its row or stops the command with an AdminError, so callers can use the result
// without testing it. The row is a copy: editing it changes nothing in the register until Rewrite
// is called.
club::ClassRow Existing(club::ClassRegister& classes, const std::string& name) {
  std::optional<club::ClassRow> row = classes.Find(name);
  if (!row) throw AdminError("no class named \"" + name + "\" (tatamix-admin class list shows them)");
  return *row;
}

// Checks the whole command line before it opens the register, so a usage error leaves the folder
// untouched. Name, day and time are required; minutes and categories may stay at their defaults.
int Add(const Args& args, std::ostream& out) {
  OnlyOptions(args, {"--name", "--day", "--time", "--minutes", "--categories"});
  const fs::path folder = DataFolder(args);
  club::ClassRow row;
  const auto name = args.Value("--name");
  if (!name) throw UsageError("--name NAME is needed");
  if (!args.Value("--day")) throw UsageError("--day DAY is needed");
  if (!args.Value("--time")) throw UsageError("--time HH:MM is needed");
  row.name = *name;
  Apply(args, row);
  if (!club::IsClassTime(row.time)) throw UsageError("--time takes HH:MM, not \"" + row.time + "\"");
  // Tested before the register is opened, so a mistyped --data path gets a message that points to
  // init.
  if (!fs::is_directory(folder)) throw AdminError("no data folder " + folder.string() + " (tatamix-admin init creates one)");
  try {
    club::ClassRegister classes(folder, true, true);
    classes.Add(row);
  } catch (const club::ClubError& e) {
    throw AdminError(e.what());
  }
  out << ClassJson(row) << std::endl;
  return kExitOk;
}

// Reads the stored row, lays the given options over it and writes the result back through the same
// register. --name finds the class and --new-name renames it; row.row stays as read, so the
// register still gets the original row number after a rename.
int Change(const Args& args, std::ostream& out) {
  OnlyOptions(args, {"--name", "--new-name", "--day", "--time", "--minutes", "--categories"});
  const auto name = args.Value("--name");
  if (!name) throw UsageError("--name NAME is needed");
  club::ClassRegister classes(DataFolder(args), false, true);
  club::ClassRow row = Existing(classes, *name);
  if (auto renamed = args.Value("--new-name")) row.name = *renamed;
  Apply(args, row);
  // The check runs on the merged row, so a stored time is tested too when --time was not given.
  if (!club::IsClassTime(row.time)) throw UsageError("--time takes HH:MM, not \"" + row.time + "\"");
  try {
    classes.Rewrite(row);
  } catch (const club::ClubError& e) {
    throw AdminError(e.what());
  }
  out << ClassJson(row) << std::endl;
  return kExitOk;
}

int Remove(const Args& args, std::ostream& out) {
  OnlyOptions(args, {"--name"});
  const auto name = args.Value("--name");
  if (!name) throw UsageError("--name NAME is needed");
  club::ClassRegister classes(DataFolder(args), false, true);
  // This copy is taken before the removal so that the removed class can still be printed
  // afterwards.
  const club::ClassRow row = Existing(classes, *name);
  classes.Remove(row.row);
  out << ClassJson(row) << std::endl;
  return kExitOk;
}

// The member's name comes from the fingerprint held in the enrolment, in the member table's code
// page `cp`, and is converted to UTF-8 for the JSON. `added` is passed by enrol only; without it
// the key is left out.
std::string EnrolmentJson(int cp, const club::Enrolment& e, std::optional<bool> added = std::nullopt) {
  std::string json = "{\"row\":" + std::to_string(e.row) + ",\"member\":" + std::to_string(e.member) + ",\"name\":" +
                     JsonString(platform::ToUtf8(cp, e.fingerprint.surname) + " " +
                                platform::ToUtf8(cp, e.fingerprint.firstName)) +
                     ",\"class\":" + JsonString(e.className);
  if (added) json += std::string(",\"added\":") + (*added ? "true" : "false");
  return json + "}";
}

// enrol and drop: the class and the live member named by the options.
struct EnrolTarget {
  // These are copies, so they stay usable after the register and the member table opened in Target
  // are closed on its return.
  club::ClassRow lesson;
  club::MemberFacts facts;
  int codePage = 0;
};

// Resolves both names for enrol and drop before either opens the enrolments, so an unknown class
// or member stops the command with no enrolment touched.
EnrolTarget Target(const Args& args) {
  OnlyOptions(args, {"--name", "--member"});
  const auto name = args.Value("--name");
  const auto member = args.Value("--member");
  if (!name) throw UsageError("--name NAME is needed");
  if (!member) throw UsageError("--member RECNO is needed");
  const int32_t recNo = attendance::MemberOption(*member);
  const fs::path folder = DataFolder(args);
  EnrolTarget t;
  club::ClassRegister classes(folder, false, false);
  t.lesson = Existing(classes, *name);
  club::MemberTable members(folder, false);
  t.codePage = members.CodePage();
  // ReadRecord gets only a bare pointer, so the buffer must be sized from the table's own record
  // size.
  std::vector<uint8_t> record(static_cast<size_t>(members.File().RecordSize()));
  // The record count is compared first, so a number past the end of the table is never passed to
  // ReadRecord.
  if (recNo > members.File().RecordCount() || !members.File().ReadRecord(recNo, record.data()))
    throw AdminError("no member record " + std::to_string(recNo) + " in " + members.File().FileName().string());
  t.facts = members.Facts(recNo, record.data());
  // A deleted record can still be read, so it needs its own test. This applies to drop as well as
  // enrol.
  if (!t.facts.live) throw AdminError("member record " + std::to_string(recNo) + " is deleted");
  return t;
}

int Enrol(const Args& args, std::ostream& out) {
  const EnrolTarget t = Target(args);
  club::ClassMembers enrolled(DataFolder(args), true, true);
  const bool added = enrolled.Enrol(t.lesson.name, t.facts.recNo, t.facts.fingerprint);
  // Reads the enrolments back to print the entry as the table holds it, with its row number. The
  // exit status is the same whether `added` is true or false.
  for (const club::Enrolment& e : enrolled.Of(t.lesson.name))
    if (e.member == t.facts.recNo) out << EnrolmentJson(t.codePage, e, added) << std::endl;
  return kExitOk;
}

int Drop(const Args& args, std::ostream& out) {
  const EnrolTarget t = Target(args);
  const fs::path folder = DataFolder(args);
  // Exists is tested first, so without an enrolment table nothing is opened and the member is
  // simply reported as not enrolled.
  const bool dropped = club::ClassMembers::Exists(folder) &&
                       club::ClassMembers(folder, false, true).Drop(t.lesson.name, t.facts.recNo);
  if (!dropped)
    throw AdminError("member record " + std::to_string(t.facts.recNo) + " is not enrolled in \"" + t.lesson.name + "\"");
  out << "{\"member\":" << t.facts.recNo << ",\"class\":" << JsonString(t.lesson.name) << ",\"dropped\":true}"
      << std::endl;
  return kExitOk;
}

int Members(const Args& args, std::ostream& out) {
  OnlyOptions(args, {"--name"});
  const auto name = args.Value("--name");
  if (!name) throw UsageError("--name NAME is needed");
  const fs::path folder = DataFolder(args);
  club::ClassRegister classes(folder, false, false);
  const club::ClassRow lesson = Existing(classes, *name);
  club::MemberTable members(folder, false);
  // The class was looked up before this, so an unknown name is an error even when there are no
  // enrolments; a known class without an enrolment table prints nothing and succeeds.
  if (!club::ClassMembers::Exists(folder)) return kExitOk;
  for (const club::Enrolment& e : club::ClassMembers(folder, false, false).Of(lesson.name))
    out << EnrolmentJson(members.CodePage(), e) << "\n";
  out.flush();
  return kExitOk;
}

int List(const Args& args, std::ostream& out) {
  OnlyOptions(args, {});
  const fs::path folder = DataFolder(args);
  // No class table counts as an empty list: no output and a success status.
  if (!club::ClassRegister::Exists(folder)) return kExitOk;
  club::ClassRegister classes(folder, false, false);
  for (const club::ClassRow& row : classes.Rows()) out << ClassJson(row) << "\n";
  out.flush();
  return kExitOk;
}

// The first operand picks the subcommand. The empty test must stay first, because front() here and
// in OnlyOptions needs at least one operand.
int RunClass(const Args& args, std::ostream& out) {
  if (args.Operands().empty()) throw UsageError("class needs add, list, change, remove, enrol, drop or members");
  const std::string what = args.Operands().front();
  if (what == "add") return Add(args, out);
  if (what == "list") return List(args, out);
  if (what == "change") return Change(args, out);
  if (what == "remove") return Remove(args, out);
  if (what == "enrol") return Enrol(args, out);
  if (what == "drop") return Drop(args, out);
  if (what == "members") return Members(args, out);
  throw UsageError("unknown class command \"" + what + "\"");
}

// Holds the options of all subcommands together, because the words are parsed before RunClass
// knows which subcommand was asked for; OnlyOptions then narrows them down.
const platform::Option kOptions[] = {
    kDataOption,
    {"--name", "NAME", "add, change, remove, enrol, drop, members: the class's name"},
    {"--member", "RECNO", "enrol, drop: the member's record number"},
    {"--new-name", "NAME", "change: the class's new name"},
    {"--day", "DAY", "add, change: its weekday, 1 (Monday) to 7 (Sunday) or lundi ... dimanche"},
    {"--time", "HH:MM", "add, change: its start time"},
    {"--minutes", "N", "add, change: how long it lasts (default 60)"},
    {"--categories", "LIST", "add, change: the age categories it is for, separated by commas (default every member)"},
};

}  // namespace

// The synopsis is also appended to each UsageError that RunCommand reports, so it must stay in
// step with the subcommands and options above.
const Command kClassCommand = {
    "class",
    "class add|list|change|remove|enrol|drop|members [--data DIR] [--name NAME] [--new-name NAME] [--day DAY] "
    "[--time HH:MM] [--minutes N] [--categories LIST] [--member RECNO]",
    "The club's weekly classes, which presences are ticked into.",
    "class add --data ~/Tatamix --name \"Baby karaté\" --day mercredi --time 14:00 --minutes 45 --categories Poussins",
    kOptions, RunClass};

}  // namespace admin
