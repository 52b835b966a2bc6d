// payment: the club register's payments. `add` records an amount received for a member,
// `list` prints the rows, `owed` the members of a season who still owe, `export` a season's
// payments as CSV for the accounting tool, `relink` finds each payment's and family member's
// record again after another program renumbered the member table. Every amount goes out as integer cents beside its
// French text.
#include <algorithm>
#include <initializer_list>
#include <iostream>
#include <ostream>

#include "admin/admin_command.h"
#include "club/grade_rules.h"
#include "club/money.h"
#include "club/payment_balance.h"
#include "club/payment_export.h"
#include "club/payment_register.h"
#include "club/payment_relink.h"
#include "club/rollover.h"
#include "platform/codepage.h"

namespace admin {
namespace {

namespace fs = std::filesystem;

// Must hold each option of kOptions below except --data: an option missing from this list slips
// past OnlyOptions and is silently accepted by each subcommand.
constexpr std::string_view kEveryOption[] = {"--member", "--amount", "--method", "--date", "--season",
                                             "--cheque", "--bank",   "--cash-on", "--out"};

// Refuses an option that belongs to another subcommand, rather than ignoring it: "payment owed
// --amount 5" throws, as Owed takes only --season. Operands().front() is the subcommand's name, so
// the caller must have checked that there is one, as RunPayment does; a second operand is an
// error.
void OnlyOptions(const Args& args, std::initializer_list<std::string_view> taken) {
  for (std::string_view option : kEveryOption)
    if (args.Value(option) && std::find(taken.begin(), taken.end(), option) == taken.end())
      throw UsageError("payment " + args.Operands().front() + " does not take " + std::string(option));
  if (args.Operands().size() > 1) throw UsageError("unexpected argument " + args.Operands()[1]);
}

// The order of the tests matters: ten characters at most and nothing but digits means std::stoll
// can neither throw nor overflow. "2147483648" has ten digits and passes those, then fails the
// int32_t limit; "-3" and "+3" fail on the sign, "0" on the lower bound.
int32_t MemberOption(const std::string& text) {
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos ||
      std::stoll(text) < 1 || std::stoll(text) > 2147483647)
    throw UsageError("--member takes a record number, not \"" + text + "\"");
  return static_cast<int32_t>(std::stoll(text));
}

// "YYYY-MM-DD" as "yyyymmdd".
std::string DateOption(const char* option, const std::string& text) {
  std::string compact;
  // "2026-10-15" becomes "20261015". Text of another shape, such as "2026-1-5", leaves compact
  // empty, so the one test below judges both the shape and the date.
  if (text.size() == 10 && text[4] == '-' && text[7] == '-') compact = text.substr(0, 4) + text.substr(5, 2) + text.substr(8, 2);
  if (!club::IsDate(compact)) throw UsageError(std::string(option) + " takes a date YYYY-MM-DD, not \"" + text + "\"");
  return compact;
}

int SeasonOption(const std::string& text) {
  const std::optional<int> year = club::ParseSeasonYear(text);
  if (!year) throw UsageError("--season takes the season's first year (2026 for 2026 - 2027), not \"" + text + "\"");
  return *year;
}

// Gives a JSON value, not a bare string: "20261015" comes out quoted as "2026-10-15", and an unset
// date as the unquoted word null.
std::string Date(const std::string& yyyymmdd) {
  if (yyyymmdd.size() != 8) return "null";
  return JsonString(yyyymmdd.substr(0, 4) + "-" + yyyymmdd.substr(4, 2) + "-" + yyyymmdd.substr(6, 2));
}

// Writes two members from one key: "amount" with 12550 gives "amount_cents":12550 and then
// "amount" with the formatted text. The key goes in unescaped, so it must be a plain literal.
std::string Money(const char* key, int64_t cents) {
  return "\"" + std::string(key) + "_cents\":" + std::to_string(cents) + ",\"" + key + "\":" +
         JsonString(club::FormatAmount(cents));
}

// Register text is held in the club's code page; it has to be UTF-8 before JsonString quotes it.
std::string Text(int cp, const std::string& bytes) { return JsonString(platform::ToUtf8(cp, bytes)); }

std::string Name(int cp, const club::Fingerprint& f) {
  return JsonString(platform::ToUtf8(cp, f.surname) + " " + platform::ToUtf8(cp, f.firstName));
}

// One payment as one JSON object without a line end, which the callers add. Dates not set and an
// aid status other than awaiting or repaid come out as null, while family and season are plain
// numbers.
std::string RowJson(int cp, const club::PaymentRow& r) {
  const char* aid = r.aid == club::AidStatus::kAwaiting ? "\"awaiting\"" : r.aid == club::AidStatus::kRepaid ? "\"repaid\"" : "null";
  return "{\"row\":" + std::to_string(r.row) + ",\"member\":" + std::to_string(r.member) +
         ",\"name\":" + Name(cp, r.fingerprint) + ",\"season\":" + std::to_string(r.season) +
         ",\"date\":" + Date(r.received) + "," + Money("amount", r.cents) + ",\"method\":" +
         JsonString(club::MethodWord(r.method)) + ",\"cheque\":" + Text(cp, r.number) + ",\"bank\":" + Text(cp, r.bank) +
         ",\"cash_on\":" + Date(r.cashOn) + ",\"deposited\":" + Date(r.deposited) + ",\"slip\":" + Text(cp, r.slip) +
         ",\"payer\":" + Text(cp, r.payer) + ",\"family\":" + std::to_string(r.family) +
         ",\"group\":" + JsonString(r.group) + ",\"aid\":" + aid + ",\"note\":" + Text(cp, r.note) + "}";
}

// b must come from the same club: its member number is used directly as the index into
// club.members.
std::string BalanceJson(const club::ClubPayments& club, const club::Balance& b) {
  return "{\"member\":" + std::to_string(b.member) + ",\"name\":" + Name(club.codePage, club.members[b.member].fingerprint) +
         ",\"season\":" + std::to_string(b.season) + "," + Money("due", b.due) + "," + Money("discount", b.discount) +
         "," + Money("paid", b.paid) + "," + Money("owed", b.Owed()) + ",\"family\":" + std::to_string(b.family) + "}";
}

club::ClubPayments Read(const fs::path& folder) {
  try {
    return club::ReadClubPayments(folder);
  } catch (const club::ClubError& e) {
    throw AdminError(e.what());
  }
}

// Checks what it can from the command line alone before it reads the tables, then settles the
// season and the code page from them, and only then writes. Output is one JSON line for each row
// that RecordPayment returns.
int Add(const Args& args, std::ostream& out) {
  OnlyOptions(args, {"--member", "--amount", "--method", "--date", "--season", "--cheque", "--bank", "--cash-on"});
  const fs::path folder = DataFolder(args);
  const auto member = args.Value("--member");
  const auto amount = args.Value("--amount");
  const auto method = args.Value("--method");
  if (!member) throw UsageError("--member RECNO is needed");
  if (!amount) throw UsageError("--amount AMOUNT is needed (125,50 or 125.50)");
  if (!method) throw UsageError("--method cash|cheque|transfer|card|pass|voucher|other is needed");
  club::PaymentRow row;
  row.member = MemberOption(*member);
  const club::AmountParse cents = club::ParseAmount(*amount);
  if (!cents.cents) throw UsageError("--amount: " + cents.reason);
  row.cents = *cents.cents;
  const std::optional<club::PaymentMethod> how = club::MethodOfWord(*method);
  if (!how) throw UsageError("--method takes cash, cheque, transfer, card, pass, voucher or other, not \"" + *method + "\"");
  row.method = *how;
  row.received = args.Value("--date") ? DateOption("--date", *args.Value("--date")) : club::TodayDate();
  const bool cheque = row.method == club::PaymentMethod::kCheque;
  // These two describe a cheque and nothing else; --cheque is looser, since the test after this
  // one also lets aid methods carry their code there.
  for (const char* option : {"--bank", "--cash-on"})
    if (args.Value(option) && !cheque) throw UsageError(std::string(option) + " is for --method cheque");
  if (args.Value("--cheque") && !cheque && !club::IsAid(row.method))
    throw UsageError("--cheque is for --method cheque (its number), pass or voucher (the code)");
  int cp = 0;
  {
    // The block ends the life of the snapshot before RecordPayment runs; only cp and the season
    // chosen for row outlive it.
    const club::ClubPayments club = Read(folder);
    cp = club.codePage;
    // A record number is the index itself, so with 40 entries 39 is the last one accepted.
    // MemberOption has already excluded 0 and negatives, so the cast to size_t cannot wrap.
    if (static_cast<size_t>(row.member) >= club.members.size())
      throw AdminError("no member record " + std::to_string(row.member) + " in " + (folder / "Tatamix.dbf").string());
    const club::MemberFacts& facts = club.members[row.member];
    // --season wins over the member record; a record season of 0 counts as none, and then the
    // option is required instead of guessing a year.
    if (auto season = args.Value("--season")) row.season = SeasonOption(*season);
    else if (facts.season != 0) row.season = facts.season;
    else throw UsageError("the member record has no season: give --season YYYY");
  }
  if (auto number = args.Value("--cheque")) row.number = platform::FromUtf8(cp, *number);
  if (auto bank = args.Value("--bank")) row.bank = platform::FromUtf8(cp, *bank);
  if (auto cashOn = args.Value("--cash-on")) row.cashOn = DateOption("--cash-on", *cashOn);
  // Tests the values and not just the options' presence, so --bank "" is refused as well.
  if (cheque && (row.number.empty() || row.bank.empty())) throw UsageError("a cheque needs --cheque NUMBER and --bank NAME");
  std::vector<club::PaymentRow> written;
  try {
    written = club::RecordPayment(folder, row);
  } catch (const club::ClubError& e) {
    throw AdminError(e.what());
  }
  for (const club::PaymentRow& r : written) out << RowJson(cp, r) << "\n";
  out.flush();
  return kExitOk;
}

// Prints the chosen rows first and checks the register afterwards, so rows are shown even when the
// exit code becomes kExitFinding. Problems go to standard error, leaving standard output as pure
// JSON lines.
int List(const Args& args, std::ostream& out) {
  OnlyOptions(args, {"--member", "--season"});
  const fs::path folder = DataFolder(args);
  std::optional<int32_t> only;
  if (auto member = args.Value("--member")) only = MemberOption(*member);
  std::optional<int> season;
  if (auto s = args.Value("--season")) season = SeasonOption(*s);
  const club::ClubPayments club = Read(folder);
  if (only && static_cast<size_t>(*only) >= club.members.size())
    throw AdminError("no member record " + std::to_string(*only) + " in " + (folder / "Tatamix.dbf").string());
  std::vector<club::PaymentRow> shown;
  for (const club::PaymentRow& r : club.payments)
    if ((!only || r.member == *only) && (!season || r.season == *season)) shown.push_back(r);
  // Dates are yyyymmdd, so comparing them as text orders them by time. Two payments of one member
  // on the same day keep the order they had in club.payments, thanks to the stable sort.
  std::stable_sort(shown.begin(), shown.end(), [](const club::PaymentRow& a, const club::PaymentRow& b) {
    return a.member != b.member ? a.member < b.member : a.received < b.received;
  });
  for (const club::PaymentRow& r : shown) out << RowJson(club.codePage, r) << "\n";
  out.flush();
  if (!club::PaymentRegister::Exists(folder)) return kExitOk;
  // What the list leaves out, said: rows of no member, a split missing rows, damaged rows.
  std::vector<std::string> problems;
  try {
    club::PaymentRegister reg(folder, false, false);
    club::PaymentRows rows = reg.Rows();
    // With --member, both readable and unreadable rows of others are dropped before the check.
    // --season has no such effect: the check still covers the other years.
    if (only) {
      std::erase_if(rows.rows, [&](const club::PaymentRow& r) { return r.member != *only; });
      std::erase_if(rows.unreadable, [&](const club::PaymentRow& r) { return r.member != *only; });
    }
    problems = club::CheckPaymentRows(rows, club.members, club.codePage);
  } catch (const club::ClubError& e) {
    throw AdminError(e.what());
  }
  for (const std::string& p : problems) std::cerr << "tatamix-admin: " << p << std::endl;
  return problems.empty() ? kExitOk : kExitFinding;
}

int Owed(const Args& args, std::ostream& out) {
  OnlyOptions(args, {"--season"});
  const fs::path folder = DataFolder(args);
  const club::ClubPayments club = Read(folder);
  const int season = args.Value("--season") ? SeasonOption(*args.Value("--season")) : club::CurrentSeason(club);
  std::string line;
  for (const club::Balance& b : club::StillOwing(club, season)) {
    if (!b.dueKnown)
      std::cerr << "tatamix-admin: member record " << b.member << ": TOTAL cannot be read; counted as 0" << std::endl;
    out << BalanceJson(club, b) << "\n";
  }
  out.flush();
  return kExitOk;
}

int Export(const Args& args, std::ostream& out) {
  OnlyOptions(args, {"--season", "--out"});
  const fs::path folder = DataFolder(args);
  const auto target = args.Value("--out");
  if (!target || target->empty()) throw UsageError("--out FILE.csv is needed");
  int season = 0;
  // With --season the tables are not read here at all; without it they are read just to find the
  // current season.
  if (auto s = args.Value("--season")) season = SeasonOption(*s);
  else season = club::CurrentSeason(Read(folder));
  int written = 0;
  try {
    written = club::ExportSeasonPayments(folder, season, *target);
  } catch (const club::ClubError& e) {
    throw AdminError(e.what());
  }
  // The path is printed absolute and with . and .. resolved, so a caller can open the file from
  // another working directory: "x/../a.csv" run in /tmp gives /tmp/a.csv.
  out << "{\"file\":" << JsonString(fs::absolute(*target).lexically_normal().string()) << ",\"season\":" << season
      << ",\"payments\":" << written << "}" << std::endl;
  return kExitOk;
}

// Takes no options besides --data. Rows that match no member are counted in the JSON line, then
// reported one by one on standard error, and one such row is enough for kExitFinding.
int Relink(const Args& args, std::ostream& out) {
  OnlyOptions(args, {});
  const fs::path folder = DataFolder(args);
  club::PaymentRelink result;
  try {
    result = club::RelinkPaymentRows(folder);
  } catch (const club::ClubError& e) {
    throw AdminError(e.what());
  }
  out << "{\"relinked\":" << result.relinked << ",\"renamed\":" << result.renamed
      << ",\"unmatched\":" << result.unmatched.size() << "}" << std::endl;
  for (const std::string& row : result.unmatched)
    std::cerr << "tatamix-admin: " << row << " and matches no member; correct it or delete the row" << std::endl;
  return result.unmatched.empty() ? kExitOk : kExitFinding;
}

// The empty test comes first because front() here and in OnlyOptions needs an operand. Options are
// not looked at yet; each subcommand refuses the foreign ones itself.
int RunPayment(const Args& args, std::ostream& out) {
  if (args.Operands().empty()) throw UsageError("payment needs add, list, owed, export or relink");
  const std::string what = args.Operands().front();
  if (what == "add") return Add(args, out);
  if (what == "list") return List(args, out);
  if (what == "owed") return Owed(args, out);
  if (what == "export") return Export(args, out);
  if (what == "relink") return Relink(args, out);
  throw UsageError("unknown payment command \"" + what + "\"");
}

const platform::Option kOptions[] = {
    kDataOption,
    {"--member", "RECNO", "add, list: the member's record number"},
    {"--amount", "AMOUNT", "add: the amount received, as 125,50 or 125.50"},
    {"--method", "METHOD", "add: cash, cheque, transfer, card, pass (an aid code), voucher or other"},
    {"--date", "YYYY-MM-DD", "add: the date received (default today)"},
    {"--season", "YYYY", "the season's first year (add: default the member record's season; owed, export: the "
                         "season under way)"},
    {"--cheque", "NUMBER", "add: the cheque's number, or the aid code for pass and voucher"},
    {"--bank", "NAME", "add: the cheque's bank"},
    {"--cash-on", "YYYY-MM-DD", "add: the date the cheque may be cashed"},
    {"--out", "FILE.csv", "export: the CSV file to write"},
};

}  // namespace

const Command kPaymentCommand = {
    "payment",
    "payment add|list|owed|export|relink [--data DIR] [--member RECNO] [--amount AMOUNT] [--method METHOD] "
    "[--date YYYY-MM-DD] [--season YYYY] [--cheque NUMBER --bank NAME --cash-on YYYY-MM-DD] [--out FILE.csv]",
    "The club register's payments: record one, list them, who still owes for a season, a season's payments as CSV, "
    "rows found again after another program renumbered the member table.",
    "payment add --data ~/Tatamix --member 12 --amount 125,50 --method cheque --cheque 0001234 --bank \"La Poste\" "
    "--cash-on 2026-10-15",
    kOptions, RunPayment};

}  // namespace admin
