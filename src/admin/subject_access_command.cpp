// subject-access, run in the print helper: the member's holdings (club/subject_access.h) laid
// out as a paper (club_reports/subject_access_paper.h) written to a PDF, and written as JSON;
// both aside and put in place, the JSON first so a PDF present means both are.
#include <cstdio>

#include "admin/admin_command.h"
#include "admin/json_text.h"
#include "admin/print_command.h"
#include "club/companion_table.h"
#include "club/subject_access.h"
#include "club_reports/letterhead.h"
#include "club_reports/subject_access_paper.h"
#include "members/data_folder.h"
#include "pages/render/page_painter.h"
#include "platform/file.h"
#include "platform/file_place.h"
#include "platform/regional.h"

namespace admin {
namespace {

// The date as eight digits, zero-padded so that its width is fixed: 5 March 2026 gives 20260305.
std::string Today() {
  const platform::Date d = platform::DecodeDate(platform::Today());
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", d.year, d.month, d.day);
  return text;
}

int RunSubjectAccess(const Args& args, std::ostream& out) {
  RejectOperands(args);
  const auto member = args.Value("--member");
  const auto pdf = args.Value("--pdf");
  const auto json = args.Value("--json");
  if (!member) throw UsageError("whose data? (--member RECNO)");
  if (!pdf || pdf->empty()) throw UsageError("where to? (--pdf OUT.pdf)");
  // The order of the tests matters: at most ten characters, all digits, is checked before
  // std::stoll runs, so the conversion can neither throw nor overflow. The range test then makes
  // the later cast to int32_t exact: 2147483647 passes, 2147483648 is refused, and so are signs
  // and blanks.
  if (member->empty() || member->size() > 10 || member->find_first_not_of("0123456789") != std::string::npos ||
      std::stoll(*member) < 1 || std::stoll(*member) > 2147483647)
    throw UsageError("--member takes a record number, not \"" + *member + "\"");
  const std::filesystem::path folder = DataFolder(args);
  members::ProtectTableFiles(folder);
  club::MemberHoldings held;
  try {
    held = club::ReadMemberHoldings(folder, static_cast<int32_t>(std::stoll(*member)));
  } catch (const club::ClubError& e) {
    throw AdminError(e.what());
  }
  // Made absolute once, so that the error text and the result line name the same full path.
  const std::string pdfFile = std::filesystem::absolute(*pdf).lexically_normal().string();
  try {
    // An empty --json counts as not given. A failure here ends the command before the PDF is
    // begun.
    if (json && !json->empty()) platform::WriteFileAside(*json, club::HoldingsJson(held));
  } catch (const platform::FileError& e) {
    throw AdminError(e.what());
  }
  // The paper is laid out from the same holdings as the JSON, so the two show one reading of the
  // tables.
  auto document = club_reports::LaySubjectAccessPaper(held, club_reports::ReadClubDetails(folder),
                                                      reports::LoadReportPictures(folder), Today());
  // Qt needs its GUI application object before fonts can be painted, so this must come before
  // WritePdf.
  EnsureGuiApplication();
  int pages = 0;
  try {
    pages = pages::WritePdf(*document, QString::fromStdString(pdfFile));
  } catch (const std::runtime_error& e) {
    throw AdminError("cannot write " + pdfFile + ": " + e.what());
  }
  // The result line is written only once the files are done. The json key appears only when that
  // file was asked for.
  out << "{\"member\":" << held.member << ",\"pdf\":" << JsonString(pdfFile) << ",\"pages\":" << pages;
  if (json && !json->empty()) out << ",\"json\":" << JsonString(std::filesystem::absolute(*json).lexically_normal().string());
  out << ",\"rows\":";
  size_t rows = 0;
  // Rows are summed over all the tables held: tables of 1, 4 and 7 rows report 12.
  for (const auto& t : held.tables) rows += t.rows.size();
  out << rows << "}" << std::endl;
  return kExitOk;
}

}  // namespace

// The name, usage and options come from SubjectAccessCommand; only the function that runs is
// supplied here.
const Command kSubjectAccessRun = SubjectAccessCommand(RunSubjectAccess);

}  // namespace admin
