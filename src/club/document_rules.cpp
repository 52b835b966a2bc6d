// The document rules file and the evaluation of a member's papers against it.
#include "club/document_rules.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "club/document_rules_text.h"
#include "club/grade_rules.h"
#include "club/member_link.h"
#include "club/rules_file.h"
#include "platform/file.h"
#include "platform/file_place.h"
#include "platform/text.h"
#include "platform/regional.h"

namespace club {
namespace {

using platform::SplitLine;
using platform::TrimLine;

// Only A to Z change; every other byte, accented UTF-8 letters included, passes through as it is,
// so two spellings that differ in the case of an accented letter stay different.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The 30-byte limit is the width of the PIECE column that stores the kind, and the allowed
// characters leave out the ';' that separates the parts of a rule line.
bool IsKindName(std::string_view kind) {
  return !kind.empty() && kind.size() <= 30 && kind.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") ==
                                                   std::string_view::npos;
}

// Returns -1 for anything that is not entirely a number: empty text, trailing characters ("12x")
// or a value too large for an int. Callers therefore need only a range check from 1 upward.
int Whole(std::string_view text) {
  int value = -1;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return -1;
  return value;
}

// "20260910" gives "10/09/2026". Only the length is checked, and another length gives "?".
std::string DisplayDate(std::string_view yyyymmdd) {
  if (yyyymmdd.size() != 8) return "?";
  return std::string(yyyymmdd.substr(6, 2)) + "/" + std::string(yyyymmdd.substr(4, 2)) + "/" +
         std::string(yyyymmdd.substr(0, 4));
}

// Zero padding keeps the text at eight characters for four-digit years, which lets dates be
// compared as plain strings.
std::string Ymd(const platform::Date& d) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", d.year, d.month, d.day);
  return text;
}

// Words joined by '+' add conditions that must all hold. "tous" sets no flag, so alone it gives a
// group that accepts everybody, and "tous+mineurs" means the same as "mineurs".
NeedGroup ParseGroup(std::string_view group, const std::string& where) {
  NeedGroup g;
  for (std::string_view word : SplitLine(group, '+')) {
    if (word == "mineurs") g.minor = true;
    else if (word == "majeurs") g.adult = true;
    else if (word == "competiteurs") g.competitor = true;
    else if (word != "tous")
      throw DocumentRulesError(where + ": \"" + std::string(word) +
                               "\" is not a group (mineurs, majeurs, competiteurs, tous, joined by +)");
  }
  if (g.minor && g.adult) throw DocumentRulesError(where + ": nobody is both mineurs and majeurs");
  return g;
}

// Inverse of ParseGroup: the flags come out in a fixed order, and a group without flags becomes
// "tous".
std::string GroupText(const NeedGroup& g) {
  std::string out;
  auto add = [&](const char* word) { out += (out.empty() ? "" : "+") + std::string(word); };
  if (g.minor) add("mineurs");
  if (g.adult) add("majeurs");
  if (g.competitor) add("competiteurs");
  return out.empty() ? "tous" : out;
}

// Disciplines are tested first: a rule that lists some concerns only members practising at least
// one of them. The comparison is exact and parsed rules hold lower-case names, so
// `who.disciplines` must be lower-case too.
bool Needs(const DocumentRule& rule, const PaperCase& who, bool minor) {
  if (!rule.disciplines.empty()) {
    const bool practises = std::any_of(who.disciplines.begin(), who.disciplines.end(), [&](const std::string& d) {
      return std::find(rule.disciplines.begin(), rule.disciplines.end(), d) != rule.disciplines.end();
    });
    if (!practises) return false;
  }
  // One matching group is enough, while inside a group every flag must hold:
  // "mineurs+competiteurs,majeurs" takes competing minors and all adults. With no group at all the
  // result is false, so an empty third part asks the document of nobody.
  return std::any_of(rule.who.begin(), rule.who.end(), [&](const NeedGroup& g) {
    return (!g.minor || minor) && (!g.adult || !minor) && (!g.competitor || who.competitor);
  });
}

std::string SeasonText(int season) { return std::to_string(season) + " - " + std::to_string(season + 1); }

}  // namespace

