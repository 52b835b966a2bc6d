// season: the club register's seasons. `list` counts each season, `show` one member's
// history, `rollover` carries last season's members into a new one (or completes one that
// was interrupted), `relink` finds each row's member again after another program renumbered
// the member table.
#include <iostream>
#include <ostream>
#include <algorithm>
#include <initializer_list>
#include <set>

#include "admin/admin_command.h"
#include "club/age_category.h"
#include "club/grade_register.h"
#include "club/rollover.h"
#include "club/season_register.h"
#include "platform/codepage.h"
#include "platform/host.h"

namespace admin {
namespace {

namespace fs = std::filesystem;

// Each subcommand takes some of the command's options: the others are refused by name.
void OnlyOptions(const Args& args, std::initializer_list<std::string_view> taken) {
  // args.Operands().front() is the subcommand's name, which RunSeason has checked is there. --data
  // is not in the list because every subcommand accepts it.
  for (std::string_view option : {"--member", "--to", "--drop", "--fees"})
    if (args.Value(option) && std::find(taken.begin(), taken.end(), option) == taken.end())
      throw UsageError(args.Operands().front() + " does not take " + std::string(option));
  // A flag has no value to ask for, so it is tested apart from the loop.
  if (args.Flag("--dry-run") && std::find(taken.begin(), taken.end(), "--dry-run") == taken.end())
    throw UsageError(args.Operands().front() + " does not take --dry-run");
  // The first operand is the subcommand itself, so a second one is already too many.
  if (args.Operands().size() > 1) throw UsageError("unexpected argument " + args.Operands()[1]);
}

// The result already carries its JSON quotes, so callers must not add their own. `bytes` must be
// in the given code page, which callers take from the member table.
std::string Utf8(int codePage, const std::string& bytes) { return JsonString(platform::ToUtf8(codePage, bytes)); }

// Turns 20270102 into "2027-01-02", quotes included; any other length, an empty date for instance,
// gives a bare null.
std::string Date(const std::string& yyyymmdd) {
  if (yyyymmdd.size() != 8) return "null";
  return JsonString(yyyymmdd.substr(0, 4) + "-" + yyyymmdd.substr(4, 2) + "-" + yyyymmdd.substr(6, 2));
}

// Works in whole cents, rounded half away from zero: the cast truncates, so half a cent is first
// added in the direction of the sign. 12.5 becomes 1250 and prints as 12.50.
std::string Amount(double value) {
  // Two decimals with a point, whatever the C library's locale says.
  long long cents = static_cast<long long>(value * 100 + (value < 0 ? -0.5 : 0.5));
  // The sign is set aside first because the integer division would lose it: -0.05 is -5 cents,
  // whose whole part is plain 0, yet it must print as -0.05.
  std::string sign = cents < 0 ? "-" : "";
  if (cents < 0) cents = -cents;
  std::string decimals = std::to_string(cents % 100);
  if (decimals.size() < 2) decimals.insert(0, "0");
  return sign + std::to_string(cents / 100) + "." + decimals;
}

// Ten digits are enough for the largest int32_t, 2147483647, and keep std::stoll from overflowing.
// 9999999999 therefore converts and is then refused by the range test, as is 0.
int32_t RecordNumber(const std::string& text, const char* what) {
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
    throw UsageError(std::string(what) + " takes record numbers, not \"" + text + "\"");
  long long n = std::stoll(text);
  if (n < 1 || n > 2147483647) throw UsageError(std::string(what) + " takes record numbers, not \"" + text + "\"");
  return static_cast<int32_t>(n);
}

int List(const Args& args, std::ostream& out) {
  OnlyOptions(args, {});
  const fs::path folder = DataFolder(args);
  // The notice goes to standard error so that standard output holds JSON lines only; the listing
  // goes on regardless.
  if (auto pending = club::PendingRollover(folder))
    std::cerr << "tatamix-admin: the re-registration into " << club::SeasonName(pending->to)
              << " was interrupted; run tatamix-admin season rollover --to " << pending->to << " to complete it"
              << std::endl;
  // A folder without a register is no error: it prints no line and succeeds.
  if (!club::SeasonRegister::Exists(folder)) return 0;
  club::SeasonRegister reg(folder, false, false);
  const std::vector<club::SeasonRow> rows = reg.Rows();
  for (const club::SeasonSummary& s : club::Summaries(rows))
    out << "{\"season\":" << s.season << ",\"name\":" << JsonString(club::SeasonName(s.season))
        << ",\"members\":" << s.members.size() << ",\"new\":" << s.added.size() << ",\"renewed\":" << s.renewed.size()
        << ",\"lapsed\":" << s.lapsed.size() << "}\n";
  out.flush();
  return 0;
}

// Rows go to standard output and link problems to standard error; the exit code tells whether
// there were such problems.
int Show(const Args& args, std::ostream& out) {
  OnlyOptions(args, {"--member"});
  const fs::path folder = DataFolder(args);
  std::optional<std::string> member = args.Value("--member");
  if (!member) throw UsageError("--member RECNO is needed");
  const int32_t recNo = RecordNumber(*member, "--member");
  club::MemberTable members(folder, false);
  const std::vector<club::MemberFacts> facts = members.ReadAll();
  // The bound treats facts as indexed by record number: with a size of 6, records 1 to 5 pass and
  // 6 is refused. It must come before HistoryOf, which is given the same number.
  if (static_cast<size_t>(recNo) >= facts.size())
    throw AdminError("no member record " + std::to_string(recNo) + " in " + members.File().FileName().string());
  // Tested after the member number, so a wrong number is reported even where no register exists
  // yet.
  if (!club::SeasonRegister::Exists(folder)) return 0;
  club::SeasonRegister reg(folder, false, false);
  const club::MemberHistory history = club::HistoryOf(reg.Rows(), facts, recNo);
  const int cp = members.CodePage();
  for (const club::SeasonRow& r : history.seasons) {
    out << "{\"season\":" << r.season << ",\"name\":" << JsonString(club::SeasonName(r.season))
        << ",\"status\":" << JsonString(club::StatusWord(r.status)) << ",\"registered\":" << Date(r.registered)
        << ",\"licence\":" << Utf8(cp, r.licence) << ",\"sex\":" << Utf8(cp, r.sex)
        << ",\"category\":" << Utf8(cp, r.category) << ",\"belt\":" << Utf8(cp, r.belt) << ",\"fees\":{";
    // Keys and values share the index, so club::kFeeFields must keep the order of the row's fees;
    // the documents below follow the same rule.
    for (int i = 0; i < club::kFeeCount; ++i)
      out << (i ? "," : "") << JsonString(club::kFeeFields[i]) << ":" << Amount(r.fees[i]);
    out << "},\"documents\":{";
    for (int i = 0; i < club::kDocumentCount; ++i)
      out << (i ? "," : "") << JsonString(club::kDocumentFields[i]) << ":" << (r.documents[i] ? "true" : "false");
    out << "}}\n";
  }
  out.flush();
  // The rows are flushed before these messages, so on a shared terminal the history appears first.
  for (const club::LinkProblem& p : history.problems)
    std::cerr << "tatamix-admin: " << p.Describe(cp) << "; run tatamix-admin season relink" << std::endl;
  return history.problems.empty() ? kExitOk : kExitFinding;
}

// Checks every argument before the club code is called, so a usage error leaves the register
// untouched. Both the real run and the dry run yield a plan, and the output is built from that
// plan rather than from the request.
int Rollover(const Args& args, std::ostream& out) {
  OnlyOptions(args, {"--to", "--drop", "--fees", "--dry-run"});
  const fs::path folder = DataFolder(args);
  std::optional<std::string> to = args.Value("--to");
  std::optional<std::string> drop = args.Value("--drop");
  std::optional<std::string> fees = args.Value("--fees");
  const bool dryRun = args.Flag("--dry-run");
  if (!to) throw UsageError("--to YYYY is needed");
  std::optional<int> year = club::ParseSeasonYear(*to);
  if (!year) throw UsageError("--to takes the new season's first year (2000 to 9998), not \"" + *to + "\"");
  club::RolloverRequest request;
  request.to = *year;
  if (fees && *fees != "keep" && *fees != "reset") throw UsageError("--fees takes keep or reset, not \"" + *fees + "\"");
  // Without --fees the fees are kept.
  request.resetFees = fees && *fees == "reset";
  if (drop) {
    // Repeated numbers are dropped and the first order is kept: "12,40,12" gives 12 and 40.
    std::set<int32_t> seen;
    size_t start = 0;
    // The bound includes the end of the text so that an empty last word is still read: "12,"
    // leaves start at 3, equal to the size, and RecordNumber refuses the empty word. An empty
    // --drop is refused in the same way.
    while (start <= drop->size()) {
      size_t comma = drop->find(',', start);
      std::string word = drop->substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      int32_t recNo = RecordNumber(word, "--drop");
      if (seen.insert(recNo).second) request.drop.push_back(recNo);
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  club::RolloverPlan plan = dryRun ? club::PlanRollover(folder, request) : club::RunRollover(folder, request);
  // A resumed run follows the choices stored with the interrupted one, so options given now get a
  // notice instead of being silently ignored.
  if (plan.resumed && (drop || fees))
    std::cerr << "tatamix-admin: completing the interrupted re-registration with its own choices; --drop and --fees "
                 "are not used"
              << std::endl;
  // One line per member is printed for a dry run only; a real run gives just the summary.
  if (dryRun) {
    club::MemberTable members(folder, false);
    const int cp = members.CodePage();
    for (const club::RolloverEntry& e : plan.entries) {
      const char* what = e.role == club::Role::kRenew ? "renewed" : e.role == club::Role::kLapse ? "lapsed" : "new";
      // A lapsed member is shown under the season being left, plan.from, and the others under the
      // new one. Only a renewing member's fees can read "reset"; the rest say "kept" even when the
      // plan resets fees.
      out << "{\"member\":" << e.member << ",\"name\":"
          << JsonString(platform::ToUtf8(cp, e.fingerprint.surname) + " " + platform::ToUtf8(cp, e.fingerprint.firstName))
          << ",\"status\":\"" << what << "\",\"season\":" << (e.role == club::Role::kLapse ? plan.from : plan.to)
          << ",\"category\":" << Utf8(cp, e.categoryAfter) << ",\"category_before\":" << Utf8(cp, e.categoryBefore)
          << ",\"fees\":\"" << (e.role == club::Role::kRenew && plan.resetFees ? "reset" : "kept") << "\"}\n";
    }
  }
  // The fees shown are the plan's, since in a resumed run they can differ from what --fees asked
  // for.
  out << "{\"from\":" << plan.from << ",\"to\":" << plan.to << ",\"renewed\":" << plan.Count(club::Role::kRenew)
      << ",\"lapsed\":" << plan.Count(club::Role::kLapse) << ",\"new\":" << plan.Count(club::Role::kJoin)
      << ",\"fees\":\"" << (plan.resetFees ? "reset" : "kept") << "\",\"resumed\":" << (plan.resumed ? "true" : "false")
      << ",\"dry_run\":" << (dryRun ? "true" : "false") << "}" << std::endl;
  return 0;
}

// Relinks the season rows first, then the grade rows, and reports both afterwards. Rows left
// without a member are listed one by one, ahead of the counts.
int Relink(const Args& args, std::ostream& out) {
  OnlyOptions(args, {});
  const fs::path folder = DataFolder(args);
  club::RelinkResult result = club::Relink(folder);
  const club::GradeRelinkResult grades = club::RelinkGrades(folder);
  int cp = platform::kAnsiCodePage;
  // The code page serves only to print unmatched rows, so the member table is opened here only
  // when there are some.
  if (!result.unmatched.empty() || !grades.unmatched.empty()) cp = club::MemberTable(folder, false).CodePage();
  for (const club::LinkProblem& p : result.unmatched)
    out << "{\"unmatched\":" << p.row.row << ",\"season\":" << p.row.season << ",\"member\":"
        << JsonString(platform::ToUtf8(cp, p.row.fingerprint.surname) + " " +
                      platform::ToUtf8(cp, p.row.fingerprint.firstName))
        << ",\"born\":" << Date(p.row.fingerprint.birth) << ",\"problem\":" << JsonString(p.Describe(cp)) << "}\n";
  // The grade rows, when there are any, before the seasons' count that ends the output.
  for (size_t i = 0; i < grades.unmatched.size(); ++i) {
    // grades.problems runs parallel to grades.unmatched: entry i explains row i.
    const club::GradeRow& r = grades.unmatched[i];
    out << "{\"unmatched\":" << r.row << ",\"table\":\"" << club::kGradeTableFile << "\",\"grade\":"
        << JsonString(club::GradeName(r.grade)) << ",\"member\":"
        << JsonString(platform::ToUtf8(cp, r.fingerprint.surname) + " " + platform::ToUtf8(cp, r.fingerprint.firstName))
        << ",\"born\":" << Date(r.fingerprint.birth) << ",\"problem\":" << JsonString(grades.problems[i]) << "}\n";
  }
  // Without a grade register this line is left out, and the seasons' count is the only summary.
  if (club::GradeRegister::Exists(folder))
    out << "{\"table\":\"" << club::kGradeTableFile << "\",\"relinked\":" << grades.relinked
        << ",\"renamed\":" << grades.renamed << ",\"unmatched\":" << grades.unmatched.size() << "}\n";
  out << "{\"relinked\":" << result.relinked << ",\"renamed\":" << result.renamed
      << ",\"unmatched\":" << result.unmatched.size() << "}" << std::endl;
  // One unmatched row in either table is enough to return kExitFinding, even if all the others
  // were relinked.
  return result.unmatched.empty() && grades.unmatched.empty() ? kExitOk : kExitFinding;
}

// The empty test must stay ahead of the dispatch, because the subcommands read the first operand
// without checking.
int RunSeason(const Args& args, std::ostream& out) {
  if (args.Operands().empty()) throw UsageError("season needs list, show, rollover or relink");
  const std::string what = args.Operands().front();
  if (what == "list") return List(args, out);
  if (what == "show") return Show(args, out);
  if (what == "rollover") return Rollover(args, out);
  if (what == "relink") return Relink(args, out);
  throw UsageError("unknown season command \"" + what + "\"");
}

// --dry-run has a null value name because it takes no value; it is read with args.Flag, the others
// with args.Value. An option added for one subcommand must also join the list in OnlyOptions, or
// the others would accept it unnoticed.
const platform::Option kOptions[] = {
    kDataOption,
    {"--member", "RECNO", "show: the member's record number"},
    {"--to", "YYYY", "rollover: the new season's first year"},
    {"--drop", "RECNO,...", "rollover: last season's members who do not come back (lapsed)"},
    {"--fees", "keep|reset", "rollover: the renewing members' fees kept (default) or set to 0"},
    {"--dry-run", nullptr, "rollover: prints what would change and writes nothing"},
};

}  // namespace

const Command kSeasonCommand = {
    "season",
    "season list|show|rollover|relink [--data DIR] [--member RECNO] [--to YYYY [--drop RECNO,...] [--fees keep|reset] "
    "[--dry-run]]",
    "The club register's seasons: counts, a member's history, the re-registration into a new season, re-linking.",
    "season rollover --data ~/Tatamix --to 2027 --drop 12,40 --dry-run", kOptions, RunSeason};

}  // namespace admin
