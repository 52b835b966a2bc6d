// attestation: a member's payment attestation for a season, laid out by the club papers and
// written to a PDF with the renderer print uses.
#include "admin/attestation_command.h"

#include "admin/print_command.h"
#include "club/grade_rules.h"
#include "club/payment_balance.h"
#include "club/rollover.h"
#include "club_reports/payment_papers.h"
#include "members/data_folder.h"
#include "platform/file_place.h"

namespace admin {

// The options are checked before the data folder is resolved, and the output path before the
// club's tables are read, so a mistyped call ends before any layout work.
int RunAttestationCommand(const Args& args, std::ostream& out) {
  RejectOperands(args);
  const auto member = args.Value("--member");
  const auto season = args.Value("--season");
  const auto date = args.Value("--date");
  const auto pdf = args.Value("--pdf");
  if (!member) throw UsageError("--member RECNO is needed");
  if (!season) throw UsageError("--season YYYY is needed");
  if (!pdf || pdf->empty()) throw UsageError("where to? (--pdf OUT.pdf)");
  club_reports::AttestationFor who;
  // Ten digits at most keep std::stoll in range, and the bounds make the cast to int32_t exact.
  if (member->empty() || member->size() > 10 || member->find_first_not_of("0123456789") != std::string::npos ||
      std::stoll(*member) < 1 || std::stoll(*member) > 2147483647)
    throw UsageError("--member takes a record number, not \"" + *member + "\"");
  who.member = static_cast<int32_t>(std::stoll(*member));
  const std::optional<int> year = club::ParseSeasonYear(*season);
  if (!year) throw UsageError("--season takes the season's first year (2026 for 2026 - 2027), not \"" + *season + "\"");
  who.season = *year;
  std::string made = club::TodayDate();
  if (date) {
    // Today's date is dropped as soon as --date is given, so a malformed value is reported instead
    // of being quietly replaced by today.
    made.clear();
    if (date->size() == 10 && (*date)[4] == '-' && (*date)[7] == '-')
      made = date->substr(0, 4) + date->substr(5, 2) + date->substr(8, 2);
    if (!club::IsDate(made)) throw UsageError("--date takes a date YYYY-MM-DD, not \"" + *date + "\"");
  }
  const std::filesystem::path folder = DataFolder(args);
  try {
    platform::RefuseProtectedOutput(*pdf);
  } catch (const platform::FileError& e) {
    throw AdminError(e.what());
  }
  // Declared outside the try block because it is written after it; the payments read inside are
  // destroyed by then, so the document must not refer to them.
  std::unique_ptr<pages::Document> document;
  club_reports::ClubDetails details = club_reports::ReadClubDetails(folder);
  try {
    const club::ClubPayments club = club::ReadClubPayments(folder);
    // Members are indexed by record number: with 13 entries, record 12 is the last one accepted.
    // This test must come before the lookup below, since a deleted record still has its entry.
    if (static_cast<size_t>(who.member) >= club.members.size())
      throw AdminError("no member record " + std::to_string(who.member) + " in " + (folder / "Tatamix.dbf").string());
    if (!club.members[who.member].live) throw AdminError("member record " + std::to_string(who.member) + " is deleted");
    // The layout takes a list of attestations; this command passes exactly one.
    document = club_reports::LayAttestations(club, details, {who}, made, reports::LoadReportPictures(folder));
  } catch (const club::ClubError& e) {
    throw AdminError(e.what());
  }
  document->SetAuthor(details.name);
  return WriteReportPdf(*document, *pdf, out);
}

}  // namespace admin
