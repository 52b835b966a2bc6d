/*
 * Carries last season's members into a new season, first as a plan, then as writes to the season
 * register and the member table. The plan comes either from the journal of an interrupted run or
 * from sorting the members into renewing, lapsing and joining; a fresh plan is put on disk as a
 * journal before either table is opened for writing. While the writes go on, a lock on one byte of
 * the journal keeps a second run out. Each member's steps follow a fixed order and look for their
 * own result first, which is what lets a run be taken up again.
 */
#include "club/rollover.h"


#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "club/age_category.h"
#include "club/companion_table.h"
#include "club/journal_file.h"
#include "club/season_register.h"
#include "platform/file.h"
#include "platform/file_place.h"
#include "platform/regional.h"

namespace club {
namespace {

namespace fs = std::filesystem;

constexpr const char* kJournalFile = "Saisons.jnl";
// ReadJournal compares the whole first line with this text, so changing it makes journals already
// on disk unreadable.
constexpr const char* kJournalHeading = "TATAMIX RE-REGISTRATION 1";
// A running re-registration keeps this byte of its journal locked: another workstation
// that finds the journal then knows it is under way, not interrupted.
constexpr uint64_t kRunningLock = 0x7FFFFFF0u;

// The zero padding keeps the text at eight characters, the length ReadJournal demands of the date
// line.
std::string TodayText() {
  platform::Date d = platform::DecodeDate(platform::Today());
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", d.year, d.month, d.day);
  return text;
}

// A birth date that is not eight characters long gives 0, which FillEntries hands to
// CategoryForSeason as the year; "20140305" gives 2014.
int BirthYear(const Fingerprint& f) {
  if (f.birth.size() != 8) return 0;
  return std::atoi(f.birth.substr(0, 4).c_str());
}

// Members are grouped by role, each line opening with the role's letter and holding up to 100
// numbers: 250 renewing members make three R lines, the last with 50. ReadJournal parses this
// text, so the two must change together.
std::string JournalText(const RolloverPlan& plan) {
  std::ostringstream out;
  out << kJournalHeading << "\nfrom " << plan.from << "\nto " << plan.to << "\nfees "
      << (plan.resetFees ? "reset" : "keep") << "\ndate " << plan.date << "\n";
  for (Role role : {Role::kRenew, Role::kLapse, Role::kJoin}) {
    int onLine = 0;
    for (const RolloverEntry& e : plan.entries) {
      if (e.role != role) continue;
      if (onLine == 0) out << static_cast<char>(role);
      out << ' ' << e.member;
      if (++onLine == 100) {
        out << '\n';
        onLine = 0;
      }
    }
    // Closes a line that is partly filled. A role with no members, or with an exact multiple of
    // 100, has none open.
    if (onLine) out << '\n';
  }
  out << "end\n";
  return out.str();
}

// Being noreturn, it lets ReadJournal use values straight after a failed check would have thrown.
[[noreturn]] void BadJournal(const fs::path& path, const std::string& what) {
  throw ClubError(path.string() + ": " + what +
                  "; it is not a journal this program wrote: restore the data folder from a backup, or remove the "
                  "file if no re-registration was under way");
}

// Ten digits at most cannot overflow the 64-bit value, but can exceed an int32_t, so callers check
// the range before narrowing.
bool ParseNumber(const std::string& word, int64_t& value) {
  if (word.empty() || word.size() > 10 || word.find_first_not_of("0123456789") != std::string::npos) return false;
  value = std::stoll(word);
  return true;
}

// Strict on purpose of the plan it rebuilds: an unknown line, a repeated member or a missing
// setting refuses the whole journal, because the entries decide which records get written.
RolloverPlan ReadJournal(const fs::path& path) {
  std::string text;
  try {
    platform::File file = platform::File::Open(path, platform::Access::ReadOnly, platform::Share::DenyNone);
    const uint64_t size = file.Size();
    // The limit of 64 MiB is checked before the buffer is sized from the file.
    if (size > (64u << 20)) BadJournal(path, "is far too large");
    text.resize(size);
    if (file.ReadAt(text.data(), text.size(), 0) != text.size()) BadJournal(path, "cannot be read whole");
  } catch (const platform::FileError& e) {
    throw ClubError(path.string() + ": " + e.what() + "; check the folder's permissions");
  }
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kJournalHeading) BadJournal(path, "does not start as a journal");
  RolloverPlan plan;
  // Tells RunRollover to carry on with the journal on disk instead of placing a new one.
  plan.resumed = true;
  bool ended = false, fees = false;
  // Shared by the three roles, so a member listed under both R and L is refused, as is one listed
  // twice under R.
  std::set<int32_t> seen;
  while (std::getline(in, line)) {
    if (ended) BadJournal(path, "has text after its end");
    std::istringstream words(line);
    std::string key, word;
    words >> key;
    int64_t n = 0;
    if (key == "end") {
      ended = true;
    } else if (key == "from" || key == "to") {
      // The lower bound is 1999, not 2000, because a run into 2000 has 1999 as its `from`.
      if (!(words >> word) || !ParseNumber(word, n) || n < 1999 || n > 9998) BadJournal(path, "has a bad " + key + " line");
      (key == "from" ? plan.from : plan.to) = static_cast<int>(n);
    } else if (key == "fees") {
      words >> word;
      if (word != "keep" && word != "reset") BadJournal(path, "has a bad fees line");
      plan.resetFees = word == "reset";
      fees = true;
    } else if (key == "date") {
      words >> word;
      if (word.size() != 8 || !ParseNumber(word, n)) BadJournal(path, "has a bad date line");
      plan.date = word;
    } else if (key == "R" || key == "L" || key == "N") {
      while (words >> word) {
        // The range test comes before the cast, so the number fits an int32_t when it is put into
        // `seen`.
        if (!ParseNumber(word, n) || n < 1 || n > 2147483647 || !seen.insert(static_cast<int32_t>(n)).second)
          BadJournal(path, "has a bad member number \"" + word + "\"");
        RolloverEntry e;
        e.member = static_cast<int32_t>(n);
        // The values of Role are the journal's own letters, and `key` is known here to be one of
        // the three.
        e.role = static_cast<Role>(key[0]);
        plan.entries.push_back(e);
      }
    } else {
      BadJournal(path, "has an unknown line \"" + line.substr(0, 40) + "\"");
    }
  }
  // Without the end line the member lists may be incomplete, and completing such a run would leave
  // members out unnoticed.
  if (!ended) BadJournal(path, "is cut short (no end line)");
  // `to` is still 0 when its line is absent. The seasons must follow each other: from 2025 to 2026
  // passes, from 2024 to 2026 does not.
  if (plan.to == 0 || plan.from != plan.to - 1 || !fees || plan.date.empty()) BadJournal(path, "lacks its seasons, fees or date");
  // The journal lists members by role; sorting brings back the record order a fresh plan has.
  std::sort(plan.entries.begin(), plan.entries.end(),
            [](const RolloverEntry& a, const RolloverEntry& b) { return a.member < b.member; });
  return plan;
}

// The facts of each entry as the member table holds them now.
void FillEntries(RolloverPlan& plan, MemberTable& members, const std::vector<MemberFacts>& facts) {
  for (RolloverEntry& e : plan.entries) {
    // An entry the table no longer reaches keeps its empty facts instead of reading past the end
    // of the vector.
    if (e.member < 1 || static_cast<size_t>(e.member) >= facts.size()) continue;
    const MemberFacts& m = facts[e.member];
    e.fingerprint = m.fingerprint;
    e.season = m.season;
    e.categoryBefore = m.category;
    // Only a renewing member gets a new category; the others keep theirs. CategoryForSeason is
    // given ANSI text, so the table's bytes are converted on the way in and back. In a resumed
    // run, a member already updated shows the new category as `categoryBefore` too.
    e.categoryAfter = e.role == Role::kRenew
                          ? members.FromAnsi(CategoryForSeason(BirthYear(m.fingerprint), plan.to, members.ToAnsi(m.category)))
                          : m.category;
  }
}

// Both failures stop the run before a table is opened for writing. A false answer means a journal
// turned up after PlanRollover looked for one, and that journal is left alone.
void PutJournal(const fs::path& folder, const RolloverPlan& plan) {
  const fs::path path = RolloverJournalPath(folder);
  bool placed = false;
  try {
    placed = PlaceJournal(path, JournalText(plan));
  } catch (const platform::FileError& e) {
    throw ClubError(path.string() + " cannot be written (" + e.what() +
                    "); nothing was changed; free some space and try again");
  }
  if (!placed)
    throw ClubError(path.string() + " appeared meanwhile: another workstation is starting a re-registration; "
                    "wait for it, then look at the seasons again");
}

}  // namespace

