// Check-in: the input told apart (a card code by its prefix, else a name), the member read
// by one record (a code) or a pass over the member table (a name), then the tick under the
// presence table's append lock.
#include "club/check_in.h"

#include <algorithm>

#include "club/attendance_texts.h"
#include "club/document_register.h"
#include "club/grade_rules.h"
#include "club/member_code.h"
#include "platform/codepage.h"
#include "platform/locale.h"

namespace club {
namespace {

namespace fs = std::filesystem;
namespace texts = attendance_texts;

// Puts `value` in place of the first "%s". The value is inserted as plain text and not searched
// again, so a percent sign typed in a name does no harm; a pattern without "%s" comes back as it
// is.
std::string Fill(const char* pattern, std::string_view value) {
  std::string text = pattern;
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, value);
  return text;
}

// Line ends are cut as well as blanks, so a CR or LF at the end of the input does not count as a
// control character in CheckIn. Blank input gives an empty string.
std::string Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

}  // namespace

// The switch has no default, which lets a compiler warn when a new outcome gets no word; the empty
// string after it is reached only by a value outside the enum.
const char* OutcomeWord(CheckInOutcome outcome) {
  switch (outcome) {
    case CheckInOutcome::kPresent: return "present";
    case CheckInOutcome::kAlreadyPresent: return "already";
    case CheckInOutcome::kGarbage: return "garbage";
    case CheckInOutcome::kNoSuchMember: return "unknown";
    case CheckInOutcome::kDeleted: return "deleted";
    case CheckInOutcome::kOtherMember: return "other-member";
    case CheckInOutcome::kNoOneNamed: return "no-one";
    case CheckInOutcome::kSeveralNamed: return "several";
  }
  return "";
}

std::vector<std::string> MissingAtCheckIn(const fs::path& folder, const DocumentRules& rules, const MemberFacts& facts,
                                          std::string_view day) {
  // The member's own documents and practice only: the papers' evaluation over a club of one.
  ClubPapers one;
  // The lists are indexed by record number, so they are sized to reach this member: record 12
  // makes 13 slots, of which 0 to 11 stay empty.
  const size_t at = static_cast<size_t>(facts.recNo);
  one.members.resize(at + 1);
  one.members[at] = facts;
  one.held.resize(at + 1);
  one.practice.resize(at + 1);
  // The table is opened only when it exists, since a check-in must not create it; a club without
  // one simply has no documents held.
  if (DocumentRegister::Exists(folder)) {
    DocumentRegister reg(folder, false, false);
    reg.Table().ForEach([&](int32_t recNo, const uint8_t* record) {
      DocumentRow row = reg.Decode(recNo, record);
      // The number alone is not enough: a record may have come to hold another person, and the
      // fingerprint keeps that person from inheriting the papers of the one before.
      if (row.member == facts.recNo && row.fingerprint == facts.fingerprint)
        one.held[at].push_back({row.kind, row.season, row.date});
    });
  }
  if (PracticeRegister::Exists(folder)) {
    PracticeRegister reg(folder, false, false);
    for (PracticeRow& row : reg.Rows())
      if (row.member == facts.recNo && row.fingerprint == facts.fingerprint) one.practice[at].push_back(std::move(row));
  }
  // The season comes from the day itself, not from the season passed to CheckIn, so the papers are
  // judged for the date of the presence.
  const int season = DocumentSeasonOf(day);
  std::vector<std::string> missing;
  // A paper about to expire still counts on this day and is left out. The rule is tested because
  // the label is read through it.
  for (const PaperDue& due : EvaluatePapers(CaseOf(one, facts.recNo, season), rules, season, day, 0))
    if (due.state != PaperState::kExpiring && due.rule != nullptr) missing.push_back(due.rule->label);
  return missing;
}

// Opens both tables once for the life of the desk. The rules are also read once, so a change to
// the rules file is seen only by a desk made afterwards.
CheckInDesk::CheckInDesk(const fs::path& folder)
    : folder_(folder),
      members_(std::make_unique<MemberTable>(folder, false)),
      presences_(std::make_unique<PresenceRegister>(folder, true, true)) {
  // A rules file that does not read gives the usual rules (its error is the papers' windows' to say).
  rules_ = LoadDocumentRules(folder, nullptr);
}