// The pointer goes into `kinds` and is valid only while that vector is neither changed nor
// destroyed. An unknown kind gives nullptr.
const DocumentRule* DocumentRules::Find(std::string_view kind) const {
  for (const DocumentRule& rule : kinds)
    if (rule.kind == kind) return &rule;
  return nullptr;
}

std::string_view DefaultDocumentRulesText() { return kShippedDocumentRules; }

// Stops at the first bad line with a DocumentRulesError naming its number, so a caller gets all
// the rules or none. Rules keep the order of the text.
DocumentRules ParseDocumentRules(std::string_view text) {
  DocumentRules out;
  std::set<std::string> seen;
  int lineNo = 0;
  for (std::string_view line : SplitLine(text, '\n')) {
    ++lineNo;
    const std::string where = "line " + std::to_string(lineNo);
    // Must come before the '#' test below, which would skip the date line as an ordinary comment.
    if (line.rfind("# written ", 0) == 0) {
      const std::string_view date = TrimLine(line.substr(10));
      std::string compact;
      for (char c : date)
        if (c != '-') compact += c;
      if (date.size() != 10 || !IsDate(compact))
        throw DocumentRulesError(where + ": \"" + std::string(date) + "\" is not a date YYYY-MM-DD");
      out.written = std::string(date);
      continue;
    }
    if (line.empty() || line.front() == '#') continue;
    const std::vector<std::string_view> parts = SplitLine(line, ';');
    if (parts.size() != 7)
      throw DocumentRulesError(where + ": " + std::to_string(parts.size()) +
                               " parts where a rule has 7 (kind; label; who; disciplines; validity; blocks; box)");
    DocumentRule rule;
    rule.kind = std::string(parts[0]);
    if (!IsKindName(rule.kind))
      throw DocumentRulesError(where + ": \"" + rule.kind +
                               "\" is not a kind (lower-case letters, digits and dashes, 30 at most)");
    // A kind may have one rule only, since Find returns the first match and a second rule would be
    // out of its reach.
    if (!seen.insert(rule.kind).second) throw DocumentRulesError(where + ": " + rule.kind + " has a rule already");
    rule.label = std::string(parts[1]);
    if (rule.label.empty()) throw DocumentRulesError(where + ": " + rule.kind + " has no label");
    if (rule.label.size() > 60) throw DocumentRulesError(where + ": the label is over 60 bytes");
    if (!parts[2].empty())
      for (std::string_view group : SplitLine(parts[2], ',')) rule.who.push_back(ParseGroup(group, where));
    if (!parts[3].empty())
      for (std::string_view word : SplitLine(parts[3], ',')) {
        if (word.empty()) throw DocumentRulesError(where + ": an empty discipline");
        rule.disciplines.push_back(Lower(word));
      }
    const std::string validity = Lower(parts[4]);
    if (validity == "saison") {
      rule.validity = Validity::kSeason;
    } else {
      // The number and its unit are split at the first blank: "2 ans" gives n = 2 and 24 months,
      // "18 mois" gives 18. Without a blank n stays -1 and the range test refuses the text.
      const size_t blank = validity.find(' ');
      const int n = blank == std::string::npos ? -1 : Whole(validity.substr(0, blank));
      const std::string unit = blank == std::string::npos ? "" : std::string(TrimLine(validity.substr(blank + 1)));
      const bool years = unit == "an" || unit == "ans", months = unit == "mois";
      if (n < 1 || n > 600 || (!years && !months))
        throw DocumentRulesError(where + ": \"" + std::string(parts[4]) +
                                 "\" is not a validity (saison, N mois, N ans; N from 1)");
      rule.validity = Validity::kMonths;
      rule.months = years ? n * 12 : n;
      // The limit of 600 above applies to the number as written, so years need this second one:
      // "100 ans" is 1200 months and passes, "101 ans" is 1212 and is refused.
      if (rule.months > 1200) throw DocumentRulesError(where + ": a validity over 100 years");
    }
    if (parts[5] == "oui") rule.blocksCompetition = true;
    else if (parts[5] != "non")
      throw DocumentRulesError(where + ": \"" + std::string(parts[5]) + "\" where oui or non says if it blocks competition");
    if (parts[6] != "-") {
      // The box is kept as an index into kDocumentFields, the same index that EvaluatePapers uses
      // on `who.boxes`. A negative value means the rule has no box.
      for (int i = 0; i < kDocumentCount; ++i)
        if (parts[6] == kDocumentFields[i]) rule.box = i;
      if (rule.box < 0)
        throw DocumentRulesError(where + ": \"" + std::string(parts[6]) +
                                 "\" is not a box (PHOTOS, CERTIFICAT, AUTORISAT1, AUTORISAT2, MUTUELLE or -)");
    }
    out.kinds.push_back(std::move(rule));
  }
  return out;
}