fs::path RolloverJournalPath(const fs::path& folder) { return folder / kJournalFile; }

// Length and digits are tested first, so std::stoi cannot throw: "2026" gives 2026, while "1999",
// "26" and "+202" give nullopt.
std::optional<int> ParseSeasonYear(std::string_view text) {
  if (text.size() != 4 || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  int year = std::stoi(std::string(text));
  if (year < 2000 || year > 9998) return std::nullopt;
  return year;
}

int RolloverPlan::Count(Role role) const {
  return static_cast<int>(std::count_if(entries.begin(), entries.end(), [&](const RolloverEntry& e) { return e.role == role; }));
}

// A damaged journal throws instead of giving nullopt, so it cannot be taken for "nothing pending"
// and planned over.
std::optional<RolloverPlan> PendingRollover(const fs::path& folder) {
  const fs::path path = RolloverJournalPath(folder);
  if (!platform::FileExists(path)) return std::nullopt;
  return ReadJournal(path);
}

RolloverPlan PlanRollover(const fs::path& folder, const RolloverRequest& request) {
  if (request.to < 2000 || request.to > 9998)
    throw ClubError("season " + std::to_string(request.to) + " is not a season's first year (2000 to 9998)");
  MemberTable members(folder, false);
  const std::vector<MemberFacts> facts = members.ReadAll();
  // Looked for before the register is examined: an interrupted run may already have added rows of
  // the target season, which the check further down would refuse.
  std::optional<RolloverPlan> pending = PendingRollover(folder);
  if (pending) {
    if (pending->to != request.to)
      throw ClubError("the re-registration into " + SeasonName(pending->to) + " was interrupted (" +
                      RolloverJournalPath(folder).string() + "); complete it first: run it again into " +
                      std::to_string(pending->to));
    // The journal holds only numbers and roles, so the names, seasons and categories are taken
    // afresh from the member table.
    FillEntries(*pending, members, facts);
    return *pending;
  }

  RolloverPlan plan;
  plan.to = request.to;
  plan.from = request.to - 1;
  plan.resetFees = request.resetFees;
  plan.date = request.date.empty() ? TodayText() : request.date;
  // Last season's members come from two sources, the register's rows and the season on live member
  // records, because the register may have no row yet for some of them. The set merges the two.
  std::set<int32_t> lastSeason, inTarget;
  if (SeasonRegister::Exists(folder)) {
    SeasonRegister reg(folder, false, false);
    const std::vector<SeasonRow> rows = reg.Rows();
    // Below, `row.member` alone decides who is carried over, so each row must first match the
    // member it points at.
    std::vector<LinkProblem> problems = CheckLinks(rows, facts);
    if (!problems.empty())
      throw ClubError(problems.front().Describe(members.CodePage()) + " (" + std::to_string(problems.size()) +
                      " rows do not match the member table; run tatamix-admin season relink first)");
    for (const SeasonRow& row : rows) {
      // One row of the target season is enough to stop here, even a lapsed one.
      if (row.season == plan.to)
        throw ClubError(SeasonName(plan.to) + " already exists in " + reg.Table().Path().string() +
                        "; a season is started once: members who join it later get it on their record");
      if (row.season == plan.from && row.status != Status::kLapsed) lastSeason.insert(row.member);
    }
  }
  for (const MemberFacts& m : facts) {
    if (!m.live) continue;
    if (m.season == plan.from) lastSeason.insert(m.recNo);
    if (m.season == plan.to) inTarget.insert(m.recNo);
  }
  if (lastSeason.empty())
    throw ClubError("no member in " + SeasonName(plan.from) + ": there is nobody to carry into " + SeasonName(plan.to));
  // As a set, a number repeated in the request counts once. Each is checked against last season
  // before anything is written.
  const std::set<int32_t> drop(request.drop.begin(), request.drop.end());
  for (int32_t recNo : drop)
    if (!lastSeason.count(recNo))
      throw ClubError("record " + std::to_string(recNo) + " is not a member of " + SeasonName(plan.from));
  for (const MemberFacts& m : facts) {
    if (m.recNo == 0) continue;
    // Last season is tested before the target: with a run into 2026, a member who has a 2025 row
    // and whose record already says 2026 is in both sets and renews, and is not taken as joining.
    RolloverEntry e;
    e.member = m.recNo;
    // A member deleted since last season left the club: lapsed, whatever the ticks say.
    if (lastSeason.count(m.recNo)) e.role = drop.count(m.recNo) || !m.live ? Role::kLapse : Role::kRenew;
    else if (inTarget.count(m.recNo)) e.role = Role::kJoin;
    else continue;
    plan.entries.push_back(e);
  }
  FillEntries(plan, members, facts);
  return plan;
}

// For each entry the order is last season's row, the new season's row, then the member record.
// Each step leaves a trace the next run can recognise, so the order must not change.
RolloverPlan RunRollover(const fs::path& folder, const RolloverRequest& request,
                         const std::function<void(int, int)>& progress) {
  RolloverPlan plan = PlanRollover(folder, request);
  // The journal has to be in place before the first write; a resumed plan already has its own on
  // disk.
  if (!plan.resumed) PutJournal(folder, plan);
  const fs::path journalPath = RolloverJournalPath(folder);
  platform::File journal;
  try {
    journal = platform::File::Open(journalPath, platform::Access::ReadOnly, platform::Share::DenyNone);
  } catch (const platform::FileError& e) {
    throw ClubError(journalPath.string() + ": " + e.what());
  }
  // The locked byte lies just under 2 GiB, far beyond the 64 MiB ReadJournal accepts, so it never
  // covers journal text. `journal` must stay open for the whole run, since closing it gives up the
  // lock.
  if (journal.Lock(kRunningLock, 1) != platform::LockResult::Ok)
    throw ClubError("a re-registration into " + SeasonName(plan.to) +
                    " is under way on another workstation; wait for it to finish");

  MemberTable members(folder, true);
  SeasonRegister reg(folder, true, true);
  // Shows which rows exist, and is kept current as rows are added below.
  std::map<std::pair<int32_t, int>, SeasonRow> rows;  // (member, season)
  std::set<int32_t> hasEarlier;
  for (SeasonRow& row : reg.Rows()) {
    // A row older than last season proves the member was not new then; this settles the status of
    // a last-season row that has to be added.
    if (row.season < plan.from) hasEarlier.insert(row.member);
    rows[{row.member, row.season}] = std::move(row);
  }
  std::vector<uint8_t> record;
  int done = 0;
  const int total = static_cast<int>(plan.entries.size());
  try {
  for (const RolloverEntry& e : plan.entries) {
    if (progress) progress(done, total);
    // Counted before the work, so the error text below uses `done - 1`: a failure on the third
    // member reports 2.
    ++done;
    // The comma expression sizes the buffer before its address is passed to ReadRecord.
    if (!members.File().ReadRecord(e.member, (record.resize(members.File().RecordSize()), record.data())))
      throw ClubError(members.File().FileName().string() + ": member record " + std::to_string(e.member) +
                      " is gone; the table was changed by another program: restore it, then run the re-registration again");
    // Read again here and not taken from the plan, so the rows hold the record's present contents.
    const MemberFacts m = members.Facts(e.member, record.data());
    // Leaves `registered` empty and the row number unset; the date is filled in by the callers
    // that know it, the number by Append.
    auto rowOf = [&](const MemberFacts& from, int season, Status status) {
      SeasonRow row;
      row.member = e.member;
      row.fingerprint = from.fingerprint;
      row.season = season;
      row.status = status;
      row.licence = from.licence;
      row.sex = from.sex;
      row.category = from.category;
      row.belt = from.belt;
      row.fees = from.fees;
      row.documents = from.documents;
      return row;
    };
    // The record of a joining member already says the new season, so only the register row may be
    // missing.
    if (e.role == Role::kJoin) {
      if (!rows.count({e.member, plan.to})) {
        SeasonRow row = rowOf(m, plan.to, Status::kNew);
        row.registered = plan.date;
        reg.Append(row);
        rows[{e.member, plan.to}] = row;
      }
      continue;
    }
    // Once the new row exists, last season's row must be left alone: the member record may by now
    // hold reset fees, and copying them would wipe what was paid last season.
    const bool newRowDone = rows.count({e.member, plan.to}) > 0;
    if (!newRowDone) {
      // Last season as it ended: the fees and papers the member record holds now.
      auto last = rows.find({e.member, plan.from});
      if (last == rows.end()) {
        // Added without a registration date, which is not known at this point. Append sets the row
        // number before the copy goes into the map.
        SeasonRow row = rowOf(m, plan.from, hasEarlier.count(e.member) ? Status::kRenewed : Status::kNew);
        reg.Append(row);
        rows[{e.member, plan.from}] = row;
      } else if (last->second.fees != m.fees || last->second.documents != m.documents ||
                 last->second.licence != m.licence) {
        // Only fees, papers and licence are refreshed; status, category, belt and registration
        // date stay as first recorded.
        last->second.fees = m.fees;
        last->second.documents = m.documents;
        last->second.licence = m.licence;
        reg.Rewrite(last->second);
      }
      SeasonRow next = rowOf(m, plan.to, e.role == Role::kRenew ? Status::kRenewed : Status::kLapsed);
      if (e.role == Role::kRenew) {
        next.registered = plan.date;
        next.category = e.categoryAfter;
        if (plan.resetFees) next.fees = {};
      } else {
        // Someone who did not come back owes nothing and has handed in nothing for the new season.
        next.fees = {};
        next.documents = {};
      }
      reg.Append(next);
      rows[{e.member, plan.to}] = next;
    }
    // The record of a lapsed member is not touched and keeps its old season.
    if (e.role != Role::kRenew) continue;
    const std::string season = std::to_string(plan.to);
    members.Update(e.member, [&](uint8_t* image) {
      // Judged on the image passed in by Update, not on `m`. In a resumed run this keeps fees
      // entered since the member was done from being reset again.
      if (members.Facts(e.member, image).season == plan.to) return false;
      members.SetText(image, "SAISON", season);
      members.SetText(image, "CATEGORIE", e.categoryAfter);
      if (plan.resetFees)
        for (const char* fee : kFeeFields) members.SetNumber(image, fee, 0);
      return true;
    });
  }
  } catch (const ClubError& e) {
    throw ClubError(std::string(e.what()) + "; the re-registration into " + SeasonName(plan.to) + " stopped after " +
                    std::to_string(done - 1) + " of " + std::to_string(total) +
                    " members: run it again to complete it");
  }
  if (progress) progress(total, total);
  // Closed before the deletion, which an open handle can block or delay on Windows.
  journal.Close();
  try {
    platform::DeleteFile(journalPath);
    platform::SyncPath(folder);
  } catch (const platform::FileError& e) {
    throw ClubError("every member is done, but " + journalPath.string() + " cannot be removed (" + e.what() +
                    "); remove it by hand");
  }
  return plan;
}

}  // namespace club
