// grade: the club register's grades. `add` records a grade obtained (the belt of the member
// record follows), `list` prints the rows, `eligible` says for every member the next grade
// and the rules unmet on an exam date.
#include <algorithm>
#include <initializer_list>
#include <iostream>
#include <ostream>

#include "admin/admin_command.h"
#include "club/grade_eligibility.h"
#include "club/grade_register.h"
#include "club/grade_rules.h"
#include "platform/codepage.h"

namespace admin {
namespace {

namespace fs = std::filesystem;

// Refuses an option the chosen subcommand has no use for, since add, list and eligible share one
// kOptions table. The first operand names the subcommand in the message, so Operands() must not be
// empty here, which RunGrade checks beforehand. An option added to kOptions must be added to this
// list too, or every subcommand accepts it without a word.
void OnlyOptions(const Args& args, std::initializer_list<std::string_view> taken) {
  for (std::string_view option : {"--member", "--grade", "--date", "--exam", "--examiners", "--units", "--note"})
    if (args.Value(option) && std::find(taken.begin(), taken.end(), option) == taken.end())
      throw UsageError(args.Operands().front() + " does not take " + std::string(option));
  // Operand 0 is the subcommand itself; a second one, such as a stray word after `list`, is
  // refused.
  if (args.Operands().size() > 1) throw UsageError("unexpected argument " + args.Operands()[1]);
}

// Turns the text of --member into a record number from 1 to 2147483647, or throws UsageError.
int32_t MemberOption(const std::string& text) {
  // The length and digit tests come first so that std::stoll cannot throw: ten digits are at most
  // 9999999999, which fits in 64 bits. 2147483648 passes those two tests and is refused by the
  // last one, before the cast to int32_t could change it.
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos ||
      std::stoll(text) < 1 || std::stoll(text) > 2147483647)
    throw UsageError("--member takes a record number, not \"" + text + "\"");
  return static_cast<int32_t>(std::stoll(text));
}

// "YYYY-MM-DD" as "yyyymmdd".
std::string DateOption(const std::optional<std::string>& text) {
  // Both callers, Add and Eligible, need a date, so a missing option is a usage error here rather
  // than in each of them.
  if (!text) throw UsageError("--date YYYY-MM-DD is needed");
  std::string compact;
  // Only the length and the two dashes are looked at here, so 2027-06-14 becomes 20270614. Text of
  // another shape leaves `compact` empty, and IsDate judges that as well as the digits, month and
  // day.
  if (text->size() == 10 && (*text)[4] == '-' && (*text)[7] == '-')
    compact = text->substr(0, 4) + text->substr(5, 2) + text->substr(8, 2);
  if (!club::IsDate(compact)) throw UsageError("--date takes a date YYYY-MM-DD, not \"" + *text + "\"");
  return compact;
}

// The way back from DateOption for output: 20270614 becomes "2027-06-14" in quotes. A value that
// is not eight characters long, such as an empty one, becomes a bare JSON null.
std::string Date(const std::string& yyyymmdd) {
  if (yyyymmdd.size() != 8) return "null";
  return JsonString(yyyymmdd.substr(0, 4) + "-" + yyyymmdd.substr(4, 2) + "-" + yyyymmdd.substr(6, 2));
}

// Surname first, then first name. Both are stored in code page `cp` and are converted to UTF-8
// before JsonString, which expects UTF-8.
std::string Name(int cp, const club::Fingerprint& f) {
  return JsonString(platform::ToUtf8(cp, f.surname) + " " + platform::ToUtf8(cp, f.firstName));
}

// A negative grade stands for no grade and gives a bare null, so GradeName is not asked for it.
// Eligible relies on this for members without a current or next grade.
std::string Grade(int grade) { return grade < 0 ? "null" : JsonString(club::GradeName(grade)); }

// One register row as a JSON object without a line end; Add and List put their own after it. The
// text fields are in the table's code page, so `cp` must be that of the folder the row came from.
std::string RowJson(int cp, const club::GradeRow& r) {
  return "{\"row\":" + std::to_string(r.row) + ",\"member\":" + std::to_string(r.member) +
         ",\"name\":" + Name(cp, r.fingerprint) + ",\"grade\":" + Grade(r.grade) + ",\"date\":" + Date(r.obtained) +
         ",\"exam\":" + JsonString(platform::ToUtf8(cp, r.exam)) +
         ",\"examiners\":" + JsonString(platform::ToUtf8(cp, r.examiners)) + ",\"units\":" + std::to_string(r.units) +
         ",\"note\":" + JsonString(platform::ToUtf8(cp, r.note)) +
         ",\"override\":" + JsonString(platform::ToUtf8(cp, r.override)) + "}";
}

std::string UnmetJson(const std::vector<club::UnmetRule>& unmet) {
  std::string out = "[";
  // `out` starts as "[", so a size above 1 means an element is already there and a comma is due.
  // The std::string around the first literal is needed because two character pointers cannot be
  // added.
  for (const club::UnmetRule& u : unmet)
    out += (out.size() > 1 ? "," : "") + std::string("{\"rule\":") + JsonString(u.rule) +
           ",\"text\":" + JsonString(u.text) + "}";
  return out + "]";
}

// Loads the grade rules of the data folder. A problem in them is reported on stderr and the
// command goes on with what LoadRules returned, so standard output holds nothing but JSON lines.
club::GradeRules Rules(const fs::path& folder) {
  std::string error;
  club::GradeRules rules = club::LoadRules(folder, &error);
  if (!error.empty()) std::cerr << "tatamix-admin: " << error << std::endl;
  return rules;
}

// Checks the options, evaluates the rules as they stood before this grade, records the row and
// prints it. Unmet rules do not stop the recording: they go into the row's override text and to
// stderr, and the exit code stays kExitOk.
int Add(const Args& args, std::ostream& out) {
  OnlyOptions(args, {"--member", "--grade", "--date", "--exam", "--examiners", "--units", "--note"});
  const fs::path folder = DataFolder(args);
  const std::optional<std::string> member = args.Value("--member");
  const std::optional<std::string> grade = args.Value("--grade");
  if (!member) throw UsageError("--member RECNO is needed");
  if (!grade) throw UsageError("--grade NAME is needed");
  club::GradeRow row;
  row.member = MemberOption(*member);
  const std::optional<int> which = club::GradeOf(*grade);
  if (!which)
    throw UsageError("--grade takes a belt as the belt list writes it (Blanches … Noires) or 1er dan … 10e dan, not \"" +
                     *grade + "\"");
  row.grade = *which;
  row.obtained = DateOption(args.Value("--date"));
  if (auto units = args.Value("--units")) {
    // At most two digits, so std::stoi cannot overflow and the value stays within 0 to 99. An
    // empty value is refused here because std::stoi would throw on it.
    if (units->empty() || units->size() > 2 || units->find_first_not_of("0123456789") != std::string::npos)
      throw UsageError("--units takes the dan units passed, a whole number from 0 to 99, not \"" + *units + "\"");
    row.units = std::stoi(*units);
  }
  // `cp` and `unmet` are declared outside the block because they are needed after the club facts,
  // read inside it, have been released.
  int cp = 0;
  std::vector<std::string> unmet;
  {
    const club::ClubFacts c = club::ReadClubFacts(folder);
    cp = c.codePage;
    // `members` is indexed by record number, so the size is one more than the last record.
    // MemberOption has already ruled out 0 and negative numbers.
    if (static_cast<size_t>(row.member) >= c.members.size())
      throw AdminError("no member record " + std::to_string(row.member) + " in " + (folder / "Tatamix.dbf").string());
    // The teacher decides: a grade whose rules are unmet is recorded, the rules noted with it.
    club::Candidate who = club::CandidateOf(c, row.member);
    // Grades at or above the new one are dropped, so a grade entered late is judged as if the
    // later ones were not yet held. With grades 2, 3 and 5 on record and 3 being added, Evaluate
    // sees 2 alone.
    std::erase_if(who.grades, [&](const club::GradeRow& g) { return g.grade >= row.grade; });
    const club::Eligibility e = club::Evaluate(who, Rules(folder), row.obtained, row.grade);
    // Each text is kept twice: in the table's code page, joined with "; ", for the row, and in
    // UTF-8 for the messages on stderr.
    for (const club::UnmetRule& u : e.unmet) {
      if (!row.override.empty()) row.override += "; ";
      row.override += platform::FromUtf8(cp, u.text);
      unmet.push_back(u.text);
    }
  }
  // The free texts wait until here because their conversion needs `cp`, known once the club facts
  // are read.
  if (auto exam = args.Value("--exam")) row.exam = platform::FromUtf8(cp, *exam);
  if (auto examiners = args.Value("--examiners")) row.examiners = platform::FromUtf8(cp, *examiners);
  if (auto note = args.Value("--note")) row.note = platform::FromUtf8(cp, *note);
  try {
    // The row is replaced by the one RecordGrade returns, so the JSON below shows the recorded row
    // and not the one put together here.
    row = club::RecordGrade(folder, row);
  } catch (const club::ClubError& e) {
    throw AdminError(e.what());
  }
  // Said after RecordGrade has succeeded, so a failed recording never claims that a grade was
  // recorded.
  for (const std::string& text : unmet)
    std::cerr << "tatamix-admin: recorded although a rule is unmet: " << text << std::endl;
  out << RowJson(cp, row) << std::endl;
  return kExitOk;
}

// Prints the register's rows grouped by member in record order, then checks the rows and reports
// problems on stderr. A problem changes the exit code to kExitFinding but does not hold back the
// rows.
int List(const Args& args, std::ostream& out) {
  OnlyOptions(args, {"--member"});
  const fs::path folder = DataFolder(args);
  std::optional<int32_t> only;
  if (auto member = args.Value("--member")) only = MemberOption(*member);
  club::MemberTable members(folder, false);
  const std::vector<club::MemberFacts> facts = members.ReadAll();
  const int cp = members.CodePage();
  if (only && static_cast<size_t>(*only) >= facts.size())
    throw AdminError("no member record " + std::to_string(*only) + " in " + members.File().FileName().string());
  // A folder without a register has no grades to list: no output and success. The test stands
  // before the register is opened.
  if (!club::GradeRegister::Exists(folder)) return kExitOk;
  club::GradeRegister reg(folder, false, false);
  const std::vector<club::GradeRow> rows = reg.Rows();
  std::vector<club::GradeRow> shown;
  // With --member 12 the loop runs once, for record 12; otherwise it goes from 1 to the last
  // record, as slot 0 is no member. GradesOf decides which rows belong to a member from the
  // member's facts.
  for (int32_t recNo = only.value_or(1); recNo <= (only ? *only : static_cast<int32_t>(facts.size()) - 1); ++recNo)
    for (club::GradeRow& row : club::GradesOf(rows, facts[recNo])) shown.push_back(std::move(row));
  for (const club::GradeRow& row : shown) out << RowJson(cp, row) << "\n";
  out.flush();
  std::vector<club::GradeRow> mine;
  // The check takes rows by their stored member number, not from `shown`, so a row that GradesOf
  // gives to no member is still examined when the whole club is listed.
  for (const club::GradeRow& row : rows)
    if (!only || row.member == *only) mine.push_back(row);
  const std::vector<std::string> problems = club::CheckGradeRows(mine, facts, cp);
  for (const std::string& p : problems) std::cerr << "tatamix-admin: " << p << std::endl;
  return problems.empty() ? kExitOk : kExitFinding;
}

// Writes one JSON line per result of EvaluateClub for the exam date given. Members with unmet
// rules are listed too, with the reasons, and do not affect the exit code.
int Eligible(const Args& args, std::ostream& out) {
  OnlyOptions(args, {"--date"});
  const fs::path folder = DataFolder(args);
  const std::string date = DateOption(args.Value("--date"));
  const club::GradeRules rules = Rules(folder);
  const club::ClubFacts c = club::ReadClubFacts(folder);
  std::string line;
  for (const club::MemberEligibility& one : club::EvaluateClub(c, rules, date)) {
    const club::Eligibility& e = one.result;
    line = "{\"member\":" + std::to_string(one.member) + ",\"name\":" + Name(c.codePage, c.members[one.member].fingerprint) +
           ",\"current\":" + Grade(e.current) + ",\"next\":" + Grade(e.next) +
           ",\"eligible\":" + (e.eligible ? "true" : "false");
    // The dan units appear only when the next grade is a dan. The test for a negative `next` comes
    // first because that value means there is no next grade.
    if (e.next >= 0 && club::IsDan(e.next))
      line += ",\"units\":{\"passed\":" + std::to_string(e.unitsPassed) + ",\"of\":" + std::to_string(e.unitsNeeded) + "}";
    out << line << ",\"unmet\":" << UnmetJson(e.unmet) << "}\n";
  }
  out.flush();
  return kExitOk;
}

// Picks the subcommand from the first operand. The check for an empty list must stay first, as
// front() here and in OnlyOptions depends on it.
int RunGrade(const Args& args, std::ostream& out) {
  if (args.Operands().empty()) throw UsageError("grade needs add, list or eligible");
  const std::string what = args.Operands().front();
  if (what == "add") return Add(args, out);
  if (what == "list") return List(args, out);
  if (what == "eligible") return Eligible(args, out);
  throw UsageError("unknown grade command \"" + what + "\"");
}

// One table for the three subcommands; the help texts say which of them takes what, and
// OnlyOptions enforces it. --data is missing from the list in OnlyOptions because each subcommand
// accepts it.
const platform::Option kOptions[] = {
    kDataOption,
    {"--member", "RECNO", "add, list: the member's record number"},
    {"--grade", "NAME", "add: the grade, as the belt list writes it or 1er dan ... 10e dan"},
    {"--date", "YYYY-MM-DD", "add: the date obtained; eligible: the exam date"},
    {"--exam", "TEXT", "add: where and how (club exam, departmental or federal session, equivalence)"},
    {"--examiners", "TEXT", "add: the examiners"},
    {"--units", "N", "add: the dan exam units passed toward the next dan (0 to 99)"},
    {"--note", "TEXT", "add: a note kept with the grade"},
};

}  // namespace

const Command kGradeCommand = {
    "grade",
    "grade add|list|eligible [--data DIR] [--member RECNO] [--grade NAME] [--date YYYY-MM-DD] [--exam TEXT] "
    "[--examiners TEXT] [--units N] [--note TEXT]",
    "The club register's grades: record one, list them, who may sit the next one on an exam date.",
    "grade add --data ~/Tatamix --member 12 --grade \"Jaunes oranges\" --date 2027-06-14 --exam \"Examen du club\"",
    kOptions, RunGrade};

}  // namespace admin