// Builds the whole file from the rules alone, so comments a club added to its own copy are not
// carried over.
std::string DocumentRulesText(const DocumentRules& rules) {
  // The shipped file's explanations, without its date line and its rules.
  std::string out;
  for (std::string_view line : SplitLine(DefaultDocumentRulesText(), '\n')) {
    if (line.empty() || line.front() != '#') break;
    if (line.rfind("# written ", 0) == 0) continue;
    out += std::string(line) + "\n";
  }
  if (!rules.written.empty()) out += "# written " + rules.written + "\n";
  for (const DocumentRule& r : rules.kinds) {
    std::string who, disciplines;
    for (const NeedGroup& g : r.who) who += (who.empty() ? "" : ",") + GroupText(g);
    for (const std::string& d : r.disciplines) disciplines += (disciplines.empty() ? "" : ",") + d;
    // Whole years are written as years: 12 gives "1 an", 24 "2 ans", 18 "18 mois". A rule read as
    // "24 mois" thus comes back as "2 ans", which parses to the same 24 months.
    const std::string validity = r.validity == Validity::kSeason ? "saison"
                                 : r.months % 12 == 0       ? std::to_string(r.months / 12) + (r.months == 12 ? " an" : " ans")
                                                            : std::to_string(r.months) + " mois";
    out += r.kind + "; " + r.label + "; " + who + "; " + disciplines + "; " + validity + "; " +
           (r.blocksCompetition ? "oui" : "non") + "; " + (r.box < 0 ? "-" : kDocumentFields[r.box]) + "\n";
  }
  return out;
}

// Parsed on the first call and kept until the program ends, so pointers to these rules stay good.
const DocumentRules& DefaultDocumentRules() {
  static const DocumentRules rules = ParseDocumentRules(DefaultDocumentRulesText());
  return rules;
}

// Without a file to read, the shipped rules are returned and `error` is left alone. It is written
// only when a file is refused, so the caller should pass it in empty.
DocumentRules LoadDocumentRules(const std::filesystem::path& folder, std::string* error) {
  const std::filesystem::path path = folder / kDocumentRulesFile;
  std::string why;
  const std::optional<std::string> text = ReadRulesFile(path, &why);
  if (!text) return DefaultDocumentRules();
  try {
    if (!why.empty()) throw DocumentRulesError(why);
    return ParseDocumentRules(*text);
  } catch (const DocumentRulesError& e) {
    if (error)
      *error = path.filename().string() + " " + e.what() + "; the shipped rules are used until it is corrected";
    return DefaultDocumentRules();
  }
}

