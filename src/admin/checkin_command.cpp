// checkin: what the check-in window does with what a scanner typed (a card's code) or a
// surname, for today's class: one JSON line with the outcome, the member, the message the
// window shows and its warnings. Exit status 0 when the member is present (ticked now or
// before), 1 when the input was refused.
#include <ostream>

#include "admin/admin_command.h"
#include "admin/attendance_support.h"
#include "club/check_in.h"
#include "club/grade_rules.h"

namespace admin {
namespace {

namespace fs = std::filesystem;

int RunCheckIn(const Args& args, std::ostream& out) {
  const auto className = args.Value("--class");
  if (!className) throw UsageError("--class NAME is needed");
  if (args.Operands().size() != 1) throw UsageError("checkin takes one CODE (the card's code, or a surname)");
  const std::string day = attendance::Today();
  club::CheckInResult result;
  try {
    club::CheckInDesk desk(DataFolder(args));
    result = desk.CheckIn(*className, args.Operands().front(), day, attendance::TimeNow(), club::SeasonOfDate(day));
  } catch (const club::ClubError& e) {
    throw AdminError(e.what());
  }
  std::string warnings = "[";
  for (const std::string& w : result.warnings) warnings += (warnings.size() > 1 ? "," : "") + JsonString(w);
  out << "{\"outcome\":" << JsonString(club::OutcomeWord(result.outcome))
      << ",\"member\":" << (result.member > 0 ? std::to_string(result.member) : std::string("null"))
      << ",\"name\":" << (result.name.empty() ? std::string("null") : JsonString(result.name))
      << ",\"row\":" << (result.Ticked() ? std::to_string(result.presence.row) : std::string("null"))
      << ",\"message\":" << JsonString(result.message) << ",\"warnings\":" << warnings << "]}" << std::endl;
  return result.Ticked() ? kExitOk : kExitFinding;
}

const platform::Option kOptions[] = {
    kDataOption,
    {"--class", "NAME", "the class the member comes to, today"},
};

}  // namespace

const Command kCheckInCommand = {
    "checkin",
    "checkin [--data DIR] --class NAME CODE",
    "Ticks the member a card's code (or a surname) names present in today's class, as the check-in window does.",
    "checkin --data ~/Tatamix --class \"Adultes\" TATAMIX:12:2026:1a2b3c4d",
    kOptions, RunCheckIn};

}  // namespace admin