CheckInDesk::~CheckInDesk() = default;

int CheckInDesk::CodePage() const { return members_->CodePage(); }

// Opens the class table afresh at each call, so a class added or changed while the desk stays open
// is found. When none matches, the names read on the way go into the error.
ClassRow CheckInDesk::Class(std::string_view name) {
  std::string known;
  if (ClassRegister::Exists(folder_)) {
    ClassRegister classes(folder_, false, false);
    if (std::optional<ClassRow> found = classes.Find(name)) return *found;
    for (const ClassRow& row : classes.Rows()) known += (known.empty() ? "" : ", ") + row.name;
  }
  throw ClubError("no class named \"" + std::string(name) + "\" (" +
                  (known.empty() ? std::string("no class yet: tatamix-admin class add makes one") : "classes: " + known) +
                  ")");
}

// Records the presence of a member already found and accepted. The write comes first, so a failure
// throws before any success message is built; another season or missing papers only add warnings
// and never undo the tick.
CheckInResult CheckInDesk::Tick(const ClassRow& lesson, const MemberFacts& facts, std::string_view day,
                                std::string_view time, int season) {
  CheckInResult result;
  const int cp = members_->CodePage();
  result.member = facts.recNo;
  result.name = platform::ToUtf8(cp, facts.fingerprint.surname) + " " + platform::ToUtf8(cp, facts.fingerprint.firstName);
  PresenceRow row;
  row.member = facts.recNo;
  row.fingerprint = facts.fingerprint;
  row.className = lesson.name;
  row.day = std::string(day);
  row.time = std::string(time);
  // AddOnce decides between new and already there in one step, so a card scanned twice for the
  // same class and day leaves one presence.
  const PresenceRegister::Added added = presences_->AddOnce(row);
  result.presence = added.row;
  result.outcome = added.added ? CheckInOutcome::kPresent : CheckInOutcome::kAlreadyPresent;
  result.message = Fill(added.added ? texts::kPresent : texts::kAlreadyPresent, result.name);
  result.otherSeason = facts.season != season;
  if (result.otherSeason) result.warnings.push_back(Fill(texts::kWarnOtherSeason, result.name));
  result.missingPapers = MissingAtCheckIn(folder_, rules_, facts, day);
  if (!result.missingPapers.empty()) {
    std::string list;
    for (const std::string& p : result.missingPapers) list += (list.empty() ? "" : ", ") + p;
    result.warnings.push_back(Fill(texts::kWarnPapers, list));
  }
  return result;
}