void SaveDocumentRules(const std::filesystem::path& folder, const DocumentRules& rules) {
  const std::string text = DocumentRulesText(rules);
  // What is written must read back as the same rules.
  if (ParseDocumentRules(text) != rules) throw DocumentRulesError("these rules cannot be written as a rules file");
  const std::filesystem::path path = folder / kDocumentRulesFile;
  try {
    platform::WriteFileAside(path, text);
  } catch (const platform::FileError& e) {
    throw DocumentRulesError(path.string() + " cannot be written (" + e.what() + "); the rules are as they were");
  }
}

// A member is a minor when the 18th birthday falls after 1 September of the season's first year.
// For 2026, a birth on 20080901 counts as adult and one on 20080902 as minor. A birth date that is
// blank or invalid counts as adult.
bool IsMinorFor(std::string_view birth, int season) {
  if (!IsDate(birth)) return false;
  return AddMonths(birth, 18 * 12) > std::to_string(season) + "0901";
}

int DocumentSeasonOf(std::string_view yyyymmdd) { return SeasonOfDate(yyyymmdd); }

// Goes through a day serial so that months and years roll over: "20261230" plus 5 gives
// "20270104". `t` must hold at least eight characters, as nothing here checks its length.
std::string AddDays(std::string_view t, int days) {
  const auto number = [&](size_t at, size_t length) {
    int value = 0;
    std::from_chars(t.data() + at, t.data() + at + length, value);
    return value;
  };
  const double serial = platform::EncodeDate(number(0, 4), number(4, 2), number(6, 2));
  return Ymd(platform::DecodeDate(serial + days));
}

// Returns only what needs attention, in rule order; a document held and valid past the horizon
// yields no entry. Each entry points into `rules`, so a temporary must not be passed.
std::vector<PaperDue> EvaluatePapers(const PaperCase& who, const DocumentRules& rules, int season,
                                     std::string_view date, int days) {
  std::vector<PaperDue> due;
  const bool minor = IsMinorFor(who.birth, season);
  // A negative `days` counts as 0. The horizon then equals `date`, and nothing can be reported as
  // expiring.
  const std::string horizon = AddDays(date, std::max(0, days));
  for (const DocumentRule& rule : rules.kinds) {
    if (!Needs(rule, who, minor)) continue;
    PaperDue d;
    d.rule = &rule;
    if (rule.validity == Validity::kSeason) {
      // A ticked box proves the document only for the season the member record holds. For any
      // other season a row in the register is needed. The test on `rule.box` comes first because
      // it guards the index.
      const bool ticked = rule.box >= 0 && who.boxSeason == season && who.boxes[rule.box];
      const bool held = ticked || std::any_of(who.documents.begin(), who.documents.end(), [&](const HeldDocument& h) {
        return h.kind == rule.kind && h.season == season;
      });
      if (held) continue;
      d.reason = "aucune pour la saison " + SeasonText(season);
      due.push_back(std::move(d));
      continue;
    }
    // The most recent document dated by `date`.
    std::string latest;
    // Plain string comparison orders yyyymmdd dates, and the empty `latest` sorts before them all.
    // A document dated after `date` does not count yet, and the season of the row plays no part
    // here.
    for (const HeldDocument& h : who.documents)
      if (h.kind == rule.kind && IsDate(h.date) && h.date <= date && h.date > latest) latest = h.date;
    if (latest.empty()) {
      d.reason = "aucune";
      due.push_back(std::move(d));
      continue;
    }
    d.until = AddMonths(latest, rule.months);
    // The end date is itself no longer covered: 12 months from 20250910 end on 20260910, and on
    // that day the document is expired. On 20260909 it is still valid, reported as expiring if
    // `days` is at least 1.
    if (d.until <= date) {
      d.state = PaperState::kExpired;
      d.reason = "expirée le " + DisplayDate(d.until);
    } else if (d.until <= horizon) {
      d.state = PaperState::kExpiring;
      d.reason = "expire le " + DisplayDate(d.until);
    } else {
      continue;
    }
    due.push_back(std::move(d));
  }
  return due;
}

}  // namespace club
