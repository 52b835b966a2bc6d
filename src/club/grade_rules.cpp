// The grade rules file and the evaluation of a member against it.
#include "club/grade_rules.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "club/attendance_texts.h"
#include "club/grade_rules_text.h"
#include "club/grade_texts.h"
#include "club/rules_file.h"
#include "platform/file.h"
#include "platform/file_place.h"
#include "platform/text.h"

namespace club {
namespace {

using platform::SplitLine;
using platform::TrimLine;

// Turns a club's grade rules from text into one condition set per grade and back, and measures one
// member's facts against them. File text enters through ParseRules and window cells through
// RuleFromCells; SaveRules goes out through RulesText and reads its own output back before
// writing. LoadRules falls back to the shipped rules when the folder's file cannot be used.
// Evaluate touches no file: it works on the rules and facts it is handed. Dates travel as
// "yyyymmdd" text, so comparing the strings compares the dates, and the date helpers rely on
// IsDate or their caller for well-formed input.
constexpr std::pair<const char*, Paper> kPapers[] = {
    {"licence", Paper::kLicence},    {"certificat", Paper::kCertificate}, {"photos", Paper::kPhotos},
    {"autorisation", Paper::kParental}, {"competition", Paper::kCompetition}, {"mutuelle", Paper::kInsurance},
};

const char* PaperName(Paper paper) {
  for (const auto& [name, p] : kPapers)
    if (p == paper) return name;
  return "";
}

// The number must fill the whole part: "12a" and an empty part are refused, and a value too large
// for int gets the same "not a whole number" message because from_chars reports it as an error.
// "-1" does parse, so it reaches its own message.
int Count(std::string_view text, const std::string& where, const char* what, int most) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size())
    throw RulesError(where + ": " + what + " \"" + std::string(text) + "\" is not a whole number");
  if (value < 0) throw RulesError(where + ": " + what + " " + std::string(text) + " is negative");
  if (value > most) throw RulesError(where + ": " + what + " " + std::string(text) + " is over " + std::to_string(most));
  return value;
}

// Nothing is checked here: `text` must hold at least `at + length` characters, and a field without
// leading digits gives 0. IsDate tests size and digits before calling it.
int Number(std::string_view text, size_t at, size_t length) {
  int value = 0;
  std::from_chars(text.data() + at, text.data() + at + length, value);
  return value;
}

bool Leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }
// `month` must be 1 to 12, as it indexes the table directly.
int DaysIn(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && Leap(year) ? 29 : kDays[month - 1];
}

// The zero padding is what keeps text order equal to date order: "20240905" sorts before
// "20241001", which an unpadded month or day would break.
std::string Ymd(int year, int month, int day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", year, month, day);
  return text;
}

// Needs the full eight characters; "20240229" gives "2024-02-29" for the English texts, while
// French gives "29/02/2024" for the shown ones.
std::string Shown(std::string_view yyyymmdd) {
  return std::string(yyyymmdd.substr(0, 4)) + "-" + std::string(yyyymmdd.substr(4, 2)) + "-" +
         std::string(yyyymmdd.substr(6, 2));
}

std::string French(std::string_view yyyymmdd) {
  return std::string(yyyymmdd.substr(6, 2)) + "/" + std::string(yyyymmdd.substr(4, 2)) + "/" +
         std::string(yyyymmdd.substr(0, 4));
}

// Kept apart from kPapers because those names are the file's syntax and are matched literally,
// while these are only displayed. A new Paper needs an entry in both tables and a case in
// Evaluate's switch.
constexpr std::pair<Paper, const char*> kPaperCaptions[] = {
    {Paper::kLicence, "licence"},      {Paper::kCertificate, "certificat médical"},
    {Paper::kPhotos, "photos"},        {Paper::kParental, "autorisation parentale"},
    {Paper::kCompetition, "certificat de compétition"}, {Paper::kInsurance, "mutuelle"},
};

// A count cell of the rules window: blank is 0.
int Cell(std::string_view text, int grade, const char* what, int most) {
  text = TrimLine(text);
  if (text.empty()) return 0;
  // Starting at -1 means text that holds no number also fails the range test. All failures share
  // one message, which names the grade, the cell and the upper bound.
  int value = -1;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 0 || value > most)
    throw RulesError(FillIn(grade_texts::kBadCount, {GradeName(grade), what, text, std::to_string(most)}));
  return value;
}

}  // namespace