// Resolves the class, then the member, and ticks only when exactly one member is settled on.
// Refusals come back as an outcome with a message; exceptions are left for an unknown class or a
// table failure.
CheckInResult CheckInDesk::CheckIn(std::string_view className, std::string_view input, std::string_view day,
                                   std::string_view time, int season) {
  const ClassRow lesson = Class(className);
  CheckInResult result;
  const std::string text = Trim(input);
  if (std::optional<MemberCode> code = ParseCardCode(text)) {
    std::vector<uint8_t> record(static_cast<size_t>(members_->File().RecordSize()));
    // The number comes from the card, so it is held against the record count before it is used for
    // reading.
    if (code->member > members_->File().RecordCount() || !members_->File().ReadRecord(code->member, record.data())) {
      result.outcome = CheckInOutcome::kNoSuchMember;
      result.message = texts::kNoSuchMember;
      return result;
    }
    const MemberFacts facts = members_->Facts(code->member, record.data());
    // Tested before the deleted mark: a deleted record that now holds someone else answers
    // kOtherMember, and the wrong person's name is not shown.
    if (FingerprintCheck(facts.fingerprint) != code->check) {
      result.outcome = CheckInOutcome::kOtherMember;
      result.message = texts::kOtherMember;
      return result;
    }
    if (!facts.live) {
      const int cp = members_->CodePage();
      result.outcome = CheckInOutcome::kDeleted;
      result.member = facts.recNo;
      result.name =
          platform::ToUtf8(cp, facts.fingerprint.surname) + " " + platform::ToUtf8(cp, facts.fingerprint.firstName);
      result.message = Fill(texts::kDeletedMember, result.name);
      return result;
    }
    // Tick returns a whole new result that replaces this one, so oldCard and its warning must be
    // set after the call. The warning goes in front of those Tick added.
    result = Tick(lesson, facts, day, time, season);
    result.oldCard = code->season != season;
    if (result.oldCard) result.warnings.insert(result.warnings.begin(), texts::kWarnOldCard);
    return result;
  }
  // A name: the surname alone, or the surname and the first name, whatever the case. A
  // scanner's garbage (no letter at all, or control characters) is not a name.
  const bool letters = std::any_of(text.begin(), text.end(), [](unsigned char c) {
    // Bytes from 0x80 up count as letters because accented ones are such bytes in UTF-8: "É" is C3
    // 89. The parameter is unsigned char, as a signed char would make them negative and fail the
    // test.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
  });
  const bool controls = std::any_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20; });
  // A colon also rules out a name, so input shaped like a code that ParseCardCode refused is
  // reported as unreadable and not looked up as a member.
  if (!letters || controls || text.size() > 201 || text.find(':') != std::string::npos) {
    result.outcome = CheckInOutcome::kGarbage;
    result.message = texts::kUnknownCode;
    return result;
  }
  const std::string wanted = platform::Utf8ToAnsi(text);
  // Holds pointers into `all`, which must therefore stay alive and unchanged until Tick has run.
  std::vector<const MemberFacts*> found;
  const std::vector<MemberFacts> all = members_->ReadAll();
  for (const MemberFacts& m : all) {
    // Deleted members are passed over, so a typed name gives kNoOneNamed for them; kDeleted arises
    // only from a card code.
    if (!m.live) continue;
    const std::string surname = members_->ToAnsi(m.fingerprint.surname);
    const std::string full = surname + " " + members_->ToAnsi(m.fingerprint.firstName);
    // With DUPONT Jean and DUPONT Marie in the table, "dupont" finds both by surname, while
    // "dupont jean" finds only the first by full name.
    if (platform::AnsiCompare(surname, wanted, true) == 0 || platform::AnsiCompare(full, wanted, true) == 0)
      found.push_back(&m);
  }
  if (found.size() > 1) {
    // The full name of one of them settles it.
    std::vector<const MemberFacts*> exact;
    // A surname can equal another member's full name: "martin paul" finds both a member surnamed
    // MARTIN PAUL and PAUL of the surname MARTIN. Only the second matches as a full name and is
    // kept. With no full match, or several, the list stays as it was.
    for (const MemberFacts* m : found)
      if (platform::AnsiCompare(members_->ToAnsi(m->fingerprint.surname) + " " + members_->ToAnsi(m->fingerprint.firstName),
                                wanted, true) == 0)
        exact.push_back(m);
    if (exact.size() == 1) found = exact;
  }
  if (found.empty()) {
    result.outcome = CheckInOutcome::kNoOneNamed;
    result.message = Fill(texts::kNoMemberNamed, text);
    return result;
  }
  if (found.size() > 1) {
    result.outcome = CheckInOutcome::kSeveralNamed;
    result.message = Fill(texts::kSeveralNamed, text);
    return result;
  }
  return Tick(lesson, *found.front(), day, time, season);
}

// Compares class names in upper case, so the caller's spelling may differ in case from the one
// stored with the tick. Presences keep the class name they were ticked under, so those from before
// a renaming are listed under the old name.
std::vector<PresenceRow> CheckInDesk::PresentOn(std::string_view className, std::string_view day) {
  std::vector<PresenceRow> rows;
  const std::string wanted = platform::AnsiUpperCase(platform::Utf8ToAnsi(className));
  for (PresenceRow& row : presences_->OfDay(day))
    if (platform::AnsiUpperCase(platform::Utf8ToAnsi(row.className)) == wanted) rows.push_back(std::move(row));
  // New presences are appended, so ascending row numbers give the order of ticking.
  std::sort(rows.begin(), rows.end(), [](const PresenceRow& a, const PresenceRow& b) { return a.row < b.row; });
  return rows;
}

}  // namespace club
