// Check-in: what a scanned card code or a typed name does at the door of a class. The member
// is found (by the card's link, checked against its fingerprint, or by surname), ticked
// present once for the class and the day, and told apart when the card is not a member's,
// the member deleted, of another season or with papers missing.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "club/class_register.h"
#include "club/document_rules.h"
#include "club/member_link.h"
#include "club/presence_register.h"

namespace club {

enum class CheckInOutcome {
  kPresent,         // ticked now
  kAlreadyPresent,  // ticked before: nothing added
  kGarbage,         // neither a card code nor a name
  kNoSuchMember,    // a card code naming no record
  kDeleted,         // a card code of a deleted member
  kOtherMember,     // a card code whose record now holds someone else
  kNoOneNamed,      // a typed name nobody has
  kSeveralNamed,    // a typed name several members have
};
// "present", "already", "garbage", "unknown", "deleted", "other-member", "no-one", "several".
const char* OutcomeWord(CheckInOutcome outcome);

struct CheckInResult {
  CheckInOutcome outcome = CheckInOutcome::kGarbage;
  int32_t member = 0;  // 0 when none was found
  std::string name;    // "DUPONT Jean", UTF-8
  PresenceRow presence;
  bool otherSeason = false;  // the member record is not of the current season
  bool oldCard = false;      // the card was made for another season
  std::vector<std::string> missingPapers;  // French labels of the documents missing
  std::string message;                     // French, the line the window shows
  std::vector<std::string> warnings;       // French
  bool Ticked() const { return outcome == CheckInOutcome::kPresent || outcome == CheckInOutcome::kAlreadyPresent; }
};

// The documents member `facts` of `folder` lacks (or has expired) on `day` ("yyyymmdd") for
// the season of that day, by the club's document rules (`rules`, Pieces.regles or the usual
// ones), as their French labels.
std::vector<std::string> MissingAtCheckIn(const std::filesystem::path& folder, const DocumentRules& rules,
                                          const MemberFacts& facts, std::string_view day);

// A check-in desk over a data folder: the member table read only, the classes, the presences
// (made on the first tick). Kept open by the check-in window; one per command.
class CheckInDesk {
 public:
  // Throws ClubError when a table cannot be opened.
  explicit CheckInDesk(const std::filesystem::path& folder);
  CheckInDesk(const CheckInDesk&) = delete;
  CheckInDesk& operator=(const CheckInDesk&) = delete;
  ~CheckInDesk();

  // The class named `name`; throws ClubError naming the classes there are when none is.
  ClassRow Class(std::string_view name);
  // Ticks what `input` names into `className` on `day` at `time` ("HH:MM"); `season` is the
  // current season's first year. Throws ClubError for an unknown class or a failed write.
  CheckInResult CheckIn(std::string_view className, std::string_view input, std::string_view day,
                        std::string_view time, int season);
  // The presences of `day` in `className`, in the order they were ticked.
  std::vector<PresenceRow> PresentOn(std::string_view className, std::string_view day);
  int CodePage() const;

 private:
  CheckInResult Tick(const ClassRow& lesson, const MemberFacts& facts, std::string_view day, std::string_view time,
                     int season);

  std::filesystem::path folder_;
  std::unique_ptr<MemberTable> members_;
  std::unique_ptr<PresenceRegister> presences_;
  DocumentRules rules_;
};

}  // namespace club