std::string FillIn(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    // "%1" gives index 0. A character below '1' wraps to a huge size_t and a final '%' gets
    // values.size(), so both fail the test below and the '%' is copied as it stands. Only one
    // digit is read: "%10" is the first value followed by "0". Inserted values are not scanned
    // again, so a '%' inside a name is harmless to the pattern.
    const size_t n = i + 1 < pattern.size() ? static_cast<size_t>(pattern[i + 1] - '1') : values.size();
    if (pattern[i] == '%' && n < values.size()) {
      out += values.begin()[n];
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

std::string PaperNames(const std::vector<Paper>& papers) {
  std::string out;
  for (Paper paper : papers) out += (out.empty() ? "" : ",") + std::string(PaperName(paper));
  return out;
}

const char* PaperCaption(Paper paper) {
  for (const auto& [p, caption] : kPaperCaptions)
    if (p == paper) return caption;
  return "";
}

// Builds the rule cell by cell and throws at the first bad one, so the caller gets a complete rule
// or none. There is no cell for classes attended: minClasses is 0 in the returned rule.
GradeRule RuleFromCells(int grade, std::string_view age, std::string_view months, std::string_view seasons,
                        std::string_view papers, std::string_view units) {
  GradeRule rule;
  // The bounds are the rules file's, so what the window accepts the file reads back.
  rule.minAge = Cell(age, grade, "âge minimum", 120);
  rule.minMonths = Cell(months, grade, "délai en mois", 1200);
  rule.minSeasons = Cell(seasons, grade, "saisons de licence", 100);
  for (std::string_view word : SplitLine(papers, ',')) {
    if (word.empty()) continue;
    auto found = std::find_if(std::begin(kPapers), std::end(kPapers), [&](const auto& p) { return word == p.first; });
    if (found == std::end(kPapers)) throw RulesError(FillIn(grade_texts::kBadPaper, {GradeName(grade), word}));
    // A paper typed twice is kept once, in the place it was first typed.
    if (std::find(rule.papers.begin(), rule.papers.end(), found->second) == rule.papers.end())
      rule.papers.push_back(found->second);
  }
  rule.units = Cell(units, grade, "unités", 20);
  if (rule.units > 0 && !IsDan(grade)) throw RulesError(FillIn(grade_texts::kUnitsForDans, {GradeName(grade)}));
  return rule;
}

// The date comes from `writtenIso`, not from rules.written, and must be a real date or ParseRules
// will refuse the text. The "# written " line has to start its own line, since that is how
// ParseRules recognizes it.
std::string RulesText(const GradeRules& rules, std::string_view writtenIso) {
  std::string text =
      "# Tatamix grade rules of the club, written " + std::string(writtenIso) +
      ".\n"
      "# A club's usual practice, not the federation's rules, which change: change them to follow them.\n"
      "# written " + std::string(writtenIso) +
      "\n#\n"
      "# GRADE; MIN AGE (years); MONTHS SINCE PREVIOUS GRADE; SEASONS LICENSED; PAPERS; DAN UNITS[; CLASSES ATTENDED]\n"
      "# PAPERS: licence, certificat, photos, autorisation, competition, mutuelle (comma separated)\n";
  // Each grade gets a line, even one without conditions. The seventh part is added only for a
  // positive class count, so rules that do not use it keep the six-part form.
  for (int grade = 0; grade < kGradeCount; ++grade) {
    const GradeRule& r = rules.rules[grade];
    text += std::string(GradeName(grade)) + "; " + std::to_string(r.minAge) + "; " + std::to_string(r.minMonths) + "; " +
            std::to_string(r.minSeasons) + "; " + PaperNames(r.papers) + "; " + std::to_string(r.units) +
            (r.minClasses > 0 ? "; " + std::to_string(r.minClasses) : std::string()) + "\n";
  }
  return text;
}

void SaveRules(const std::filesystem::path& folder, const GradeRules& rules, std::string_view writtenIso) {
  const std::string text = RulesText(rules, writtenIso);
  // What is written must read back as it stands: a rule the file cannot hold is refused here.
  GradeRules back = ParseRules(text);
  back.written = rules.written;
  // ParseRules already throws for values over its bounds, such as a minimum age of 130. This
  // comparison catches what would change silently: a minClasses of -5 is left out of the text and
  // reads back as 0. Both happen before the write, so a refusal does not touch the file.
  if (!(back.rules == rules.rules)) throw RulesError("the rules cannot be written as a rules file");
  // Whatever standard exception the write raises becomes a RulesError, so callers have one type to
  // catch.
  try {
    platform::WriteFileAside(folder / kGradeRulesFile, text);
  } catch (const std::exception& e) {
    throw RulesError((folder / kGradeRulesFile).string() + ": " + e.what() + "; the rules file is as it was");
  }
}

std::string_view DefaultRulesText() { return kShippedGradeRules; }

// The first bad line throws, so no partly read set of rules is returned. Blank lines and comments
// are counted too, which keeps "line N" equal to what an editor shows.
GradeRules ParseRules(std::string_view text) {
  GradeRules out;
  std::set<int> seen;
  int lineNo = 0;
  for (std::string_view line : SplitLine(text, '\n')) {
    ++lineNo;
    const std::string where = "line " + std::to_string(lineNo);
    // Tested before the comment skip below, because this line also starts with '#'. The 10 is the
    // length of "# written ". A comment that begins this way without a date is therefore an error,
    // and if there are several such lines the last one counts.
    if (line.rfind("# written ", 0) == 0) {
      const std::string_view date = TrimLine(line.substr(10));
      // Dashes are dropped only for the check: "2024-09-01" is tested as "20240901", while
      // `written` keeps the text as the file has it.
      std::string compact;
      for (char c : date)
        if (c != '-') compact += c;
      if (!IsDate(compact)) throw RulesError(where + ": \"" + std::string(date) + "\" is not a date YYYY-MM-DD");
      out.written = std::string(date);
      continue;
    }
    if (line.empty() || line.front() == '#') continue;
    const std::vector<std::string_view> parts = SplitLine(line, ';');
    if (parts.size() != 6 && parts.size() != 7)
      throw RulesError(where + ": " + std::to_string(parts.size()) +
                       " parts where a rule has 6 (grade; age; months; seasons; papers; units), and may have the "
                       "classes attended as a 7th");
    const std::optional<int> grade = GradeOf(parts[0]);
    if (!grade) throw RulesError(where + ": \"" + std::string(parts[0]) + "\" is not a grade");
    // A second line for the same grade is refused rather than replacing the first, so neither is
    // lost unnoticed.
    if (!seen.insert(*grade).second) throw RulesError(where + ": " + GradeName(*grade) + " has a rule already");
    GradeRule rule;
    rule.minAge = Count(parts[1], where, "the minimum age", 120);
    rule.minMonths = Count(parts[2], where, "the months since the previous grade", 1200);
    rule.minSeasons = Count(parts[3], where, "the seasons licensed", 100);
    // An empty part asks for no paper. Names must match kPapers exactly, and a repeated one is
    // kept, unlike in RuleFromCells.
    if (!parts[4].empty())
      for (std::string_view word : SplitLine(parts[4], ',')) {
        auto found = std::find_if(std::begin(kPapers), std::end(kPapers), [&](const auto& p) { return word == p.first; });
        if (found == std::end(kPapers))
          throw RulesError(where + ": \"" + std::string(word) +
                           "\" is not a paper (licence, certificat, photos, autorisation, competition, mutuelle)");
        rule.papers.push_back(found->second);
      }
    rule.units = Count(parts[5], where, "the dan units", 20);
    if (parts.size() == 7) rule.minClasses = Count(parts[6], where, "the classes attended", 10000);
    if (rule.units > 0 && !IsDan(*grade)) throw RulesError(where + ": units are for dan exams, not " + GradeName(*grade));
    out.rules[*grade] = std::move(rule);
  }
  return out;
}

const GradeRules& DefaultRules() {
  // Parsed once, on the first call; the returned reference stays valid for the rest of the
  // program. The shipped text must itself parse, or each call that needs it throws.
  static const GradeRules rules = ParseRules(DefaultRulesText());
  return rules;
}

GradeRules LoadRules(const std::filesystem::path& folder, std::string* error) {
  const std::filesystem::path path = folder / kGradeRulesFile;
  std::string why;
  const std::optional<std::string> text = ReadRulesFile(path, &why);
  // No text gives the usual rules without setting `error`.
  if (!text) return DefaultRules();
  try {
    // A reading problem is thrown here so that it takes the same path as a parse error: one
    // message, then the usual rules. `error` may be null, and is left untouched when the file is
    // good.
    if (!why.empty()) throw RulesError(why);
    // The file replaces the usual rules as a whole. A grade it leaves out has no conditions; it
    // does not inherit the shipped ones.
    return ParseRules(*text);
  } catch (const RulesError& e) {
    if (error) *error = path.filename().string() + " " + e.what() + "; the usual rules are used until it is corrected";
    return DefaultRules();
  }
}

bool IsDate(std::string_view t) {
  // Size and digits come first because Number reads fixed positions.
  if (t.size() != 8 || t.find_first_not_of("0123456789") != std::string_view::npos) return false;
  const int y = Number(t, 0, 4), m = Number(t, 4, 2), d = Number(t, 6, 2);
  // The month is tested before DaysIn, which would otherwise index outside its table. "20240229"
  // passes, "20230229" does not.
  return y >= 1 && m >= 1 && m <= 12 && d >= 1 && d <= DaysIn(y, m);
}

// "20240831" falls in season 2023 and "20240901" in 2024. The text is not checked.
int SeasonOfDate(std::string_view t) {
  const int y = Number(t, 0, 4), m = Number(t, 4, 2);
  return m >= 9 ? y : y - 1;
}

std::string AddMonths(std::string_view t, int months) {
  int y = Number(t, 0, 4), m = Number(t, 4, 2);
  const int d = Number(t, 6, 2);
  // Months are counted from 0 so that December stays in its year. "20240131" plus 1 gives 2024 *
  // 12 + 0 + 1 = 24289, which is year 2024, remainder 1, so February; day 31 is then cut to 29,
  // giving "20240229".
  const int total = y * 12 + (m - 1) + months;
  y = total / 12;
  m = total % 12 + 1;
  return Ymd(y, m, std::min(d, DaysIn(y, m)));
}

// Finds the current and sought grades, then tests each rule independently, so `unmet` lists
// everything missing and not just the first obstacle. `examDate` must be a valid "yyyymmdd", and
// `target`, when given, must be below kGradeCount because it indexes the rules.
Eligibility Evaluate(const Candidate& who, const GradeRules& rules, std::string_view examDate,
                     std::optional<int> target) {
  Eligibility e;
  // The highest grade held is the current one, whatever order the dates put the rows in.
  const GradeRow* latest = nullptr;
  // With >=, the later of two rows of the same grade wins, since the rows come oldest first. That
  // row's units are the ones used at the end.
  for (const GradeRow& row : who.grades)
    if (!latest || row.grade >= latest->grade) latest = &row;
  // The belt on the record counts only when there are no rows at all. If it is not a grade either,
  // current stays -1 and the next grade is 0, the first belt.
  if (latest) e.current = latest->grade;
  else if (std::optional<int> belt = GradeOf(who.belt)) e.current = *belt;
  e.next = target ? *target : e.current + 1 < kGradeCount ? e.current + 1 : -1;
  // After the last grade (20 + 1 is not below 21) there is nothing to evaluate: `eligible` stays
  // false with an empty `unmet`, so callers must look at `next` to tell this from a refusal.
  if (e.next < 0) return e;
  const GradeRule& rule = rules.rules[e.next];

  // The age is met on the birthday itself: born "20100315" with a minimum of 14, an exam on
  // "20240314" is unmet and one on "20240315" passes.
  if (rule.minAge > 0) {
    if (!IsDate(who.birth)) {
      e.unmet.push_back({"age", "no birth date; " + std::to_string(rule.minAge) + " years needed",
                         FillIn(grade_texts::kUnmetAgeNoBirth, {std::to_string(rule.minAge)})});
    } else if (const std::string reached = AddMonths(who.birth, rule.minAge * 12); examDate < reached) {
      e.unmet.push_back({"age", std::to_string(rule.minAge) + " years needed; reached on " + Shown(reached),
                         FillIn(grade_texts::kUnmetAge, {std::to_string(rule.minAge), French(reached)})});
    }
  }
  // The time counts from the highest grade below the one sought.
  const GradeRow* previous = nullptr;
  // Measured from the grade sought, not the one held: with `target` 5 for a member holding 3, 4
  // and 6, the row of grade 4 counts. The class count further down starts from this same row.
  for (const GradeRow& row : who.grades)
    if (row.grade < e.next && (!previous || row.grade >= previous->grade)) previous = &row;
  // Grade 0 has no grade below it, so a time rule on it is ignored.
  if (rule.minMonths > 0 && e.next > 0) {
    // A grade known only from the belt on the record has no date, so the waiting time cannot be
    // shown to have passed and the rule is unmet. The message tells that case from a member with
    // no known grade.
    if (!previous) {
      const std::string months = std::to_string(rule.minMonths);
      e.unmet.push_back({"time", months + " months since the previous grade needed; " +
                                     (e.current >= 0 ? std::string("the date of ") + GradeName(e.current) +
                                                           " is not in the register"
                                                     : std::string("no grade recorded")),
                         e.current >= 0 ? FillIn(grade_texts::kUnmetTimeNoDate, {months, GradeName(e.current)})
                                        : FillIn(grade_texts::kUnmetTimeNoGrade, {months})});
    } else if (const std::string reached = AddMonths(previous->obtained, rule.minMonths); examDate < reached) {
      const std::string months = std::to_string(rule.minMonths);
      e.unmet.push_back({"time", months + " months since " + GradeName(previous->grade) + " needed; reached on " +
                                     Shown(reached),
                         FillIn(grade_texts::kUnmetTime, {months, GradeName(previous->grade), French(reached)})});
    }
  }
  if (rule.minSeasons > 0) {
    const int examSeason = SeasonOfDate(examDate);
    // A set, because a season may be repeated in the list and counts once. Seasons after the
    // exam's are ignored. With {2022, 2023, 2023}, a licence on a 2024 record and an exam on
    // "20241115", the count is 3; for an exam on "20240615" it is 2.
    std::set<int> seasons;
    for (int s : who.seasons)
      if (s <= examSeason) seasons.insert(s);
    if (who.licensed && who.recordSeason > 0 && who.recordSeason <= examSeason) seasons.insert(who.recordSeason);
    if (static_cast<int>(seasons.size()) < rule.minSeasons)
      e.unmet.push_back({"seasons", std::to_string(rule.minSeasons) + " seasons licensed needed; " +
                                        std::to_string(seasons.size()) + " in the register",
                         FillIn(grade_texts::kUnmetSeasons, {std::to_string(rule.minSeasons),
                                                             std::to_string(seasons.size())})});
  }
  if (rule.minClasses > 0) {
    // Counted from the day the previous grade was obtained (every class when none is known).
    const std::string since = previous ? previous->obtained : std::string();
    const int attended = static_cast<int>(std::count_if(who.attended.begin(), who.attended.end(), [&](const std::string& d) {
      // A class on the day the previous grade was obtained does not count; one on the exam day
      // does.
      return d > since && d <= examDate;
    }));
    if (attended < rule.minClasses)
      e.unmet.push_back({"classes",
                         std::to_string(rule.minClasses) + " classes attended since the previous grade needed; " +
                             std::to_string(attended) + " attended",
                         FillIn(attendance_texts::kUnmetClasses, {std::to_string(rule.minClasses), std::to_string(attended)})});
  }
  // Papers are valid for one season, so a record still on another season fails each paper asked
  // for, whatever is ticked on it.
  const bool ofExamSeason = who.recordSeason == SeasonOfDate(examDate);
  for (Paper paper : rule.papers) {
    bool has = ofExamSeason;
    // `documents` follows the record's field order, with photos before the certificate, while the
    // enum has them the other way round. Using the enum value as an index would mix them up.
    switch (paper) {
      case Paper::kLicence: has = has && who.licensed; break;
      case Paper::kPhotos: has = has && who.documents[0]; break;
      case Paper::kCertificate: has = has && who.documents[1]; break;
      case Paper::kParental: has = has && who.documents[2]; break;
      case Paper::kCompetition: has = has && who.documents[3]; break;
      case Paper::kInsurance: has = has && who.documents[4]; break;
    }
    if (!has)
      e.unmet.push_back({"paper", std::string(PaperName(paper)) + " of the exam's season needed",
                         FillIn(grade_texts::kUnmetPaper, {PaperCaption(paper)})});
  }
  // Units are reported beside the verdict and never added to `unmet`, so a member with none passed
  // can still be eligible. More units than the exam has are capped: 5 noted for an exam of 3 shows
  // 3. With a target further up than the next grade, the count stays 0.
  if (IsDan(e.next)) {
    e.unitsNeeded = rule.units;
    // Units passed toward a dan are noted on the grade below it.
    if (latest && latest->grade == e.next - 1) e.unitsPassed = std::min(latest->units, rule.units);
  }
  e.eligible = e.unmet.empty();
  return e;
}

}  // namespace club
