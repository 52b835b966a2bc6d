// class: the club's weekly classes (Cours.dbf). `add` makes one, `list` prints them,
// `change` rewrites one, `remove` removes one (its presences stay).
#include <algorithm>
#include <initializer_list>
#include <ostream>

#include "admin/admin_command.h"
#include "club/attendance_texts.h"
#include "club/class_register.h"
#include "platform/codepage.h"
#include "platform/locale.h"

namespace admin {
namespace {

namespace fs = std::filesystem;

void OnlyOptions(const Args& args, std::initializer_list<std::string_view> taken) {
  for (std::string_view option : {"--name", "--day", "--time", "--minutes", "--categories", "--new-name"})
    if (args.Value(option) && std::find(taken.begin(), taken.end(), option) == taken.end())
      throw UsageError(args.Operands().front() + " does not take " + std::string(option));
  if (args.Operands().size() > 1) throw UsageError("unexpected argument " + args.Operands()[1]);
}

// 1 to 7, or the French weekday's name in any case.
int DayOption(const std::string& text) {
  if (text.size() == 1 && text[0] >= '1' && text[0] <= '7') return text[0] - '0';
  for (int i = 0; i < 7; ++i)
    if (platform::AnsiCompare(platform::Utf8ToAnsi(text), platform::Utf8ToAnsi(club::attendance_texts::kWeekdays[i]),
                              true) == 0)
      return i + 1;
  throw UsageError("--day takes 1 (Monday) to 7 (Sunday) or lundi … dimanche, not \"" + text + "\"");
}

int MinutesOption(const std::string& text) {
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos || std::stoi(text) < 1)
    throw UsageError("--minutes takes 1 to 999, not \"" + text + "\"");
  return std::stoi(text);
}

std::vector<std::string> CategoriesOption(const std::string& text) {
  std::vector<std::string> list;
  for (size_t at = 0; at <= text.size();) {
    size_t end = text.find(',', at);
    if (end == std::string::npos) end = text.size();
    std::string one = text.substr(at, end - at);
    one.erase(0, one.find_first_not_of(' '));
    one.erase(one.find_last_not_of(' ') + 1);
    if (!one.empty()) list.push_back(one);
    at = end + 1;
  }
  return list;
}

std::string ClassJson(const club::ClassRow& c) {
  std::string categories = "[";
  for (const std::string& one : c.categories) categories += (categories.size() > 1 ? "," : "") + JsonString(one);
  return "{\"row\":" + std::to_string(c.row) + ",\"name\":" + JsonString(c.name) + ",\"day\":" + std::to_string(c.weekday) +
         ",\"time\":" + JsonString(c.time) + ",\"minutes\":" + std::to_string(c.minutes) +
         ",\"categories\":" + categories + "]}";
}

// Applies the options given to `row`.
void Apply(const Args& args, club::ClassRow& row) {
  if (auto day = args.Value("--day")) row.weekday = DayOption(*day);
  if (auto time = args.Value("--time")) row.time = *time;
  if (auto minutes = args.Value("--minutes")) row.minutes = MinutesOption(*minutes);
  if (auto categories = args.Value("--categories")) row.categories = CategoriesOption(*categories);
}

club::ClassRow Existing(club::ClassRegister& classes, const std::string& name) {
  std::optional<club::ClassRow> row = classes.Find(name);
  if (!row) throw AdminError("no class named \"" + name + "\" (tatamix-admin class list shows them)");
  return *row;
}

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

int Change(const Args& args, std::ostream& out) {
  OnlyOptions(args, {"--name", "--new-name", "--day", "--time", "--minutes", "--categories"});
  const auto name = args.Value("--name");
  if (!name) throw UsageError("--name NAME is needed");
  club::ClassRegister classes(DataFolder(args), false, true);
  club::ClassRow row = Existing(classes, *name);
  if (auto renamed = args.Value("--new-name")) row.name = *renamed;
  Apply(args, row);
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
  const club::ClassRow row = Existing(classes, *name);
  classes.Remove(row.row);
  out << ClassJson(row) << std::endl;
  return kExitOk;
}

int List(const Args& args, std::ostream& out) {
  OnlyOptions(args, {});
  const fs::path folder = DataFolder(args);
  if (!club::ClassRegister::Exists(folder)) return kExitOk;
  club::ClassRegister classes(folder, false, false);
  for (const club::ClassRow& row : classes.Rows()) out << ClassJson(row) << "\n";
  out.flush();
  return kExitOk;
}

int RunClass(const Args& args, std::ostream& out) {
  if (args.Operands().empty()) throw UsageError("class needs add, list, change or remove");
  const std::string what = args.Operands().front();
  if (what == "add") return Add(args, out);
  if (what == "list") return List(args, out);
  if (what == "change") return Change(args, out);
  if (what == "remove") return Remove(args, out);
  throw UsageError("unknown class command \"" + what + "\"");
}

const platform::Option kOptions[] = {
    kDataOption,
    {"--name", "NAME", "add, change, remove: the class's name"},
    {"--new-name", "NAME", "change: the class's new name"},
    {"--day", "DAY", "add, change: its weekday, 1 (Monday) to 7 (Sunday) or lundi ... dimanche"},
    {"--time", "HH:MM", "add, change: its start time"},
    {"--minutes", "N", "add, change: how long it lasts (default 60)"},
    {"--categories", "LIST", "add, change: the age categories it is for, separated by commas (default every member)"},
};

}  // namespace

const Command kClassCommand = {
    "class",
    "class add|list|change|remove [--data DIR] [--name NAME] [--new-name NAME] [--day DAY] [--time HH:MM] "
    "[--minutes N] [--categories LIST]",
    "The club's weekly classes, which presences are ticked into.",
    "class add --data ~/Tatamix --name \"Baby karaté\" --day mercredi --time 14:00 --minutes 45 --categories Poussins",
    kOptions, RunClass};

}  // namespace admin
